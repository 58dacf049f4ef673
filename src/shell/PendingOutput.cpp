#include "shell/PendingOutput.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h> // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char kPartPrefix[] = ".trovik-part-";

QByteArray Encode(const QString& path) { return QFile::encodeName(path); }

QString FolderOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return path.left(slash + 1); // with its slash; "/" for the root
}

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString RandomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return s;
}

bool EntryExists(const QString& path) {
    struct stat st {};
    return ::lstat(Encode(path).constData(), &st) == 0;
}

// Creates a fresh temporary file beside `finalPath`; returns its path, or empty with errno set.
QString CreateTemporaryBeside(const QString& finalPath, int* fdOut = nullptr) {
    const QString prefix = FolderOf(finalPath) + QLatin1String(kPartPrefix) + QString::number(::getpid()) +
                           QLatin1Char('-');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = prefix + RandomSuffix() + QLatin1Char('.') + FileNameOf(finalPath);
        const int fd = ::open(Encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (fdOut)
                *fdOut = fd;
            else
                ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Renames `from` to the first free name of the `finalPath` series.
QString RenameToFreeName(const QString& from, const QString& finalPath, QString* error) {
    QString target = finalPath;
    for (int n = 1; n < 10000; ++n) {
        if (RenameNoReplace(from, target))
            return target;
        if (errno != EEXIST) {
            if (error)
                *error = ErrnoText(errno);
            return {};
        }
        target = NumberedOutputPath(finalPath, n);
    }
    if (error)
        *error = QStringLiteral("no free name");
    return {};
}

bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies the content of `from` into the open file `to`, then flushes it to the disk.
bool CopyContent(const QString& from, int to, int* error) {
    const int in = ::open(Encode(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errno;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(to, buffer.data(), n))) {
            *error = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    ::close(in);
    if (ok && ::fsync(to) != 0) {
        *error = errno;
        ok = false;
    }
    return ok;
}

} // namespace

QString NumberedOutputPath(const QString& path, int n) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash;
    const QString extension = hasExtension ? path.mid(dot) : QString();
    const QString base = hasExtension ? path.left(dot) : path;
    const QString counter = QStringLiteral("(%1)").arg(n) + extension;
    return base + counter;
}

bool ParsePendingOutputName(const QString& name, pid_t* pid, QString* finalName) {
    static const QRegularExpression pattern(QStringLiteral("^\\.trovik-part-([0-9]{1,9})-[A-Za-z0-9]{6}\\.(.+)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    if (pid)
        *pid = static_cast<pid_t>(match.captured(1).toLong());
    if (finalName)
        *finalName = match.captured(2);
    return true;
}

PendingOutput::PendingOutput(const QString& finalPath) : m_finalPath(finalPath) {
    m_tempPath = CreateTemporaryBeside(finalPath);
    if (m_tempPath.isEmpty())
        m_error = ErrnoText(errno);
}

PendingOutput::~PendingOutput() { Abandon(); }

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : m_finalPath(std::move(other.m_finalPath)), m_tempPath(std::exchange(other.m_tempPath, QString())),
      m_error(std::move(other.m_error)) {}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
    if (this != &other) {
        Abandon();
        m_finalPath = std::move(other.m_finalPath);
        m_tempPath = std::exchange(other.m_tempPath, QString());
        m_error = std::move(other.m_error);
    }
    return *this;
}

QString PendingOutput::Commit() {
    if (m_tempPath.isEmpty())
        return {};
    const QString used = RenameToFreeName(m_tempPath, m_finalPath, &m_error);
    if (!used.isEmpty())
        m_tempPath.clear();
    return used;
}

void PendingOutput::Abandon() {
    if (m_tempPath.isEmpty())
        return;
    ::unlink(Encode(m_tempPath).constData());
    m_tempPath.clear();
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = Encode(from);
    const QByteArray t = Encode(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    // File systems without the atomic form: a hard link cannot replace anything either.
    if (::link(f.constData(), t.constData()) != 0) {
        if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
            // No hard links at all (some removable volumes): check, then rename.
            if (EntryExists(to)) {
                errno = EEXIST;
                return false;
            }
            return ::rename(f.constData(), t.constData()) == 0;
        }
        return false;
    }
    ::unlink(f.constData());
    return true;
}

QString MoveIntoPlace(const QString& from, const QString& finalPath, QString* error) {
    QString reason;
    QString used = RenameToFreeName(from, finalPath, &reason);
    if (!used.isEmpty())
        return used;
    if (errno != EXDEV) {
        if (error)
            *error = reason;
        return {};
    }
    int fd = -1;
    const QString temp = CreateTemporaryBeside(finalPath, &fd);
    if (temp.isEmpty()) {
        if (error)
            *error = ErrnoText(errno);
        return {};
    }
    int copyError = 0;
    const bool copied = CopyContent(from, fd, &copyError);
    if (::close(fd) != 0 && copied)
        copyError = errno;
    if (!copied || copyError != 0) {
        ::unlink(Encode(temp).constData());
        if (error)
            *error = ErrnoText(copyError);
        return {};
    }
    used = RenameToFreeName(temp, finalPath, &reason);
    if (used.isEmpty()) {
        ::unlink(Encode(temp).constData());
        if (error)
            *error = reason;
        return {};
    }
    ::unlink(Encode(from).constData());
    return used;
}
