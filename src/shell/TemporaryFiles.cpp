#include "shell/TemporaryFiles.h"

#include "shell/Log.h"

#include <QFileInfo>
#include <QFile>

#include <mutex>

namespace {
std::mutex g_lock;
QStringList& Register() {
    static QStringList files;
    return files;
}
} // namespace

void CTemporaryFiles::AddTempFile(const QString& path) {
    WriteLog(L"CTemporaryFiles::AddTempFile %s", path);
    std::lock_guard guard(g_lock);
    Register().append(path);
}

void CTemporaryFiles::DeleteTempFiles() {
    WriteLog(L"CTemporaryFiles::DeleteTempFiles");
    QStringList files;
    {
        std::lock_guard guard(g_lock);
        files.swap(Register());
    }
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir()) {
            WriteLog(L"Delete File: %s", path);
            if (!QFile::remove(path))
                WriteLog(L"Could not delete %s", path);
        }
    }
}

QStringList CTemporaryFiles::Files() {
    std::lock_guard guard(g_lock);
    return Register();
}
