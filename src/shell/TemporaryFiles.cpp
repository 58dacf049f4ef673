/*
 * Keeps one process-wide register of temporary files and work folders, which is emptied by
 * DeleteTempFiles or at normal exit. AddTempFile and MakeWorkFolder append to it under g_lock
 * after EnsureRemovedAtExit has installed the exit handler once. Both removal paths swap the whole
 * register out under the lock and delete outside it. Each entry is therefore handled by whichever
 * removal comes first, and entries added later start a fresh list.
 */
#include "shell/TemporaryFiles.h"

#include "shell/Log.h"
#include "shell/PrivateFolders.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <mutex>

namespace {
// Guards every read and change of the register.
std::mutex g_lock;

struct Registered {
    QStringList files;
    QStringList folders;
};

// A function-local static, built on first call.
Registered& Register() {
    static Registered registered;
    return registered;
}

// At the normal end of the program nothing registered may stay behind. Runs before the
// register itself is destroyed (it was registered after the register was made); no logging,
// the log may be gone by then.
void RemoveAtExit() {
    // Swapping leaves the register empty, so a later call finds nothing.
    Registered left;
    {
        std::lock_guard guard(g_lock);
        std::swap(left, Register());
    }
    for (const QString& path : left.files) {
        const QFileInfo info(path);
        // A folder found at a file's path is left alone.
        if (info.isFile() || info.isSymLink())
            QFile::remove(path);
    }
    for (const QString& folder : left.folders)
        RemoveTreeNoFollow(folder);
}

void EnsureRemovedAtExit() {
    static std::once_flag once;
    // Only the first caller installs the handler; calling Register() first makes the static exist
    // before the handler is registered.
    std::call_once(once, [] {
        Register();
        std::atexit(RemoveAtExit);
    });
}
} // namespace

void CTemporaryFiles::AddTempFile(const QString& path) {
    WriteLog(L"CTemporaryFiles::AddTempFile %s", path);
    EnsureRemovedAtExit();
    std::lock_guard guard(g_lock);
    Register().files.append(path);
}

void CTemporaryFiles::DeleteTempFiles() {
    WriteLog(L"CTemporaryFiles::DeleteTempFiles");
    Registered registered;
    {
        std::lock_guard guard(g_lock);
        std::swap(registered, Register());
    }
    for (const QString& path : registered.files) {
        const QFileInfo info(path);
        // Missing paths and folders are passed over silently; only a failed delete is logged.
        if (info.exists() && !info.isDir()) {
            WriteLog(L"Delete File: %s", path);
            if (!QFile::remove(path))
                WriteLog(L"Could not delete %s", path);
        }
    }
    for (const QString& folder : registered.folders) {
        WriteLog(L"Delete Folder: %s", folder);
        // A failure is logged only when the folder is still there afterwards.
        if (!RemoveTreeNoFollow(folder) && QFileInfo(folder).isDir())
            WriteLog(L"Could not delete %s", folder);
    }
}

QStringList CTemporaryFiles::Files() {
    std::lock_guard guard(g_lock);
    // Returns a copy taken under the lock.
    return Register().files;
}

QString CTemporaryFiles::MakeWorkFolder(const QString& parent, const QString& purpose, QString* error) {
    QStringList tried{parent};
    const QString folder = parent.isEmpty() ? MakeTempWorkFolder(purpose, &tried) : MakePrivateWorkFolder(parent, purpose);
    if (folder.isEmpty()) {
        for (QString& t : tried)
            t = QDir::toNativeSeparators(t);
        const QString text = QStringLiteral("Cannot create a work folder in %1").arg(tried.join(QStringLiteral(", ")));
        WriteLog(L"%s", text);
        if (error)
            *error = text;
        // Empty here, as `folder` is empty; nothing is registered.
        return folder;
    }
    WriteLog(L"Work folder: %s", folder);
    EnsureRemovedAtExit();
    std::lock_guard guard(g_lock);
    Register().folders.append(folder);
    return folder;
}

