#include "shell/PrivateFolders.h"

#include "shell/RunJournal.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kWorkPrefix[] = "TrovikDVDCreatorPro-";

// Deeper trees than this are not ours; it also bounds the descriptors held open at once.
constexpr int kMaxDepth = 64;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

int OpenDirAt(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}


// Deletes what lies in the open folder `dirFd`. With `removeFolders` the sub-folders go too,
// else they are only emptied. True when every entry of this folder that had to go is gone.
bool ClearAt(int dirFd, bool removeFolders, int depth) {
    std::vector<std::string> names;
    if (!ListNames(dirFd, names))
        return false;
    bool all = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                all = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
                all = false;
            continue;
        }
        if (depth >= kMaxDepth) {
            all = false;
            continue;
        }
        Fd child(OpenDirAt(dirFd, name.c_str()));
        if (!child.ok()) {
            // Swapped for a link or a file since it was looked at: delete that as it is.
            if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(dirFd, name.c_str(), 0) == 0)
                continue;
            if (removeFolders) {
                // A folder without read or search permission: open it up (it is inside ours).
                ::fchmodat(dirFd, name.c_str(), S_IRWXU, 0);
                Fd retry(OpenDirAt(dirFd, name.c_str()));
                if (retry.ok()) {
                    ClearAt(retry.get(), true, depth + 1);
                    if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0)
                        continue;
                }
            }
            all = false;
            continue;
        }
        if (removeFolders)
            ::fchmod(child.get(), S_IRWXU); // a read-only folder would keep its entries
        ClearAt(child.get(), removeFolders, depth + 1);
        if (removeFolders && ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            all = false;
    }
    return all;
}

// Opens `path` as a real folder: its last component must not be a symbolic link.
int OpenRealFolder(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QByteArray WithoutTrailingSlashes(const QString& path) {
    QByteArray encoded = QFile::encodeName(path);
    while (encoded.size() > 1 && encoded.endsWith('/'))
        encoded.chop(1);
    return encoded;
}

QString CleanPurpose(const QString& purpose) {
    QString clean;
    for (const QChar c : purpose.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            clean += c;
    return clean.isEmpty() ? QStringLiteral("work") : clean;
}

QByteArray ReadSmallFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(256).trimmed();
}

} // namespace

bool ListNames(int dirFd, std::vector<std::string>& names) {
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

QString WorkFolderTemplate(const QString& purpose) {
    return QString::fromLatin1(kWorkPrefix) + CleanPurpose(purpose) + QLatin1Char('-') + QString::number(::getpid()) +
           QStringLiteral("-XXXXXX");
}

QString MakePrivateWorkFolder(const QString& parent, const QString& purpose) {
    if (parent.isEmpty())
        return {};
    QByteArray pattern = WithoutTrailingSlashes(parent);
    if (pattern != "/")
        pattern += '/';
    pattern += QFile::encodeName(WorkFolderTemplate(purpose));
    std::vector<char> buffer(pattern.constData(), pattern.constData() + pattern.size() + 1);
    if (!::mkdtemp(buffer.data())) // mode 0700
        return {};
    const QString folder = QFile::decodeName(buffer.data());
    JournalWorkFolder(QFileInfo(folder).absoluteFilePath());
    return folder;
}

bool ParseWorkFolderName(const QString& name, QString* purpose, pid_t* pid) {
    static const QRegularExpression pattern(QStringLiteral("^TrovikDVDCreatorPro-([a-z0-9]+)-([0-9]{1,9})-[A-Za-z0-9]{6}$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    if (purpose)
        *purpose = match.captured(1);
    if (pid)
        *pid = static_cast<pid_t>(match.captured(2).toLong());
    return true;
}

bool EmptyDirNoFollow(const QString& folder, const QString& below) {
    if (folder.isEmpty())
        return false;
    auto dir = std::make_unique<Fd>(OpenRealFolder(WithoutTrailingSlashes(folder)));
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!dir->ok() || part == QLatin1String(".."))
            return false;
        dir = std::make_unique<Fd>(OpenDirAt(dir->get(), QFile::encodeName(part).constData()));
    }
    if (!dir->ok())
        return false;
    return ClearAt(dir->get(), false, 0);
}

bool RemoveTreeNoFollow(const QString& path) {
    if (path.isEmpty())
        return false;
    const QByteArray encoded = WithoutTrailingSlashes(path);
    if (encoded == "/")
        return false;
    Fd dir(OpenRealFolder(encoded));
    if (!dir.ok())
        return false;
    ::fchmod(dir.get(), S_IRWXU);
    ClearAt(dir.get(), true, 0);
    return ::rmdir(encoded.constData()) == 0;
}

bool ProcessIsGone(pid_t pid, qint64 leftoverTime) {
    if (pid <= 0 || pid == ::getpid())
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    // Alive: it may only own what existed after it started. Its start is in clock ticks after
    // the boot (field 22 of /proc/<pid>/stat, counted after the command's closing bracket).
    const QByteArray stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : 0;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return false;
    qint64 boot = -1;
    QFile system(QStringLiteral("/proc/stat"));
    if (system.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : system.readAll().split('\n'))
            if (line.startsWith("btime "))
                boot = line.mid(6).trimmed().toLongLong();
    }
    if (boot <= 0)
        return false;
    const qint64 started = boot + ticks / perSecond;
    return started > leftoverTime + 1; // a second of slack for the rounding of both times
}
