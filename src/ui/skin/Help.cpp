/*
 * Finds the shipped HTML help page and hands it to the desktop's launcher: PrepareHelp checks two
 * fixed places in order, and OpenHelp opens the first page found.
 */
#include "ui/skin/Help.h"

#include "shell/Log.h"
#include "ui/skin/FileManager.h"

#include <QCoreApplication>
#include <QFileInfo>

QString PrepareHelp() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/help/index.html"),
                                     dir + QStringLiteral("/../share/trovik-dvd-creator/help/index.html")}) {
        const QFileInfo info(candidate);
        if (info.isFile()) {
            WriteLog(L"PrepareHelp: %s", info.canonicalFilePath());
            // The canonical path resolves the ".." of the installed location before it is logged
            // and opened.
            return info.canonicalFilePath();
        }
    }
    WriteLog(L"PrepareHelp: no help page beside %s", dir);
    return {};
}

bool OpenHelp() {
    const QString page = PrepareHelp();
    if (page.isEmpty())
        return false;
    // With an empty callback, a later launcher failure shows nothing; false comes back here when
    // no page was found or there is no launcher.
    return OpenOnDesktop(page, QStringLiteral("the help page"), {});
}
