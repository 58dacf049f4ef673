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

void OpenFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    WriteLog(L"ShowFileInFolder - open folder %s", folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

bool OpenWithDefaultProgram(const QString& path) {
    WriteLog(L"OpenWithDefaultProgram: %s", path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void ShowFileInFolder(const QString& path) {
    ShowFileInFolder(path, QDBusConnection::sessionBus());
}

void ShowFileInFolder(const QString& path, const QDBusConnection& bus) {
    WriteLog(L"ShowFileInFolder: %s", path);
    if (!bus.isConnected())
        return OpenFolderOf(path);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            WriteLog(L"ShowFileInFolder - ShowItems failed: %s", reply.error().message());
            OpenFolderOf(path);
        }
        w->deleteLater();
    });
}
