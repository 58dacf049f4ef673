#include "shell/RunJournal.h"

#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/PrivateFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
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

// What a journal's header says of its run.
enum class RunState { Alive, Dead, Unknown };

// The header is "trovik-run <pid> <start ticks> <boot id>" exactly; anything else (a cut or
// foreign file, CR LF endings) is Unknown: such a journal is never taken for a dead run's.
RunState StateOfRun(const QByteArray& header) {
    const QList<QByteArray> fields = header.split(' ');
    if (fields.size() != 4 || fields[0] != kHeader)
        return RunState::Unknown;
    bool pidOk = false, startOk = false;
    const long pidValue = fields[1].toLong(&pidOk);
    const long long start = fields[2].toLongLong(&startOk);
    const QByteArray& boot = fields[3];
    const bool bootOk = !boot.isEmpty() && std::all_of(boot.begin(), boot.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
    });
    if (!pidOk || pidValue <= 0 || !startOk || start < 0 || !bootOk)
        return RunState::Unknown;
    const pid_t pid = pid_t(pidValue);
    if (pid == ::getpid())
        return RunState::Alive;
    if (boot != BootId())
        return RunState::Dead;
    return ProcessStartTicks(pid) == start ? RunState::Alive : RunState::Dead;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Removes one entry a dead run left: relative to its folder's descriptor, never followed.
// True when the entry is settled: removed, gone already, or not a leftover of ours (a name
// that is not a pending output's or a work folder's, another user's file), which is never
// touched. False when a leftover of ours is still there.
bool RemoveEntry(const Entry& entry, bool& removed) {
    removed = false;
    const QByteArray name = NameOf(entry.path);
    const QString decoded = QFile::decodeName(name);
    const bool work = entry.kind == 'W';
    if (work ? !ParseWorkFolderName(decoded) : !ParsePendingOutputName(decoded))
        return true;
    const int dir = ::open(FolderOf(entry.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno == ENOENT || errno == ENOTDIR;
    bool settled = false;
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        settled = errno == ENOENT;
    } else if (st.st_uid != ::geteuid()) {
        settled = true;
    } else if (S_ISDIR(st.st_mode)) {
        removed = work && RemoveTreeNoFollow(QFile::decodeName(entry.path));
        settled = removed || !work;
    } else {
        removed = ::unlinkat(dir, name.constData(), 0) == 0;
        settled = removed;
    }
    ::close(dir);
    return settled;
}

long long JournalAgeSeconds(int dir, const char* name) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return (long long)(::time(nullptr) - st.st_mtime);
}

constexpr qint64 kJournalReadLimit = 16 << 20;

// Reads a journal found in the journal folder: a regular file of this user only, opened so
// that neither a named pipe nor a link can make the read wait or go elsewhere. False (with
// `why`) when it cannot be read whole.
bool ReadJournal(int dir, const char* name, QByteArray& content, QString& why) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = GetSystemErrorText(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        why = GetSystemErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("not a regular file");
    } else if (st.st_uid != ::geteuid()) {
        why = QStringLiteral("not this user's");
    } else if (st.st_size > kJournalReadLimit) {
        why = QStringLiteral("larger than %1 bytes").arg(kJournalReadLimit);
    } else {
        content.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < content.size()) {
            const ssize_t n = ::read(fd, content.data() + done, size_t(content.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        content.truncate(done);
        ok = done == qsizetype(st.st_size);
        if (!ok)
            why = QStringLiteral("it could not be read to its end");
    }
    ::close(fd);
    return ok;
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
        const QString shown = folder + QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(name));
        QByteArray content;
        QString why;
        if (!ReadJournal(dir, name.c_str(), content, why)) {
            WriteLog(L"The run journal %s is left alone: %s", shown, why);
            continue;
        }
        const qsizetype headerEnd = content.indexOf('\n');
        const RunState state = StateOfRun(headerEnd < 0 ? content : content.left(headerEnd));
        if (state == RunState::Alive)
            continue;
        if (state == RunState::Unknown && content.isEmpty() && JournalAgeSeconds(dir, name.c_str()) > 600) {
            // A run killed before it wrote its first line left nothing to remove.
            ::unlinkat(dir, name.c_str(), 0);
            continue;
        }
        if (state == RunState::Unknown) {
            WriteLog(L"The run journal %s is left alone: its first line is not a run's", shown);
            continue;
        }
        // Every entry is a whole line "P /path" or "W /path". A journal keeps its place while
        // any line of it cannot be read as one (cut short by the kill, another line end) or
        // any leftover of ours it names is still there.
        bool settled = true;
        const QList<QByteArray> lines =
            headerEnd < 0 ? QList<QByteArray>() : content.mid(headerEnd + 1).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            const bool last = i == lines.size() - 1;
            if (last && line.isEmpty())
                break;
            if (last || line.size() < 3 || line[1] != ' ' || (line[0] != 'P' && line[0] != 'W') || line[2] != '/' ||
                line.endsWith('\r')) {
                WriteLog(L"The run journal %s has an entry that cannot be read: %s", shown,
                         QString::fromUtf8(line.left(300)));
                settled = false;
                continue;
            }
            const Entry entry{line[0], line.mid(2)};
            bool gone = false;
            if (!RemoveEntry(entry, gone)) {
                WriteLog(L"The leftover %s of an ended run could not be removed", QFile::decodeName(entry.path));
                settled = false;
            }
            if (gone) {
                WriteLog(L"Removed the leftover of an ended run: %s", QFile::decodeName(entry.path));
                ++removed;
            }
        }
        if (settled)
            ::unlinkat(dir, name.c_str(), 0);
        else
            WriteLog(L"The run journal %s is kept until what it names is gone", shown);
    }
    ::close(dir);
    return removed;
}
