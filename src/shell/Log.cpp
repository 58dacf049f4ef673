#include "shell/Log.h"

#include "platform/LibburnDevices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr qsizetype kLineCapacity = 10240;

struct LogState {
    std::mutex lock;
    std::FILE* stream = nullptr;
    QString path;
    std::chrono::steady_clock::time_point start;
    // Read without the lock by every writer; changed only at start-up.
    std::atomic<bool> open{false};
    std::atomic<bool> timestamps{false};
};

// The open log's path for the crash handler, written before `open` is set.
char g_nativePath[4096];
std::atomic<bool> g_nativePathSet{false};

LogState& State() {
    static LogState state;
    return state;
}

// Text-mode semantics: every LF becomes CR LF, as the file is read on any platform.
QByteArray EncodeLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text += QLatin1String("\r\n");
    QByteArray bytes;
    bytes.resize(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = char(u & 0xFF);
        bytes[2 * i + 1] = char(u >> 8);
    }
    return bytes;
}

} // namespace

QString FormatElapsedStamp(std::int64_t ticks, std::int64_t frequency) {
    std::int64_t us = 0;
    if (frequency > 0 && ticks > 0)
        us = static_cast<std::int64_t>(static_cast<__int128>(ticks) * 1000000 / frequency);
    const std::int64_t hours = us / 3600000000LL;
    us %= 3600000000LL;
    const std::int64_t minutes = us / 60000000LL;
    us %= 60000000LL;
    const std::int64_t seconds = us / 1000000LL;
    us %= 1000000LL;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld'%03lld", (long long)hours, (long long)minutes,
                  (long long)seconds, (long long)(us / 1000), (long long)(us % 1000));
    return QString::fromLatin1(buf);
}

bool OpenLog(const QString& path) {
    LogState& s = State();
    std::lock_guard guard(s.lock);
    if (s.stream)
        std::fclose(s.stream);
    s.stream = nullptr;
    s.open = false;
    g_nativePathSet = false;
    s.path = path;
    std::FILE* f = std::fopen(QFile::encodeName(s.path).constData(), "wb");
    if (!f)
        return false;
    s.stream = f;
    const QByteArray native = QFile::encodeName(s.path);
    const std::size_t n = std::min<std::size_t>(size_t(native.size()), sizeof g_nativePath - 1);
    std::memcpy(g_nativePath, native.constData(), n);
    g_nativePath[n] = 0;
    g_nativePathSet = true;
    s.start = std::chrono::steady_clock::now();
    s.open = true;
    static const unsigned char bom[2] = {0xFF, 0xFE};
    std::fwrite(bom, 1, 2, f);
    const QString first = QStringLiteral(" --------- Log Started - %1 ----------")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    const QByteArray bytes = EncodeLine(first);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
    // The recorder library's messages come here, never onto the terminal.
    platform::SetLibraryLog(&WriteLogLine);
    return true;
}

void SetLogTimestamps(bool on) { State().timestamps = on; }

bool IsLogOpen() { return State().open; }

bool WriteLogLine(const QString& message) {
    LogState& s = State();
    if (!s.open)
        return false;
    QString line;
    if (s.timestamps) {
        const auto elapsed = std::chrono::steady_clock::now() - s.start;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
        line = FormatElapsedStamp(ns, 1000000000LL) + QLatin1String(" - ");
    }
    line += message;
    if (line.size() > kLineCapacity - 1)
        line.truncate(kLineCapacity - 1);
    const QByteArray bytes = EncodeLine(line);
    std::lock_guard guard(s.lock);
    if (!s.stream)
        return false;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), s.stream);
    std::fflush(s.stream);
    return true;
}

bool GetLogFilePath(QString& path) {
    LogState& s = State();
    std::lock_guard guard(s.lock);
    if (!s.stream)
        return false;
    path = s.path;
    return true;
}

bool GetLogFilePath(char* buffer, std::size_t capacity) {
    if (!g_nativePathSet || capacity == 0)
        return false;
    std::size_t n = 0;
    while (g_nativePath[n] && n + 1 < capacity) {
        buffer[n] = g_nativePath[n];
        ++n;
    }
    buffer[n] = 0;
    return true;
}

QString GetLogFilePath() {
    QString p;
    GetLogFilePath(p);
    return p;
}

QString GetSystemErrorText(int errorCode) {
    QString text;
    if (errorCode > 0 && errorCode < 4096) {
        char buf[256] = {};
        const char* msg = strerror_r(errorCode, buf, sizeof buf);
        text = QString::fromLocal8Bit(msg);
        if (text.startsWith(QLatin1String("Unknown error")))
            text.clear();
    }
    if (text.isEmpty())
        return logfmt::Format(L"Unknown error: %08x (%d)", static_cast<unsigned>(errorCode), errorCode & 0xFFFF);
    const qsizetype cr = text.lastIndexOf(QLatin1Char('\r'));
    if (cr >= 0)
        text.truncate(cr);
    return text;
}

QString GetAppDataFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    const QString folder = base + QStringLiteral("/TrovikDVDCreatorPro/");
    QDir().mkpath(folder);
    return folder;
}

QString DefaultLogFilePath() { return GetAppDataFolder() + QStringLiteral("TrovikDVDCreatorPro_log.txt"); }
