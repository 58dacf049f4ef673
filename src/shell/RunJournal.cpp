#include "shell/RunJournal.h"

#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/PrivateFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kHeader[] = "trovik-run";

std::mutex g_lock;
int g_fd = -1;          // this run's journal, open for appending
QByteArray g_path;      // its path
bool g_failed = false;  // it could not be made: not tried again

QByteArray ReadSmall(const QByteArray& path) {
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return f.read(1 << 20);
}

QByteArray BootId() { return ReadSmall("/proc/sys/kernel/random/boot_id").trimmed(); }

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Makes a folder of this user with mode 0700 (and its parents as needed); false when the
// path is not a real folder of this user.
bool EnsurePrivateFolder(const QString& folder) {
    QDir().mkpath(folder);
    struct stat st {};
    const QByteArray encoded = QFile::encodeName(folder);
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0077) != 0)
        ::chmod(encoded.constData(), 0700);
    return true;
}

void OpenLocked() {
    if (g_fd >= 0 || g_failed)
        return;
    const QString folder = RunJournalFolder();
    const pid_t pid = ::getpid();
    const long long start = ProcessStartTicks(pid);
    if (!EnsurePrivateFolder(folder) || start < 0) {
        g_failed = true;
        WriteLog(L"The run journal cannot be kept in %s", folder);
        return;
    }
    const QByteArray path = QFile::encodeName(folder) + "/run-" + QByteArray::number(pid) + '-' +
                            QByteArray::number(start) + ".journal";
    // A journal of the same name can only be a dead run's of an earlier boot: it is ours now.
    ::unlink(path.constData());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        g_failed = true;
        WriteLog(L"The run journal %s cannot be made", QFile::decodeName(path));
        return;
    }
    const QByteArray header = QByteArray(kHeader) + ' ' + QByteArray::number(pid) + ' ' + QByteArray::number(start) +
                              ' ' + BootId() + '\n';
    WriteAll(fd, header);
    g_fd = fd;
    g_path = path;
    std::atexit(CloseRunJournal);
}

void Record(char kind, const QString& path) {
    if (path.isEmpty())
        return;
    std::lock_guard guard(g_lock);
    OpenLocked();
    if (g_fd < 0)
        return;
    QByteArray encoded = QFile::encodeName(path);
    if (encoded.contains('\n'))
        return; // cannot be written as one line; the name-based sweep still knows it
    // One write per entry (O_APPEND): a kill leaves whole lines only, or one cut last line.
    WriteAll(g_fd, QByteArray(1, kind) + ' ' + encoded + '\n');
}

struct Entry {
    char kind = 0;
    QByteArray path;
};

// True when the journal's run still lives.
bool RunIsAlive(const QByteArray& header) {
    const QList<QByteArray> fields = header.split(' ');
    if (fields.size() < 3 || fields[0] != kHeader)
        return false;
    bool ok = false;
    const pid_t pid = pid_t(fields[1].toLong(&ok));
    if (!ok || pid <= 0)
        return false;
    if (pid == ::getpid())
        return true;
    const long long start = fields[2].toLongLong(&ok);
    if (!ok)
        return false;
    const QByteArray boot = fields.size() > 3 ? fields[3] : QByteArray();
    if (!boot.isEmpty() && boot != BootId())
        return false;
    return ProcessStartTicks(pid) == start;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Removes one entry a dead run left: relative to its folder's descriptor, never followed.
bool RemoveEntry(const Entry& entry) {
    const QByteArray name = NameOf(entry.path);
    const QString decoded = QFile::decodeName(name);
    const bool work = entry.kind == 'W';
    if (work ? !ParseWorkFolderName(decoded) : !ParsePendingOutputName(decoded))
        return false;
    const int dir = ::open(FolderOf(entry.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool removed = false;
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == ::geteuid()) {
        if (S_ISDIR(st.st_mode))
            removed = work && RemoveTreeNoFollow(QFile::decodeName(entry.path));
        else
            removed = ::unlinkat(dir, name.constData(), 0) == 0;
    }
    ::close(dir);
    return removed;
}

} // namespace

QString RunJournalFolder() { return GetAppDataFolder() + QStringLiteral("runs"); }

long long ProcessStartTicks(pid_t pid) {
    const QByteArray stat = ReadSmall("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    bool ok = false;
    const long long ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? ticks : -1;
}

void JournalPendingOutput(const QString& path) { Record('P', path); }

void JournalWorkFolder(const QString& path) { Record('W', path); }

void CloseRunJournal() {
    std::lock_guard guard(g_lock);
    if (g_fd < 0)
        return;
    ::close(g_fd);
    ::unlink(g_path.constData());
    g_fd = -1;
    g_path.clear();
}

int SweepDeadRunJournals() {
    const QString folder = RunJournalFolder();
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const int dir = ::open(encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return 0;
    std::vector<std::string> names;
    ListNames(dir, names);
    int removed = 0;
    for (const std::string& name : names) {
        if (name.rfind("run-", 0) != 0)
            continue;
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        QByteArray content;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            QFile file;
            if (file.open(fd, QIODevice::ReadOnly))
                content = file.read(16 << 20);
        }
        ::close(fd);
        const QList<QByteArray> lines = content.split('\n');
        if (lines.isEmpty() || RunIsAlive(lines.first()))
            continue;
        // The last line may be cut by the kill: only whole lines count.
        const qsizetype whole = content.endsWith('\n') ? lines.size() - 1 : lines.size() - 1 - 1;
        for (qsizetype i = 1; i <= whole && i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            if (line.size() < 3 || line[1] != ' ' || (line[0] != 'P' && line[0] != 'W') || line[2] != '/')
                continue;
            const Entry entry{line[0], line.mid(2)};
            if (RemoveEntry(entry)) {
                WriteLog(L"Removed the leftover of an ended run: %s", QFile::decodeName(entry.path));
                ++removed;
            }
        }
        ::unlinkat(dir, name.c_str(), 0);
    }
    ::close(dir);
    return removed;
}
