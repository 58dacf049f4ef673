/*
 * Every Qt message passes through LogQtMessage, which turns it into one log line, or keeps it in a
 * bounded list when the log cannot take it yet, for FlushEarlyQtMessages to write later. A warning
 * or worse about a broken display connection goes to EndForLostDisplay, which runs the handler set
 * by SetDisplayLostHandler and ends with _exit(1). Fatal messages then go on to the handler Qt had
 * before, when there was one.
 */
#include "shell/QtMessageLog.h"

#include "shell/Log.h"

#include <QStringList>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int kEarlyMessages = 64;

std::mutex g_earlyLock;
QStringList g_early; // guarded by g_earlyLock
QtMessageHandler g_defaultHandler = nullptr;

std::mutex g_displayLostLock;
std::function<void()> g_displayLost; // guarded by g_displayLostLock
std::atomic<bool> g_displayLostSeen{false};

// The flag makes a second notice while the handler runs end the process at once; with no handler
// set it is reset and returning lets Qt end the process its way.
void EndForLostDisplay() {
    if (g_displayLostSeen.exchange(true)) {
        WriteLogLine(QStringLiteral("The display was lost again while ending: exit now"));
        ::_exit(1);
    }
    std::function<void()> handler;
    {
        // The handler is copied under the lock so that it runs without holding it.
        const std::lock_guard<std::mutex> hold(g_displayLostLock);
        handler = g_displayLost;
    }
    if (!handler) {
        g_displayLostSeen = false;
        return;
    }
    WriteLogLine(QStringLiteral("The display was lost: the program ends"));
    handler();
    WriteLogLine(QStringLiteral("Exit application (display lost)"));
    ::_exit(1);
}

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = QtMessageLogLine(type, message);
    // A failed write is taken as the log not being open yet; lines past the first 64 are dropped.
    if (!WriteLogLine(line)) {
        const std::lock_guard<std::mutex> hold(g_earlyLock);
        if (g_early.size() < kEarlyMessages)
            g_early << line;
    }
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && IsDisplayLostMessage(message))
        EndForLostDisplay();
    // Only a fatal message reaches the earlier handler, which ends the program; other messages
    // stay in the log.
    if (type == QtFatalMsg && g_defaultHandler)
        g_defaultHandler(type, context, message);
}

} // namespace

QString QtMessageLogLine(QtMsgType type, const QString& message) {
    const char* kind = "debug";
    switch (type) {
    case QtDebugMsg: kind = "debug"; break;
    case QtInfoMsg: kind = "info"; break;
    case QtWarningMsg: kind = "warning"; break;
    case QtCriticalMsg: kind = "critical"; break;
    case QtFatalMsg: kind = "fatal"; break;
    }
    return QStringLiteral("Qt %1: %2").arg(QLatin1String(kind), message.trimmed());
}

void InstallQtMessageLog() {
    g_defaultHandler = qInstallMessageHandler(LogQtMessage);
}

void FlushEarlyQtMessages() {
    QStringList early;
    {
        const std::lock_guard<std::mutex> hold(g_earlyLock);
        early.swap(g_early);
    }
    for (const QString& line : early)
        WriteLogLine(line);
}

void SetDisplayLostHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> hold(g_displayLostLock);
    g_displayLost = std::move(handler);
}

bool IsDisplayLostMessage(const QString& message) {
    // "The X11 connection broke (error 1). Did the X11 server die?", "The X11 connection
    // broke: ...", "The Wayland connection broke. Did the Wayland compositor die?"
    return message.contains(QLatin1String("connection broke"));
}
