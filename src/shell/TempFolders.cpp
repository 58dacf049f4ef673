#include "shell/TempFolders.h"

#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    return !ec;
}

// A real folder, not a link to one.
bool IsRealFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return fs::is_directory(entry.symlink_status(ec));
}

bool EmptyDirAt(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    if (!ListEntries(dir, entries))
        return false;
    bool all = true;
    for (const auto& entry : entries) {
        if (IsRealFolder(entry)) {
            EmptyDirAt(entry.path());
            continue;
        }
        std::error_code ec;
        if (!fs::remove(entry.path(), ec) || ec)
            all = false;
    }
    return all;
}

void RemoveTree(const fs::path& dir) {
    std::error_code ec;
    // A read-only folder would keep its entries: open it up first.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    std::vector<fs::directory_entry> entries;
    ListEntries(dir, entries);
    for (const auto& entry : entries) {
        if (IsRealFolder(entry))
            RemoveTree(entry.path());
        else
            fs::remove(entry.path(), ec);
    }
    fs::remove(dir, ec);
}

bool IsLeftoverOfJob(const QString& name) {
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
        if (!file.isEmpty() && !QFileInfo(file).isDir())
            QFile::remove(file);
    }
    if (workFolder.isEmpty() || !QFileInfo(workFolder).isDir())
        return;

    const QDir work(workFolder);
    const QString dvd = work.filePath(QStringLiteral("DVD"));
    QDir().mkdir(dvd);
    const QString audio = dvd + QStringLiteral("/AUDIO_TS");
    EmptyDir(audio);
    QDir().mkdir(audio);
    EmptyDir(dvd + QStringLiteral("/VIDEO_TS"));

    std::vector<fs::directory_entry> entries;
    ListEntries(ToPath(workFolder), entries);
    for (const auto& entry : entries) {
        std::error_code ec;
        if (entry.is_directory(ec))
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
    if (folder.isEmpty())
        return false;
    return EmptyDirAt(ToPath(folder));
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
    RemoveTree(dir);
}

QString MakeTempFileName() {
    static const char kDigits[] = "0123456789ABCDEF";
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (;;) {
        QString name = QStringLiteral("__00000000__");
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
