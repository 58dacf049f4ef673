// Outputs under a temporary name until they are complete.
#include "shell/PendingOutput.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

dev_t DeviceOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// A folder on another file system than the test's own folders, or empty.
QString OtherVolumeFolder() {
    const QString shm = QStringLiteral("/dev/shm");
    if (!QFileInfo(shm).isDir() || !QFileInfo(shm).isWritable() || DeviceOf(shm) == DeviceOf(testenv::Root()))
        return {};
    QString folder = shm + QStringLiteral("/trovik-test-%1").arg(::getpid());
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(PendingOutput, TheFinalNameAppearsOnlyWhenComplete) {
    const QString dir = testenv::ScratchDir(QStringLiteral("pending"));
    const QString final = dir + QStringLiteral("/clip_new.avi");
    {
        PendingOutput out(final);
        ASSERT_TRUE(out.IsValid()) << out.Error().toStdString();
        pid_t pid = 0;
        QString name;
        EXPECT_TRUE(ParsePendingOutputName(QFileInfo(out.TempPath()).fileName(), &pid, &name));
        EXPECT_EQ(::getpid(), pid);
        EXPECT_EQ(QStringLiteral("clip_new.avi"), name);
        EXPECT_TRUE(out.TempPath().endsWith(QStringLiteral(".avi"))); // writers that go by the extension
        EXPECT_EQ(dir, QFileInfo(out.TempPath()).path());
        Write(out.TempPath(), "half");
        EXPECT_FALSE(QFileInfo::exists(final));
    } // dropped without Commit: abandoned
    EXPECT_EQ(QStringList(), Names(dir));

    // Committing never replaces a file: a name taken meanwhile gives "name(n).ext".
    Write(final, "user's own");
    Write(dir + QStringLiteral("/clip_new(1).avi"), "also taken");
    PendingOutput out(final);
    Write(out.TempPath(), "complete");
    EXPECT_EQ(dir + QStringLiteral("/clip_new(2).avi"), out.Commit());
    EXPECT_TRUE(out.TempPath().isEmpty());
    EXPECT_EQ(QByteArray("user's own"), Read(final));
    EXPECT_EQ(QByteArray("complete"), Read(dir + QStringLiteral("/clip_new(2).avi")));
    EXPECT_EQ((QStringList{"clip_new(1).avi", "clip_new(2).avi", "clip_new.avi"}), Names(dir));

    // A link planted at the final name is not written through either.
    const QString target = dir + QStringLiteral("/target.txt");
    Write(target, "target");
    ASSERT_TRUE(QFile::link(target, dir + QStringLiteral("/linked.mpg")));
    PendingOutput linked(dir + QStringLiteral("/linked.mpg"));
    EXPECT_EQ(dir + QStringLiteral("/linked(1).mpg"), linked.Commit());
    EXPECT_EQ(QByteArray("target"), Read(target));

    EXPECT_FALSE(PendingOutput(dir + QStringLiteral("/missing/x.avi")).IsValid());
}

TEST(PendingOutput, NamesOfOursAreTold) {
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".trovik-part-123-aB3dE9.clip_new.avi", true},
        {".trovik-part-123-aB3dE9.", false},
        {".trovik-part-x-aB3dE9.clip.avi", false},
        {"trovik-part-123-aB3dE9.clip.avi", false},
        {".trovik-part-123-aB3d.clip.avi", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ours, ParsePendingOutputName(QString::fromLatin1(c.name))) << c.name;
    EXPECT_EQ(QStringLiteral("/o/clip(3).avi"), NumberedOutputPath(QStringLiteral("/o/clip.avi"), 3));
    EXPECT_EQ(QStringLiteral("/o.d/clip(1)"), NumberedOutputPath(QStringLiteral("/o.d/clip"), 1));
}

TEST(PendingOutput, MoveAcrossVolumesGoesThroughATemporaryName) {
    const QString other = OtherVolumeFolder();
    if (other.isEmpty())
        GTEST_SKIP() << "no second file system to move across";
    const QString from = other + QStringLiteral("/0.mpg");
    const QString dest = testenv::ScratchDir(QStringLiteral("move-dest"));
    Write(from, QByteArray(300000, 'v'));
    Write(dest + QStringLiteral("/clip_new.mpg"), "taken");
    QString error;
    EXPECT_EQ(dest + QStringLiteral("/clip_new(1).mpg"), MoveIntoPlace(from, dest + QStringLiteral("/clip_new.mpg"), &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(300000, QFileInfo(dest + QStringLiteral("/clip_new(1).mpg")).size());
    EXPECT_EQ((QStringList{"clip_new(1).mpg", "clip_new.mpg"}), Names(dest));
    QDir(other).removeRecursively();
}

// A full disk during the move into the output folder: the copy fails, and no cut file is left
// under the final name (nor under any other); the converted file stays where it was.
TEST(PendingOutput, AFullVolumeLeavesNoCutFile) {
    const QString other = OtherVolumeFolder();
    if (other.isEmpty())
        GTEST_SKIP() << "no second file system to move across";
    const QString from = testenv::ScratchDir(QStringLiteral("full-src")) + QStringLiteral("/0.mpg");
    Write(from, QByteArray(2 * 1024 * 1024, 'v'));

    // A 1 MB volume when this test may mount one; else the same failure through a file size limit.
    const QString small = other + QStringLiteral("/small");
    QDir().mkpath(small);
    const bool mounted =
        ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m") == 0;
    struct rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    if (!mounted) {
        struct rlimit limit = previous;
        limit.rlim_cur = 1024 * 1024;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
    }
    QString error;
    const QString used = MoveIntoPlace(from, small + QStringLiteral("/clip_new.mpg"), &error);
    const QStringList left = Names(small);
    if (mounted)
        ::umount(QFile::encodeName(small).constData());
    else
        ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(used.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QStringList(), left);
    EXPECT_EQ(2 * 1024 * 1024, QFileInfo(from).size());
    QDir(other).removeRecursively();
}

// Another user who swaps the temporary name for a link to a file of ours gets nothing: the
// data goes through our descriptor, and the swapped entry is never published.
TEST(PendingOutput, ASwappedTemporaryNameIsNeverWrittenThroughNorPublished) {
    const QString dir = testenv::ScratchDir(QStringLiteral("swapped"));
    const QString victim = dir + QStringLiteral("/victim.txt");
    Write(victim, "victim");
    PendingOutput out(dir + QStringLiteral("/image.iso"));
    ASSERT_TRUE(out.IsValid());
    ASSERT_TRUE(QFile::remove(out.TempPath()));
    ASSERT_TRUE(QFile::link(victim, out.TempPath()));
    // A writer given the descriptor's name reaches our file, not the link.
    QFile writer(out.FdPath());
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("image bytes");
    writer.close();
    EXPECT_TRUE(out.Commit().isEmpty());
    EXPECT_FALSE(out.Error().isEmpty());
    EXPECT_EQ(QByteArray("victim"), Read(victim));
    EXPECT_FALSE(NameIsTaken(dir + QStringLiteral("/image.iso")));
}

// A finished file of a private folder becomes a pending output beside its final name: moved
// in on one file system, copied across two; either way the descriptor is that content, the
// original is gone and the final name appears only at Commit.
TEST(PendingOutput, AFinishedFileIsMovedInBesideItsFinalName) {
    const QString other = OtherVolumeFolder();
    for (const QString& privateFolder : {testenv::ScratchDir(QStringLiteral("private")), other}) {
        if (privateFolder.isEmpty())
            continue;
        SCOPED_TRACE(privateFolder.toStdString());
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        const QString made = privateFolder + QStringLiteral("/videocd.bin");
        Write(made, "sectors");
        PendingOutput pending = PendingOutput::MovedIn(made, out + QStringLiteral("/disc.bin"));
        ASSERT_TRUE(pending.IsValid()) << pending.Error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(made));
        EXPECT_EQ(QStringList{QFileInfo(pending.TempPath()).fileName()}, Names(out));
        char head[7] = {};
        EXPECT_EQ(7, ::pread(pending.Fd(), head, 7, 0));
        EXPECT_EQ(QByteArray("sectors"), QByteArray(head, 7));
        EXPECT_EQ(out + QStringLiteral("/disc.bin"), pending.Commit());
        EXPECT_EQ(QByteArray("sectors"), Read(out + QStringLiteral("/disc.bin")));
        EXPECT_EQ(QStringList{QStringLiteral("disc.bin")}, Names(out));
    }
    if (!other.isEmpty())
        QDir(other).removeRecursively();
    // A link is never taken in: nothing moves.
    const QString folder = testenv::ScratchDir(QStringLiteral("private"));
    Write(folder + QStringLiteral("/real"), "x");
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/real"), folder + QStringLiteral("/link")));
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    EXPECT_FALSE(PendingOutput::MovedIn(folder + QStringLiteral("/link"), out + QStringLiteral("/a.bin")).IsValid());
    EXPECT_EQ(QStringList(), Names(out));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/link")).isSymLink());
}
