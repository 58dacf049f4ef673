/*
 * Derives first-run defaults from the platform: an output folder from standard user locations and
 * a disc TV standard from the locale's territory.
 */
#include "formats/SettingsDefaults.h"

#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultOutputFolder(bool create) {
    for (auto location : {QStandardPaths::MoviesLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Without create, the videos folder counts even when it does not exist yet; the documents
        // folder only if it does.
        if (!folder.isEmpty() && (create ? QDir().mkpath(folder) : QFileInfo(folder).isDir() || location == QStandardPaths::MoviesLocation))
            return QDir::cleanPath(folder);
        WriteLog(L"DefaultOutputFolder: no usable folder \"%s\"", folder);
    }
    return QDir::homePath();
}

int DiscTypeForTerritory(QLocale::Territory territory) {
    return territory == QLocale::UnitedStates || territory == QLocale::Canada ? 0 : 1;
}

int DefaultDiscType() {
    return DiscTypeForTerritory(QLocale::system().territory());
}
