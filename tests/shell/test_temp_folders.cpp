/*
 * Tests for the temporary-file helpers: CleanTempFiles, EmptyDir, RemoveFolder, MakeTempFileName
 * and the TMPDIR fallback. Each test builds a small tree with Touch and MakeReadOnly, calls one
 * helper, then compares Tree's sorted listing with the names expected to survive. The tests show
 * that leftovers are picked by entry name, that a symbolic link is removed without being followed,
 * and that read-only files and folders do not stop a removal.
 */
#include "shell/TempFolders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace {

void Touch(const QString& path) {
    // The parent folders are made first, so a nested name like "DVD/VIDEO_TS/sub/x.IFO" needs only
    // one call. A failed ASSERT returns from Touch only; the calling test goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Every write bit is dropped. Folders keep their execute bits so their entries can still be
// reached. A folder without write permission still blocks unlinking what is inside it, and that is
// the case the removal tests need.
void MakeReadOnly(const QString& path) {
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                              (QFileInfo(path).isDir() ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                                       : QFile::Permissions()));
}

// Everything below `root`, relative, sorted; folders end with '/'.
QStringList Tree(const QString& root) {
    QStringList entries;
    // Hidden and System are listed too, so dot-files and special entries cannot slip past a
    // comparison. Without FollowSymlinks, a linked folder is listed but never descended into.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a trailing '/', so a folder named "clips.mpg/" is told apart from a file of
        // that name.
        entries << QDir(root).relativeFilePath(path) +
                       (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // Sorting makes the comparison independent of the order the iterator walks in.
    entries.sort();
    return entries;
}

} // namespace

TEST(TempFolders, CleanTempFilesRemovesTheJobsLeftovers) {
    const QString outside = testenv::ScratchDir(QStringLiteral("outputs"));
    // A work folder whose own path holds the marker names: only the entries' names count.
    const QString work = testenv::ScratchDir(QStringLiteral("vizavivura-mpexout_")) + QStringLiteral("/work");
    // Survivors in the check below: movie.vob, movie.avi, mpexout_list.txt and the clips.mpg
    // folder with its content. Removed: every top-level .mpg, hidden or uppercase, the mpexout_
    // .VOB/.vob files and the vizavivura files. So neither the .vob extension nor the mpexout_
    // prefix alone is enough.
    for (const char* name :
         {"mpexout_1.VOB", "mpexout_2.vob", "vizavivura.bmp", "vizavivura.ini", "vizavivura.mpg", "a.mpg",
          "B.MPG", "movie.vob", "movie.avi", "mpexout_list.txt", ".hidden.mpg", "DVD/VIDEO_TS/VTS_01_1.VOB",
          "DVD/VIDEO_TS/sub/x.IFO", "DVD/AUDIO_TS/old.bin", "clips.mpg/inside.mpg"})
        Touch(work + QLatin1Char('/') + QString::fromLatin1(name));
    Touch(outside + QStringLiteral("/converted_new.mpg"));
    Touch(outside + QStringLiteral("/keep.avi"));

    // The listed output is removed and the already-missing one is passed over without failing.
    // keep.avi shows that unlisted files beside it stay.
    CleanTempFiles(
        {outside + QStringLiteral("/converted_new.mpg"), outside + QStringLiteral("/gone-already.mpg")},
        work);

    // The DVD tree loses its files, including the nested sub/x.IFO and AUDIO_TS/old.bin, but keeps
    // every folder.
    EXPECT_EQ((QStringList{"DVD/", "DVD/AUDIO_TS/", "DVD/VIDEO_TS/", "DVD/VIDEO_TS/sub/", "clips.mpg/",
                           "clips.mpg/inside.mpg", "movie.avi", "movie.vob", "mpexout_list.txt"}),
              Tree(work));
    EXPECT_EQ(QStringList{"keep.avi"}, Tree(outside));

    // A fresh work folder gets DVD/AUDIO_TS; VIDEO_TS is left to the authoring.
    const QString fresh = testenv::ScratchDir(QStringLiteral("fresh"));
    // With no outputs and an empty work folder, the only effect is the creation of DVD/AUDIO_TS.
    CleanTempFiles({}, fresh);
    EXPECT_EQ((QStringList{"DVD/", "DVD/AUDIO_TS/"}), Tree(fresh));
}

TEST(TempFolders, CleanTempFilesWithoutWorkFolderTouchesNothingElse) {
    const QString cwd = testenv::ScratchDir(QStringLiteral("cwd"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    Touch(cwd + QStringLiteral("/x.mpg"));
    // An empty work path must not be taken as the working folder, or x.mpg would be deleted.
    CleanTempFiles({}, QString());
    CleanTempFiles({}, cwd + QStringLiteral("/missing"));
    QDir::setCurrent(previous);
    EXPECT_EQ(QStringList{"x.mpg"}, Tree(cwd));
}

TEST(TempFolders, EmptyDirDeletesFilesAndKeepsFolders) {
    const QString root = testenv::ScratchDir(QStringLiteral("empty"));
    const QString outside = testenv::ScratchDir(QStringLiteral("linked"));
    Touch(outside + QStringLiteral("/precious.txt"));
    Touch(root + QStringLiteral("/a.txt"));
    Touch(root + QStringLiteral("/ro.txt"));
    MakeReadOnly(root + QStringLiteral("/ro.txt"));
    Touch(root + QStringLiteral("/sub/b.txt"));
    Touch(root + QStringLiteral("/sub/deeper/c.txt"));
    QDir().mkpath(root + QStringLiteral("/empty"));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));

    // Files go even when read-only, folders stay, and the link itself is deleted while its
    // target's content stays untouched.
    EXPECT_TRUE(EmptyDir(root));
    EXPECT_EQ((QStringList{"empty/", "sub/", "sub/deeper/"}), Tree(root));
    EXPECT_EQ(QStringList{"precious.txt"}, Tree(outside)); // a link is removed, never followed

    EXPECT_TRUE(EmptyDir(root)); // nothing left to delete
    // EmptyDir reports false only when there is no folder to work on: missing or empty path.
    EXPECT_FALSE(EmptyDir(root + QStringLiteral("/missing")));
    EXPECT_FALSE(EmptyDir(QString()));
}

TEST(TempFolders, RemoveFolderLeavesNothing) {
    const QString base = testenv::ScratchDir(QStringLiteral("remove"));
    const QString outside = testenv::ScratchDir(QStringLiteral("remove-linked"));
    Touch(outside + QStringLiteral("/precious.txt"));
    const QString folder = base + QStringLiteral("/work");
    Touch(folder + QStringLiteral("/a.vob"));
    Touch(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    Touch(folder + QStringLiteral("/VIDEO_TS/deep/er/ro.txt"));
    // The file, its folder and a VOB are all read-only, so RemoveFolder has to get through
    // permissions at two depths.
    MakeReadOnly(folder + QStringLiteral("/VIDEO_TS/deep/er/ro.txt"));
    MakeReadOnly(folder + QStringLiteral("/VIDEO_TS/deep/er"));
    MakeReadOnly(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link")));

    RemoveFolder(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QStringList(), Tree(base));
    EXPECT_EQ(QStringList{"precious.txt"}, Tree(outside));

    RemoveFolder(folder); // missing: nothing happens
    RemoveFolder(QString());
    Touch(base + QStringLiteral("/plain-file"));
    // A plain file given as the folder is left in place, as the final listing shows.
    RemoveFolder(base + QStringLiteral("/plain-file")); // not a folder
    EXPECT_EQ(QStringList{"plain-file"}, Tree(base));
}

TEST(TempFolders, MakeTempFileNameIsNewEachTime) {
    // Two underscores, eight uppercase hexadecimal digits, two underscores, for example
    // "__0123ABCD__".
    const QRegularExpression shape(QStringLiteral("^__[0-9A-F]{8}__$"));
    const QString tmp = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    ASSERT_TRUE(tmp.startsWith(testenv::Root())); // the private temporary folder of this run
    const QString first = MakeTempFileName();
    const QString second = MakeTempFileName();
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(shape.match(info.fileName()).hasMatch()) << path.toStdString();
        // Canonical paths are compared so that a TMPDIR reached through a symbolic link still
        // matches.
        EXPECT_EQ(QDir(tmp).canonicalPath(), QDir(info.absolutePath()).canonicalPath());
        // Only a name is made; nothing is created, and two calls in a row give different names.
        EXPECT_FALSE(info.exists());
    }
}

// TMPDIR naming a folder that is not there (or not a folder) falls back to /tmp: the merge
// file and the work folders never land at the file-system root or in the working folder.
TEST(TempFolders, AMissingTemporaryFolderFallsBackToTmp) {
    testenv::ForEachUnusableTmpdir([](const QString& tmpdir) {
        EXPECT_EQ(TemporaryFolder(), QStringLiteral("/tmp")) << tmpdir.toStdString();
        EXPECT_EQ(QFileInfo(MakeTempFileName()).absolutePath(), QStringLiteral("/tmp")) << tmpdir.toStdString();
        // Messages name the folder the user asked for, then the ones tried after it.
        EXPECT_EQ(TemporaryFolderChoices(), (QStringList{tmpdir, QStringLiteral("/tmp"), QDir::homePath()}));
    });
    // Outside the callback, TemporaryFolder is expected to follow the real TMPDIR again.
    EXPECT_EQ(QDir(TemporaryFolder()).canonicalPath(), QDir(qEnvironmentVariable("TMPDIR")).canonicalPath());
}
