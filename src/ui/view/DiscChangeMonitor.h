#pragma once
// Tells when a disc is inserted into or removed from an optical drive: the kernel's change
// events of the sr* block devices, read through udev's monitor on the owner's thread (a socket
// notifier, no thread of its own). Without udev (not built in, or no monitor to be had) it
// stays silent and Active() is false.
#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

class DiscChangeMonitor : public QObject {
    Q_OBJECT
public:
    explicit DiscChangeMonitor(QObject* parent = nullptr);
    ~DiscChangeMonitor() override;

signals:
    // A drive's disc changed (`device` as /dev/sr0).
    void discChanged(const QString& device);

private:
    void OnReadable();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};
