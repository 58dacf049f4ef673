/*
 * Opens a udev monitor restricted to block disks. Once every step succeeds, it wraps the monitor's
 * descriptor in a QSocketNotifier, so OnReadable runs from the event loop when events wait.
 * OnReadable emits discChanged with the device node for "change" actions on devices whose name
 * starts with sr. A failing step returns early and leaves the later members null. The destructor
 * releases whatever was created.
 */
#include "ui/view/DiscChangeMonitor.h"

#include "shell/Log.h"

#include <QSocketNotifier>

#ifdef TROVIK_HAVE_UDEV
#include <libudev.h>
#endif

DiscChangeMonitor::DiscChangeMonitor(QObject* parent) : QObject(parent) {
#ifdef TROVIK_HAVE_UDEV
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // Only this failure is logged; a failed udev_new or descriptor returns silently.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        WriteLog(L"Disc changes are not watched: no udev monitor");
        return;
    }
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DiscChangeMonitor::OnReadable);
#endif
}

DiscChangeMonitor::~DiscChangeMonitor() {
    // The notifier goes first, before the monitor whose descriptor it watches is released.
    delete m_notifier;
#ifdef TROVIK_HAVE_UDEV
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
}

void DiscChangeMonitor::OnReadable() {
#ifdef TROVIK_HAVE_UDEV
    // Every waiting event is taken (the socket is non-blocking); only sr* changes count.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        const char* name = udev_device_get_sysname(device);
        const char* node = udev_device_get_devnode(device);
        const bool optical = name && QByteArray(name).startsWith("sr");
        if (optical && action && qstrcmp(action, "change") == 0 && node) {
            const QString path = QString::fromLocal8Bit(node);
            WriteLog(L"Disc change in %s", path.toStdWString().c_str());
            emit discChanged(path);
        }
        // Every received device is unreferenced, whether or not it was an optical change.
        udev_device_unref(device);
    }
#endif
}
