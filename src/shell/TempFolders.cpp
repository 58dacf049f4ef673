/*
 * Picks where temporary files and work folders go, and clears a job's leftovers from a work
 * folder. CleanTempFiles deletes the listed files, empties the DVD sub-folders through
 * EmptyDirNoFollow, then deletes loose files that IsLeftoverOfJob accepts by name.
 * TemporaryFolderChoices yields the ordered candidate parents. TemporaryFolder, MakeTempWorkFolder
 * and, through it, WorkFolder and MakeTempFileName try those parents in turn. The filesystem calls
 * take error codes instead of throwing, and symlink_status is used so a link is judged as a link.
 */
#include "shell/TempFolders.h"

#include "shell/Log.h"
#include "shell/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Goes through the local 8-bit file-name encoding, so a name that is not valid UTF-8 comes back
// unchanged through FromPath.
fs::path ToPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString FromPath(const fs::path& path) {
    return QFile::decodeName(path.native().c_str());
}

// The entries of a folder, listed before any of them is touched. False when it cannot be read.
bool ListEntries(const fs::path& dir, std::vector<fs::directory_entry>& entries) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        entries.push_back(*it);
        if (ec)
            break;
    }
    // False when listing stopped on an error; entries gathered before it stay in the vector, and
    // CleanTempFiles works through those anyway.
    return !ec;
}

bool IsLeftoverOfJob(const QString& name) {
    // The extension runs from the last dot and is compared case-insensitively. "mpexout_1.VOB" and
    // "clip.MPG" match, "movie.vob" does not, and any name containing "vizavivura" matches
    // whatever its extension. A name without a dot has an empty extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    if (extension.compare(QLatin1String(".vob"), Qt::CaseInsensitive) == 0 &&
        name.contains(QLatin1String("mpexout_")))
        return true;
    if (name.contains(QLatin1String("vizavivura")))
        return true;
    return extension.compare(QLatin1String(".mpg"), Qt::CaseInsensitive) == 0;
}

} // namespace

void CleanTempFiles(const QStringList& filesToDelete, const QString& workFolder) {
    WriteLog(L"CTrovikVideoConverter1Dlg::CleanTempFiles");
    for (const QString& file : filesToDelete) {
        std::error_code ec;
        // Empty entries are skipped, and folders are never removed here; a link is not a directory
        // under symlink_status, so it is removed itself.
        if (!file.isEmpty() && !fs::is_directory(fs::symlink_status(ToPath(file), ec)))
            fs::remove(ToPath(file), ec); // a link goes as a link
    }
    std::error_code ec;
    // Stops when the work folder is empty, missing, or a link, since a link's own status is not a
    // directory.
    if (workFolder.isEmpty() || !fs::is_directory(fs::symlink_status(ToPath(workFolder), ec)))
        return;

    // mkdir never goes through a link of that name; the emptying below refuses one.
    const fs::path work = ToPath(workFolder);
    // An existing DVD or AUDIO_TS only sets ec, which is ignored.
    fs::create_directory(work / "DVD", ec);
    fs::create_directory(work / "DVD" / "AUDIO_TS", ec);
    EmptyDirNoFollow(workFolder, QStringLiteral("DVD/AUDIO_TS"));
    EmptyDirNoFollow(workFolder, QStringLiteral("DVD/VIDEO_TS"));

    std::vector<fs::directory_entry> entries;
    ListEntries(work, entries);
    for (const auto& entry : entries) {
        // Sub-folders, DVD among them, stay; a link to a folder is not a directory here, so it
        // goes through the name test.
        if (fs::is_directory(entry.symlink_status(ec)))
            continue;
        // Only the entry's own name counts: the folder's path may hold any text.
        if (!IsLeftoverOfJob(FromPath(entry.path().filename())))
            continue;
        WriteLog(L"Delete File: %s", FromPath(entry.path()));
        fs::remove(entry.path(), ec);
    }
}

bool EmptyDir(const QString& folder) {
    WriteLog(L"CTrovikVideoConverter1Dlg::EmptyDir");
    return EmptyDirNoFollow(folder);
}

void RemoveFolder(const QString& folder) {
    WriteLog(L"CTrovikVideoConverter1Dlg::RemoveFolder");
    if (folder.isEmpty())
        return;
    const fs::path dir = ToPath(folder);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec)))
        return;
    // Never the root of a file system, whatever the caller computed.
    if (fs::weakly_canonical(dir, ec) == dir.root_path() || dir.relative_path().empty()) {
        WriteLog(L"RemoveFolder: refusing to remove %s", folder);
        return;
    }
    RemoveTreeNoFollow(folder);
}

QStringList TemporaryFolderChoices() {
    // QDir::tempPath() is empty when TMPDIR names nothing that exists.
    QString named = QDir::tempPath();
    if (named.isEmpty())
        named = qEnvironmentVariable("TMPDIR");
    QStringList choices;
    // Duplicates are dropped: with TMPDIR unset tempPath is "/tmp", so the list is "/tmp" and then
    // the home folder.
    for (const QString& folder : {named, QStringLiteral("/tmp"), QDir::homePath()})
        if (!folder.isEmpty() && !choices.contains(folder))
            choices << folder;
    return choices;
}

QString TemporaryFolder() {
    const QStringList choices = TemporaryFolderChoices();
    for (const QString& folder : choices) {
        // Creating entries needs both write and search permission on the folder.
        if (QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0) {
            if (folder != choices.first())
                WriteLog(L"The temporary folder \"%s\" cannot be used; %s is used instead",
                         choices.first(), folder);
            return folder;
        }
    }
    // Reached only when no choice qualifies; the home folder is returned without being checked.
    return QDir::homePath();
}

QString MakeTempWorkFolder(const QString& purpose, QStringList* tried) {
    const QStringList parents = TemporaryFolderChoices();
    for (const QString& parent : parents) {
        const QString folder = MakePrivateWorkFolder(parent, purpose);
        if (!folder.isEmpty()) {
            if (parent != parents.first())
                WriteLog(L"Work folder made in %s instead of %s", parent, parents.first());
            return folder;
        }
        WriteLog(L"Cannot create a work folder in %s", parent);
    }
    // `tried` is only filled when every parent failed.
    if (tried)
        *tried = parents;
    return {};
}

WorkFolder::WorkFolder(const QString& purpose, const QString& parent) {
    // Starts as the given parent, so the message names it; MakeTempWorkFolder replaces it with
    // every choice tried.
    QStringList tried{parent};
    m_path = parent.isEmpty() ? MakeTempWorkFolder(purpose, &tried) : MakePrivateWorkFolder(parent, purpose);
    if (m_path.isEmpty()) {
        for (QString& folder : tried)
            folder = QDir::toNativeSeparators(folder);
        m_error = QStringLiteral("Cannot create a work folder in %1").arg(tried.join(QStringLiteral(", ")));
        WriteLog(L"%s", m_error);
    }
}

WorkFolder::~WorkFolder() {
    // An object whose folder could not be made removes nothing.
    if (!m_path.isEmpty())
        RemoveTreeNoFollow(m_path);
}

QString MakeTempFileName(const QString& in) {
    static const char kDigits[] = "0123456789ABCDEF";
    QString folder = in.isEmpty() ? TemporaryFolder() : in;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Draws new random names until nothing, not even a dangling link, has that path.
    for (;;) {
        QString name = QStringLiteral("__00000000__");
        // Only positions 2 to 9 are replaced, keeping the underscores, as in "__3FA09B1C__".
        for (int i = 2; i < 10; ++i)
            name[i] = QLatin1Char(kDigits[QRandomGenerator::global()->bounded(16)]);
        const QString path = folder + name;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(ToPath(path), ec))) {
            WriteLog(L"MakeTempFileName: %s", path);
            return path;
        }
    }
}
