#include "shell/QtMessageLog.h"

#include "shell/Log.h"

#include <QStringList>

#include <mutex>

namespace {

constexpr int kEarlyMessages = 64;

std::mutex g_earlyLock;
QStringList g_early; // guarded by g_earlyLock
QtMessageHandler g_defaultHandler = nullptr;

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString line = QtMessageLogLine(type, message);
    if (!WriteLogLine(line)) {
        const std::lock_guard<std::mutex> hold(g_earlyLock);
        if (g_early.size() < kEarlyMessages)
            g_early << line;
    }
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
