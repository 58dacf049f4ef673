#include "ui/skin/FileManager.h"

#include "shell/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int kShowItemsTimeoutMs = 5000;

void OpenFolderOf(const QString& path, const DesktopFailure& onFailure) {
    const QString folder = QFileInfo(path).absolutePath();
    WriteLog(L"ShowFileInFolder - open folder %s", folder);
    OpenOnDesktop(folder, QStringLiteral("the folder"), onFailure);
}

QString FailureText(const QString& what, const QString& path, const QString& reason) {
    return QStringLiteral("The desktop could not open %1:\n\n%2\n\n%3").arg(what, path, reason);
}

} // namespace

void OpenOnDesktop(const QString& path, const QString& what, const DesktopFailure& onFailure) {
    const QString target = QFileInfo(path).absoluteFilePath();
    WriteLog(L"OpenOnDesktop: %s", target);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(target)))
        return;
    WriteLog(L"OpenOnDesktop: the desktop could not open %s", target);
    if (onFailure)
        onFailure(FailureText(what, target,
                              QStringLiteral("No desktop launcher (such as xdg-open) is installed or working.")));
}

bool OpenWithDefaultProgram(const QString& path, const DesktopFailure& onFailure) {
    WriteLog(L"OpenWithDefaultProgram: %s", path);
    bool opened = true;
    OpenOnDesktop(path, QStringLiteral("the file"), [&](const QString& message) {
        opened = false;
        if (onFailure)
            onFailure(message);
    });
    return opened;
}

void ShowFileInFolder(const QString& path, const DesktopFailure& onFailure) {
    ShowFileInFolder(path, QDBusConnection::sessionBus(), onFailure);
}

void ShowFileInFolder(const QString& path, const QDBusConnection& bus, const DesktopFailure& onFailure) {
    WriteLog(L"ShowFileInFolder: %s", path);
    if (!bus.isConnected())
        return OpenFolderOf(path, onFailure);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, onFailure](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            WriteLog(L"ShowFileInFolder - ShowItems failed: %s", reply.error().message());
            OpenFolderOf(path, onFailure);
        }
        w->deleteLater();
    });
}
