/*
 * Reports progress to desktop docks by sending a launcher-entry Update signal over D-Bus. The
 * signal carries the entry's application URI and a map holding the progress fraction and whether
 * it is visible. Init connects to the session bus (or uses a connection passed in) on first need;
 * if no connected bus is found, it marks itself failed and never tries again. Send skips changes
 * smaller than a thousandth and records what it last sent. The destructor hides a bar it left
 * visible.
 */
#include "ui/skin/TaskbarProgress.h"

#include "shell/Log.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
const char* const kInterface = "com.canonical.Unity.LauncherEntry";
} // namespace

// m_bus starts empty and m_useSessionBus true, so Init takes the session bus.
Win7TaskbarProgress::Win7TaskbarProgress() = default;

// Clearing m_useSessionBus means Init never falls back to the session bus. If this connection is
// not connected, the object fails for good.
Win7TaskbarProgress::Win7TaskbarProgress(const QDBusConnection& bus) : m_bus(bus), m_useSessionBus(false) {}

// Only a visible bar needs hiding. If nothing visible was ever sent, destruction sends nothing.
Win7TaskbarProgress::~Win7TaskbarProgress() {
    if (m_sentVisible)
        ClearProgress();
}

QString Win7TaskbarProgress::AppUri() {
    return QStringLiteral("application://trovik-dvd-creator.desktop");
}
QString Win7TaskbarProgress::ObjectPath() {
    return QStringLiteral("/com/trovik/dvdcreator");
}

// Failure is latched: after one failed attempt, every later call returns false without looking for
// a bus again.
bool Win7TaskbarProgress::Init() {
    if (m_creationFailed)
        return false;
    if (!m_bus && m_useSessionBus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus || !m_bus->isConnected()) {
        WriteLog(L"Win7TaskbarProgress::Init - no session bus, no taskbar progress");
        m_creationFailed = true;
        return false;
    }
    return true;
}

bool Win7TaskbarProgress::IsAvailable() {
    return Init();
}

void Win7TaskbarProgress::Send(double progress, bool visible) {
    // Only changes that show are sent (a thousandth of the bar).
    if (visible == m_sentVisible && std::fabs(progress - m_sentProgress) < 0.001)
        return;
    if (!Init())
        return;
    QDBusMessage message =
        QDBusMessage::createSignal(ObjectPath(), QString::fromLatin1(kInterface), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), progress);
    properties.insert(QStringLiteral("progress-visible"), visible);
    // The signal's arguments are the application URI, then the property map.
    message << AppUri() << properties;
    m_bus->send(message);
    // The sent state is only updated after a message goes out, so a failed Init leaves it
    // unchanged.
    m_sentProgress = progress;
    m_sentVisible = visible;
}

void Win7TaskbarProgress::SetProgressValue(qint64 completed, qint64 total) {
    // A total of zero or less cannot form a fraction, so the bar is hidden instead.
    if (total <= 0)
        return ClearProgress();
    // Example: 30 of 120 sends 0.25. A value of -5 is treated as 0, and 150 of 120 is sent as 1.0.
    completed = std::clamp<qint64>(completed, 0, total);
    Send(double(completed) / double(total), true);
}

void Win7TaskbarProgress::ClearProgress() {
    Send(0.0, false);
}
