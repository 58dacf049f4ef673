/*
 * Decides, before any Extract work starts, whether it can go ahead and where its output goes. The
 * functions check free space and the output folder, pick the source and the title, and build the
 * output file name. Each check signals success with an empty string or an empty message, and
 * refusal with a user message plus log text, so callers test for emptiness.
 */
#include "dvdtools/ExtractPlanning.h"

#include "disc/VolumeLabel.h"
#include "engine/ConvertFileTask.h"
#include "formats/FormatTables.h"
#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace dvdtools {

QString ExtractSpaceMessage(const VolumeSpace& volume) {
    // A negative figure means the free space is unknown, and that is not refused. The division
    // floors, so 11.9 GiB counts as 11 and is refused.
    if (volume.available < 0 || volume.available / (1024LL * 1024 * 1024) >= kExtractFreeGiB)
        return {};
    return QStringLiteral("Not enough space! Please free 12 GB on your %1 drive and then restart the conversion.")
        .arg(volume.root);
}

QString ExtractExtension(int format) {
    static const char* const kExtensions[] = {".avi", ".mpg", ".wmv", ".rm"}; // kFormatAVI .. kFormatRM
    // A format outside the range falls back to ".avi".
    return QLatin1String(kExtensions[format >= kFormatAVI && format <= kFormatRM ? format : kFormatAVI]);
}

QString ExtractFileStem(const QString& label) { return disc::CleanLabel(label, disc::kLabelFileNameBytes); }

QString ExtractOutputPath(const QString& folder, const QString& label, int format) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString stem = base + ExtractFileStem(label);
    QString name = stem;
    // QFileInfo::exists follows symlinks, so a dangling link is caught by isSymLink instead. With
    // an entry MY_MOVIE present, the loop tries MY_MOVIE(1), then MY_MOVIE(2), testing the bare
    // stem without the extension.
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = QStringLiteral("%1(%2)").arg(stem).arg(n);
    return MakeUniqueOutputPath(name + ExtractExtension(format));
}

TitleChoiceResult ChooseExtractTitle(const std::vector<TitleChoice>& titles, int mainTitle, int wanted) {
    TitleChoiceResult result;
    if (titles.empty()) {
        result.message = NoVideoMessage();
        result.logText = QStringLiteral("No title with video files");
        return result;
    }
    // A wanted value of 0 or below selects the main title.
    const int chosen = wanted > 0 ? wanted : mainTitle;
    for (const TitleChoice& t : titles) {
        if (t.title == chosen) {
            result.title = t.title;
            result.titleSet = t.titleSet;
            result.seconds = t.seconds;
            return result;
        }
    }
    // Example: titles 1 and 3 with wanted 2 give "its titles are 1, 3". result.title stays 0 to
    // mark the refusal.
    QStringList offered;
    for (const TitleChoice& t : titles)
        offered << QString::number(t.title);
    result.message = QStringLiteral("This DVD has no title %1 to extract; its titles are %2.")
                         .arg(chosen)
                         .arg(offered.join(QStringLiteral(", ")));
    result.logText = QStringLiteral("No title %1 with video files").arg(chosen);
    return result;
}

QString NoVideoMessage() {
    return QStringLiteral("There is no video to extract on this DVD: none of its titles has video files.");
}

QString OutputFolderProblem(const QString& folder) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    // mkpath also succeeds when the path already exists, so an existing plain file still has to be
    // caught by the isDir check below.
    if (!QDir().mkpath(absolute))
        return QStringLiteral("The output folder %1 cannot be created.").arg(absolute);
    const QFileInfo info(absolute);
    if (!info.isDir())
        return QStringLiteral("The output folder %1 is not a folder.").arg(absolute);
    // Creating a file in a directory needs both write and search permission on it.
    if (::access(QFile::encodeName(absolute).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("The output folder %1 cannot be written: %2").arg(absolute, GetSystemErrorText(errno));
    return {};
}

ExtractSourceChoice ChooseExtractSource(const DriveList& extractList, const std::function<DvdDriveLookup()>& lookup) {
    ExtractSourceChoice choice;
    const QString corrupted = QStringLiteral("DVD is corrupted or not inserted.");
    // A selected entry decides alone. When it is not a usable DVD-Video entry, the choice is
    // refused without asking lookup.
    if (const DriveEntry* entry = extractList.Selected()) {
        if (entry->dvdVideo && !entry->drive.isEmpty()) {
            choice.source = entry->drive;
        } else {
            choice.message = corrupted;
            choice.logText = QStringLiteral("No DVD or files on DVD are not in DVD format");
        }
        return choice;
    }
    // With no lookup given, a default-constructed DvdDriveLookup is examined in its place.
    const DvdDriveLookup found = lookup ? lookup() : DvdDriveLookup();
    switch (found.result) {
    case DvdDriveLookup::Found: choice.source = found.device; break;
    case DvdDriveLookup::NoDvdVideo:
        choice.message = corrupted;
        choice.logText = QStringLiteral("No DVD or files on DVD are not in DVD format");
        break;
    case DvdDriveLookup::NoDrive:
        choice.message = QStringLiteral("There is no DVD drive on your computer.");
        choice.logText = QStringLiteral("No DVD Drive");
        break;
    }
    return choice;
}

} // namespace dvdtools
