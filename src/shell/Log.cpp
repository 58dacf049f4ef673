#include "shell/Log.h"

#include "platform/LibburnDevices.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kLineCapacity = 10240;

struct LogState {
    std::mutex lock;
    int fd = -1; // open for appending, with a shared lock on it while this process writes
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

namespace {

// One write for the whole line: with O_APPEND the line lands whole at the end of the file,
// whoever else appends to it at the same time.
void AppendWhole(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a failed write is ignored
        data += n;
        left -= std::size_t(n);
    }
}

// A lock on the whole log file held through its open file description (not the process),
// so that a conversion from exclusive to shared has no gap in it.
bool LockLog(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

bool OpenLog(const QString& path) {
    LogState& s = State();
    std::lock_guard guard(s.lock);
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.open = false;
    g_nativePathSet = false;
    s.path = path;
    const QByteArray native = QFile::encodeName(s.path);
    // Every process of this user writes to the same file (the window beside trovik-cli, two
    // commands at once): lines are appended, never written at an offset, and the file is
    // emptied only by a process that finds no other holding it, never under a writer.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (LockLog(fd, F_WRLCK, false)) {
        // Alone: this run's log starts empty. The lock then becomes shared without a gap.
        if (::ftruncate(fd, 0) == 0) {
            static const char bom[2] = {char(0xFF), char(0xFE)};
            AppendWhole(fd, QByteArray(bom, 2));
        }
        LockLog(fd, F_RDLCK, false);
    } else {
        LockLog(fd, F_RDLCK, true);
        // Another run writes here: this one goes on after it. A file cut in the middle of a
        // character (a full disk) is evened out so that every later line decodes.
        if (::fstat(fd, &st) == 0) {
            if (st.st_size == 0) {
                static const char bom[2] = {char(0xFF), char(0xFE)};
                AppendWhole(fd, QByteArray(bom, 2));
            } else if (st.st_size % 2 != 0) {
                AppendWhole(fd, QByteArray(1, '\0'));
            }
        }
    }
    s.fd = fd;
    const std::size_t n = std::min<std::size_t>(size_t(native.size()), sizeof g_nativePath - 1);
    std::memcpy(g_nativePath, native.constData(), n);
    g_nativePath[n] = 0;
    g_nativePathSet = true;
    s.start = std::chrono::steady_clock::now();
    s.open = true;
    const QString first = QStringLiteral(" --------- Log Started - %1 ----------")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    AppendWhole(fd, EncodeLine(first));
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
    if (s.fd < 0)
        return false;
    AppendWhole(s.fd, bytes);
    return true;
}

bool GetLogFilePath(QString& path) {
    LogState& s = State();
    std::lock_guard guard(s.lock);
    if (s.fd < 0)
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
