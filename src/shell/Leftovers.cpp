/*
 * Removes the work folders and temporary outputs of runs whose process has ended. SweepLeftovers
 * deduplicates the folders, SweepFolder filters each one's entries by name, owner and process
 * state through one directory descriptor, and DefaultLeftoverFolders names the usual places.
 */
#include "shell/Leftovers.h"

#include "platform/Volumes.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/PrivateFolders.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int SweepFolder(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder);
    const int dirFd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    int removed = 0;
    std::vector<std::string> names;
    ListNames(dirFd, names);
    for (const std::string& raw : names) {
        const QString name = QFile::decodeName(raw.c_str());
        pid_t pid = 0;
        // The work-folder name is tried first and the pending-output name only when it fails; pid
        // comes from whichever matched.
        const bool work = ParseWorkFolderName(name, nullptr, &pid);
        if (!work && !ParsePendingOutputName(name, &pid))
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link be judged, and later removed, as the link itself;
        // entries owned by another user are skipped.
        if (::fstatat(dirFd, raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
            continue;
        if (!ProcessIsGone(pid, qint64(st.st_mtime)))
            continue;
        QString path = folder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name;
        bool ok;
        // A directory is removed only under a work-folder name; a pending output is removed as a
        // file or link.
        if (S_ISDIR(st.st_mode))
            ok = work && RemoveTreeNoFollow(path);
        else
            ok = ::unlinkat(dirFd, raw.c_str(), 0) == 0;
        if (ok) {
            WriteLog(L"Removed the leftover of an ended run: %s", path);
            ++removed;
        } else {
            WriteLog(L"Could not remove the leftover of an ended run: %s", path);
        }
    }
    ::close(dirFd);
    return removed;
}

} // namespace

int SweepLeftovers(const QStringList& folders) {
    int removed = 0;
    QStringList seen;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        // Canonical paths make two spellings of one folder be swept once; a missing folder gives
        // an empty path and is skipped.
        const QString canonical = QDir(folder).canonicalPath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen << canonical;
        removed += SweepFolder(canonical);
    }
    return removed;
}

QStringList DefaultLeftoverFolders() {
    QStringList folders{TemporaryFolder(), QDir::homePath(),
                        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)};
    for (const VolumeInfo& v : ListLocalVolumes())
        folders << v.root;
    return folders;
}
