/*
 * Opens files and folders through the desktop. OpenOnDesktop finds the xdg-open launcher on PATH
 * and runs it on a detached thread, so the caller never waits. Only a failure comes back, as a
 * message passed to the given callback on the application object's thread. ShowFileInFolder asks
 * the file manager over the session D-Bus to show the item. When no bus is connected, or the call
 * fails, it opens the containing folder through the launcher instead.
 */
#include "ui/skin/FileManager.h"

#include "platform/ChildProcess.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <thread>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>

namespace {

// How long the D-Bus ShowItems call may take before it counts as failed.
constexpr int kShowItemsTimeoutMs = 5000;
// The desktop's opener of files and folders.
constexpr char kLauncher[] = "xdg-open";

// This fallback opens the folder itself; the file is not picked out in it.
void OpenFolderOf(const QString& path, const DesktopFailure& onFailure) {
    const QString folder = QFileInfo(path).absolutePath();
    WriteLog(L"ShowFileInFolder - open folder %s", folder);
    OpenOnDesktop(folder, QStringLiteral("the folder"), onFailure);
}

QString FailureText(const QString& what, const QString& path, const QString& reason) {
    return QStringLiteral("The desktop could not open %1:\n\n%2\n\n%3").arg(what, path, reason);
}

} // namespace

bool OpenOnDesktop(const QString& path, const QString& what, const DesktopFailure& onFailure) {
    const QString target = QFileInfo(path).absoluteFilePath();
    WriteLog(L"OpenOnDesktop: %s", target);
    const QString launcher = QStandardPaths::findExecutable(QString::fromLatin1(kLauncher));
    // With no launcher found, the failure is reported at once on the calling thread, and nothing
    // is started.
    if (launcher.isEmpty()) {
        WriteLog(L"OpenOnDesktop: no %s on PATH", QString::fromLatin1(kLauncher));
        if (onFailure)
            onFailure(FailureText(what, target,
                                  QStringLiteral("No desktop launcher (%1) is installed.").arg(QLatin1String(kLauncher))));
        return false;
    }
    // The launcher may run the program it starts in the foreground, so it is waited for on
    // a thread of its own; only its failure comes back, on the window thread.
    std::thread([launcher, target, what, onFailure] {
        // Runs on the detached thread with its own copies of everything captured by value, so it
        // does not depend on the caller's objects after return.
        platform::ChildLaunch launch;
        launch.argv = {QFile::encodeName(launcher).toStdString(), QFile::encodeName(target).toStdString()};
        const platform::ChildResult result = platform::RunChild(launch, [](std::string_view) {});
        if (result.Succeeded())
            return;
        // An exit that did not succeed gets one message; any other end, such as a failed start,
        // gets the other.
        const QString reason =
            result.end == platform::ChildResult::End::Exited
                ? QStringLiteral("The desktop launcher (%1) ended with status %2: no program may be set up to "
                                 "open it.")
                      .arg(QLatin1String(kLauncher))
                      .arg(result.exitCode)
                : QStringLiteral("The desktop launcher (%1) could not be run.").arg(QLatin1String(kLauncher));
        WriteLog(L"OpenOnDesktop: %s failed for %s", QString::fromLatin1(kLauncher), target);
        // Without a callback or an application object, the failure is only logged.
        if (!onFailure || !QCoreApplication::instance())
            return;
        // Queued to the application object, the callback runs later on that object's thread rather
        // than on this one.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onFailure, text = FailureText(what, target, reason)] { onFailure(text); },
            Qt::QueuedConnection);
    }).detach();
    // True means the launcher was found and handed to its thread, not that the item opened.
    return true;
}

bool OpenWithDefaultProgram(const QString& path, const DesktopFailure& onFailure) {
    WriteLog(L"OpenWithDefaultProgram: %s", path);
    return OpenOnDesktop(path, QStringLiteral("the file"), onFailure);
}

void ShowFileInFolder(const QString& path, const DesktopFailure& onFailure) {
    ShowFileInFolder(path, QDBusConnection::sessionBus(), onFailure);
}

void ShowFileInFolder(const QString& path, const QDBusConnection& bus, const DesktopFailure& onFailure) {
    WriteLog(L"ShowFileInFolder: %s", path);
    // With no bus connected, the containing folder is opened straight away.
    if (!bus.isConnected())
        return OpenFolderOf(path, onFailure);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the file as a one-item URI list, plus a second string argument passed empty.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs));
    // The handler runs when the reply arrives or the call times out, and it deletes the watcher it
    // was given.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, onFailure](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            WriteLog(L"ShowFileInFolder - ShowItems failed: %s", reply.error().message());
            // A failed call falls back to opening the folder, which may in turn report its own
            // failure through the same callback.
            OpenFolderOf(path, onFailure);
        }
        w->deleteLater();
    });
}
