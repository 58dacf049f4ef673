/*
 * Resolves the encoder's executable on each call from a locked override, the environment, the
 * program folder and PATH, in that order.
 */
#include "engine/EncoderLocation.h"

#include "shell/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>

namespace {
// Guards g_override only; the environment and file checks run outside the lock.
std::mutex g_lock;
QString g_override;

bool IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

void SetEncoderPath(const QString& path) {
    WriteLog(L"SetEncoderPath %s", path);
    std::lock_guard guard(g_lock);
    g_override = path;
}

QString GetProgramFolder() {
    // Without a QCoreApplication, the folder comes from the /proc/self/exe link; if that link
    // cannot be read, the result is empty.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QString();
    return QString::fromStdString(exe.parent_path().string());
}

QString GetEncoderPath() {
    {
        std::lock_guard guard(g_lock);
        if (!g_override.isEmpty())
            return g_override;
    }
    // Taken as given, unlike the folder candidate, which must be an executable file.
    const QString fromEnvironment = qEnvironmentVariable("TROVIK_FFMPEG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString beside = GetProgramFolder() + QStringLiteral("/ffmpeg");
    if (IsExecutableFile(beside))
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!onPath.isEmpty())
        return onPath;
    // Reached only when neither candidate was found as an executable, so the start fails later.
    return beside;
}
