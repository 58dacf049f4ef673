/*
 * Writes an output file under a hidden temporary name in its final folder and publishes it only
 * when finished, never over an existing file. A PendingOutput holds descriptors of the destination
 * folder and of the temporary file and journals the temporary path; Commit renames it to the first
 * free name of the final path's numbered series after checking the entry is still its own file,
 * and Abandon or destruction unlinks it. The free functions reuse the no-replace rename and fall
 * back to a copy through a PendingOutput across file systems.
 */
#include "shell/PendingOutput.h"

#include "shell/RunJournal.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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

// The name shape ParsePendingOutputName matches: prefix, process id, '-', six letters or digits,
// '.', final file name.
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

int OpenFolder(const QString& folder) {
    const QByteArray encoded = Encode(folder.isEmpty() ? QStringLiteral(".") : folder);
    return ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Renames `from` to `to` (names in the folders of the two descriptors) unless `to` is taken.
bool RenameAtNoReplace(int fromDir, const QByteArray& from, int toDir, const QByteArray& to) {
#ifdef SYS_renameat2
    // EINVAL, ENOSYS and ENOTSUP mean the call or its flag is not supported here, and the code
    // falls back; any other error, EEXIST included, is final.
    if (::syscall(SYS_renameat2, fromDir, from.constData(), toDir, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    // File systems without the atomic form: a hard link cannot replace anything either.
    if (::linkat(fromDir, from.constData(), toDir, to.constData(), 0) != 0) {
        if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
            // No hard links at all (some removable volumes): check, then rename.
            struct stat st {};
            // errno is set to EEXIST so callers treat a taken name as the atomic form's refusal
            // and try the next name.
            if (::fstatat(toDir, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
                return false;
            }
            return ::renameat(fromDir, from.constData(), toDir, to.constData()) == 0;
        }
        return false;
    }
    ::unlinkat(fromDir, from.constData(), 0);
    // The link gave the file its new name, so removing the old one completes the move; a failure
    // of that unlink is not reported.
    return true;
}

// Creates a fresh temporary file for `finalName` in the folder `dirFd`; returns its name and
// the open descriptor, or an empty name with errno set.
QString CreateTemporaryIn(int dirFd, const QString& finalName, int* fdOut) {
    const QString prefix = QLatin1String(kPartPrefix) + QString::number(::getpid()) + QLatin1Char('-');
    // Up to 100 random names are tried; only EEXIST leads to another try, any other error returns
    // at once with errno intact.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + RandomSuffix() + QLatin1Char('.') + finalName;
        // O_EXCL with O_NOFOLLOW creates a new entry or fails, never opening an existing file or
        // following a link planted under the name.
        const int fd = ::openat(dirFd, Encode(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0666);
        if (fd >= 0) {
            *fdOut = fd;
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Renames `from` (in `fromDir`) to the first free name of the `finalPath` series (in `toDir`).
QString RenameToFreeName(int fromDir, const QByteArray& from, int toDir, const QString& finalPath, QString* error) {
    QString target = finalPath;
    // The first try is the final path itself, then the numbered series: "a/b.iso" taken gives
    // "a/b(1).iso", then "a/b(2).iso".
    for (int n = 1; n < 10000; ++n) {
        if (RenameAtNoReplace(fromDir, from, toDir, Encode(FileNameOf(target))))
            return target;
        // Only EEXIST moves on to the next number; any other error returns at once, described in
        // *error.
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

// Copies what is left to read of the open file `in` into the open file `to`, then flushes it
// to the disk.
bool CopyFdContent(int in, int to, int* error) {
    // A 1 MiB buffer; a read of 0 bytes ends the copy, and fsync makes the data durable before the
    // caller publishes it.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(to, buffer.data(), n))) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
    }
    if (::fsync(to) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// The same for the file `from`, opened here (never through a link).
bool CopyContent(const QString& from, int to, int* error) {
    const int in = ::open(Encode(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        *error = errno;
        return false;
    }
    const bool ok = CopyFdContent(in, to, error);
    ::close(in);
    return ok;
}

} // namespace

// The dot counts as an extension only after the last slash: "/x.d/file" gives "/x.d/file(2)" and
// "a.tar.gz" gives "a.tar(2).gz".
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
    // The pid is capped at nine digits so it fits pid_t; DotMatchesEverythingOption lets the final
    // name hold any character, newline included.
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

bool NameIsTaken(const QString& path) {
    struct stat st {};
    // Any lstat error other than ENOENT, a permission error say, also counts as taken, so such a
    // name is never chosen.
    return ::lstat(Encode(path).constData(), &st) == 0 || errno != ENOENT;
}

QString FirstFreeOutputPath(const QString& path) {
    if (!NameIsTaken(path))
        return path;
    for (int n = 1;; ++n) {
        const QString numbered = NumberedOutputPath(path, n);
        if (!NameIsTaken(numbered))
            return numbered;
    }
}

// On failure m_error is set and no descriptor stays open; on success the temporary name is
// journalled as an absolute path.
PendingOutput::PendingOutput(const QString& finalPath) : m_finalPath(finalPath) {
    m_dirFd = OpenFolder(FolderOf(finalPath));
    if (m_dirFd < 0) {
        m_error = ErrnoText(errno);
        return;
    }
    const QString name = CreateTemporaryIn(m_dirFd, FileNameOf(finalPath), &m_fd);
    if (name.isEmpty()) {
        m_error = ErrnoText(errno);
        CloseFds();
        return;
    }
    m_tempPath = FolderOf(finalPath) + name;
    JournalPendingOutput(QFileInfo(m_tempPath).absoluteFilePath());
}

PendingOutput PendingOutput::MovedIn(const QString& file, const QString& finalPath) {
    PendingOutput out;
    out.m_finalPath = finalPath;
    // The source is opened first, without following a link, and must be a regular file; its
    // descriptor becomes the output's own when the rename succeeds.
    const int source = ::open(Encode(file).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (source < 0 || ::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.m_error = QStringLiteral("%1: %2").arg(file, ErrnoText(source < 0 ? errno : EINVAL));
        if (source >= 0)
            ::close(source);
        return out;
    }
    const int sourceDir = OpenFolder(FolderOf(file));
    out.m_dirFd = OpenFolder(FolderOf(finalPath));
    if (sourceDir < 0 || out.m_dirFd < 0) {
        out.m_error = ErrnoText(errno);
        ::close(source);
        if (sourceDir >= 0)
            ::close(sourceDir);
        out.CloseFds();
        return out;
    }
    const QByteArray sourceName = Encode(FileNameOf(file));
    const QString prefix = QLatin1String(kPartPrefix) + QString::number(::getpid()) + QLatin1Char('-');
    int failure = EEXIST;
    // Attempts stop after 100 names or at the first error other than EEXIST; EXDEV from a source
    // on another file system falls through to the copy below.
    for (int attempt = 0; attempt < 100 && failure == EEXIST; ++attempt) {
        const QString name = prefix + RandomSuffix() + QLatin1Char('.') + FileNameOf(finalPath);
        const QString path = FolderOf(finalPath) + name;
        JournalPendingOutput(QFileInfo(path).absoluteFilePath()); // before it can exist
        if (RenameAtNoReplace(sourceDir, sourceName, out.m_dirFd, Encode(name))) {
            out.m_fd = source;
            out.m_tempPath = path;
            ::close(sourceDir);
            return out;
        }
        failure = errno;
    }
    ::close(sourceDir);
    if (failure != EXDEV) {
        out.m_error = ErrnoText(failure);
        ::close(source);
        out.CloseFds();
        return out;
    }
    // Another file system: a copy, and the original goes only when the copy is whole.
    const QString name = CreateTemporaryIn(out.m_dirFd, FileNameOf(finalPath), &out.m_fd);
    if (name.isEmpty()) {
        out.m_error = ErrnoText(errno);
        ::close(source);
        out.CloseFds();
        return out;
    }
    out.m_tempPath = FolderOf(finalPath) + name;
    JournalPendingOutput(QFileInfo(out.m_tempPath).absoluteFilePath());
    int copyError = 0;
    const bool copied = CopyFdContent(source, out.m_fd, &copyError);
    ::close(source);
    if (!copied) {
        out.m_error = ErrnoText(copyError);
        out.Abandon();
        return out;
    }
    ::unlink(Encode(file).constData());
    return out;
}

PendingOutput::~PendingOutput() { Abandon(); }

// The moved-from object keeps no path or descriptor, so its destructor's Abandon does nothing to
// the file now owned here.
PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : m_finalPath(std::move(other.m_finalPath)), m_tempPath(std::exchange(other.m_tempPath, QString())),
      m_error(std::move(other.m_error)), m_dirFd(std::exchange(other.m_dirFd, -1)),
      m_fd(std::exchange(other.m_fd, -1)) {}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
    if (this != &other) {
        Abandon();
        m_finalPath = std::move(other.m_finalPath);
        m_tempPath = std::exchange(other.m_tempPath, QString());
        m_error = std::move(other.m_error);
        m_dirFd = std::exchange(other.m_dirFd, -1);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

QString PendingOutput::FdPath() const {
    return m_fd < 0 ? QString() : QStringLiteral("/dev/fd/%1").arg(m_fd);
}

QString PendingOutput::Commit() {
    if (m_tempPath.isEmpty())
        return {};
    // In a folder others can write, the temporary name may have been swapped for a link or a
    // file of theirs meanwhile (the data we wrote is safe behind our descriptor): such an
    // entry is never published under the final name.
    const QByteArray tempName = Encode(FileNameOf(m_tempPath));
    // Same device and inode as the open descriptor, checked on the entry itself without following
    // a link.
    const auto isOurs = [this](const QByteArray& name) {
        struct stat own {};
        struct stat entry {};
        return ::fstat(m_fd, &own) == 0 && ::fstatat(m_dirFd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
               own.st_dev == entry.st_dev && own.st_ino == entry.st_ino;
    };
    const QString replaced = QStringLiteral("its temporary file %1 was replaced by another").arg(m_tempPath);
    if (!isOurs(tempName)) {
        m_error = replaced;
        // Clearing the path before CloseFds keeps the replaced entry, which is not ours, from
        // being unlinked later by Abandon.
        m_tempPath.clear();
        CloseFds();
        return {};
    }
    const QString used = RenameToFreeName(m_dirFd, tempName, m_dirFd, m_finalPath, &m_error);
    // On a failed rename the temporary file and both descriptors stay, m_error holds the reason,
    // and Abandon or the destructor removes the file.
    if (used.isEmpty())
        return {};
    if (!isOurs(Encode(FileNameOf(used)))) {
        // Swapped between the check and the rename: what was moved is not ours; take it away.
        ::unlinkat(m_dirFd, Encode(FileNameOf(used)).constData(), 0);
        m_error = replaced;
        m_tempPath.clear();
        CloseFds();
        return {};
    }
    m_tempPath.clear();
    CloseFds();
    return used;
}

void PendingOutput::Abandon() {
    // Only when a temporary name is held; m_dirFd keeps the unlink in the folder it was created
    // in, even if the path's folders change meanwhile.
    if (!m_tempPath.isEmpty() && m_dirFd >= 0)
        ::unlinkat(m_dirFd, Encode(FileNameOf(m_tempPath)).constData(), 0);
    m_tempPath.clear();
    CloseFds();
}

void PendingOutput::CloseFds() {
    // Each descriptor is set to -1, so a second call, from the destructor after Commit for
    // instance, closes nothing twice.
    for (int* fd : {&m_fd, &m_dirFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const int fromDir = OpenFolder(FolderOf(from));
    // The second folder is opened only when the first opened; errno is saved across the closes so
    // the caller sees the rename's error.
    const int toDir = fromDir < 0 ? -1 : OpenFolder(FolderOf(to));
    bool ok = false;
    if (toDir >= 0)
        ok = RenameAtNoReplace(fromDir, Encode(FileNameOf(from)), toDir, Encode(FileNameOf(to)));
    const int error = errno;
    if (fromDir >= 0)
        ::close(fromDir);
    if (toDir >= 0)
        ::close(toDir);
    errno = error;
    return ok;
}

QString MoveIntoPlace(const QString& from, const QString& finalPath, QString* error) {
    QString reason;
    {
        struct stat st {};
        // A link is refused with ELOOP, so only a real file is ever moved; a missing file reports
        // lstat's errno.
        if (::lstat(Encode(from).constData(), &st) != 0 || S_ISLNK(st.st_mode)) {
            if (error)
                *error = ErrnoText(S_ISLNK(st.st_mode) ? ELOOP : errno);
            return {};
        }
        const int fromDir = OpenFolder(FolderOf(from));
        const int toDir = fromDir < 0 ? -1 : OpenFolder(FolderOf(finalPath));
        QString used;
        int failure = errno;
        if (toDir >= 0) {
            used = RenameToFreeName(fromDir, Encode(FileNameOf(from)), toDir, finalPath, &reason);
            failure = errno;
        }
        if (fromDir >= 0)
            ::close(fromDir);
        if (toDir >= 0)
            ::close(toDir);
        if (!used.isEmpty())
            return used;
        // Only EXDEV, a rename across file systems, leads to the copy; other failures return the
        // rename's reason, or the errno text when none was recorded.
        if (failure != EXDEV) {
            if (error)
                *error = reason.isEmpty() ? ErrnoText(failure) : reason;
            return {};
        }
    }
    // The copy is written under a temporary name in the final folder and committed like any
    // output, so a partial copy never shows under the final name.
    PendingOutput copy(finalPath);
    if (!copy.IsValid()) {
        if (error)
            *error = copy.Error();
        return {};
    }
    int copyError = 0;
    if (!CopyContent(from, copy.Fd(), &copyError)) {
        if (error)
            *error = ErrnoText(copyError);
        return {};
    }
    // The source is removed only after Commit has published the copy, so a failure anywhere before
    // leaves the original in place.
    const QString used = copy.Commit();
    if (used.isEmpty()) {
        if (error)
            *error = copy.Error();
        return {};
    }
    ::unlink(Encode(from).constData());
    return used;
}
