// Work folders of one run, clean-up that never follows a link, and the sweep of what killed
// runs left behind.
#include "shell/Leftovers.h"
#include "shell/PendingOutput.h"
#include "shell/PrivateFolders.h"
#include "shell/TempFolders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Everything below `root`, relative, sorted; folders end with '/'. Links are not entered.
QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool dir = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        entries << QDir(root).relativeFilePath(path) + (dir ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

// A process id that is certainly not running any more: a child that has exited and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(PrivateFolders, EachRunGetsAFolderOfItsOwn) {
    const QString tmp = testenv::ScratchDir(QStringLiteral("shared-tmp"));
    const QString first = MakePrivateWorkFolder(tmp, QStringLiteral("dvd"));
    const QString second = MakePrivateWorkFolder(tmp + QLatin1Char('/'), QStringLiteral("DVD!"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& folder : {first, second}) {
        EXPECT_EQ(tmp, QFileInfo(folder).path());
        struct stat st {};
        ASSERT_EQ(0, ::lstat(QFile::encodeName(folder).constData(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777) << folder.toStdString();
        EXPECT_EQ(::geteuid(), st.st_uid);
        QString purpose;
        pid_t pid = 0;
        EXPECT_TRUE(ParseWorkFolderName(QFileInfo(folder).fileName(), &purpose, &pid));
        EXPECT_EQ(QStringLiteral("dvd"), purpose);
        EXPECT_EQ(::getpid(), pid);
    }
    EXPECT_TRUE(MakePrivateWorkFolder(tmp + QStringLiteral("/missing"), QStringLiteral("dvd")).isEmpty());

    // Two DVD runs at once: stopping one clears its own folder and nothing of the other's.
    Touch(first + QStringLiteral("/0.mpg"));
    Touch(second + QStringLiteral("/0.mpg"));
    Touch(second + QStringLiteral("/1.mpg"));
    CleanTempFiles({}, first);
    EXPECT_EQ((QStringList{"DVD/", "DVD/AUDIO_TS/"}), Tree(first));
    EXPECT_EQ((QStringList{"0.mpg", "1.mpg"}), Tree(second));
}

// Another user prepares the places the clean-up works in with links into the victim's files.
TEST(PrivateFolders, CleanUpNeverFollowsAPlantedLink) {
    const struct {
        const char* name;
        const char* link;   // made in the work folder, pointing to the victim's folder
        const char* before; // a real folder made first, when the link goes inside it
    } cases[] = {
        {"AUDIO_TS is a link", "DVD/AUDIO_TS", "DVD"},
        {"VIDEO_TS is a link", "DVD/VIDEO_TS", "DVD"},
        {"DVD is a link", "DVD", nullptr},
        {"a leftover name is a link", "clip.mpg", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString victim = testenv::ScratchDir(QStringLiteral("Videos"));
        Touch(victim + QStringLiteral("/holiday.mpg"));
        Touch(victim + QStringLiteral("/AUDIO_TS/x.mpg"));
        Touch(victim + QStringLiteral("/VIDEO_TS/y.mpg"));
        const QString work = testenv::ScratchDir(QStringLiteral("work"));
        if (c.before)
            QDir().mkpath(work + QLatin1Char('/') + QLatin1String(c.before));
        ASSERT_TRUE(QFile::link(victim, work + QLatin1Char('/') + QLatin1String(c.link)));

        CleanTempFiles({work + QStringLiteral("/clip.mpg")}, work);
        EmptyDir(work + QLatin1Char('/') + QLatin1String(c.link));
        RemoveFolder(work + QLatin1Char('/') + QLatin1String(c.link));
        EXPECT_FALSE(RemoveTreeNoFollow(work + QLatin1Char('/') + QLatin1String(c.link)));

        EXPECT_EQ((QStringList{"AUDIO_TS/", "AUDIO_TS/x.mpg", "VIDEO_TS/", "VIDEO_TS/y.mpg", "holiday.mpg"}),
                  Tree(victim));
    }
}

TEST(PrivateFolders, RemoveTreeDeletesLinksAsLinks) {
    const QString victim = testenv::ScratchDir(QStringLiteral("victim"));
    Touch(victim + QStringLiteral("/keep.txt"));
    const QString folder = MakePrivateWorkFolder(testenv::ScratchDir(QStringLiteral("tree")), QStringLiteral("clone"));
    Touch(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/VIDEO_TS/link")));
    ASSERT_TRUE(QFile::link(victim + QStringLiteral("/keep.txt"), folder + QStringLiteral("/file-link")));
    EXPECT_TRUE(RemoveTreeNoFollow(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QStringList{"keep.txt"}, Tree(victim));
}

TEST(Leftovers, TheNextStartRemovesWhatAKilledRunLeft) {
    const QString tmp = testenv::ScratchDir(QStringLiteral("sweep-tmp"));
    const QString out = testenv::ScratchDir(QStringLiteral("sweep-out"));
    const QString victim = testenv::ScratchDir(QStringLiteral("sweep-victim"));
    Touch(victim + QStringLiteral("/keep.txt"));

    // A run that is killed while its work folder and a half-written output exist.
    int pipeFds[2];
    ASSERT_EQ(0, ::pipe(pipeFds));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString work = MakePrivateWorkFolder(tmp, QStringLiteral("dvd"));
        QFile mpg(work + QStringLiteral("/0.mpg"));
        bool ok = !work.isEmpty() && mpg.open(QIODevice::WriteOnly) && mpg.write("half") == 4;
        mpg.close();
        PendingOutput output(out + QStringLiteral("/clip_new.avi"));
        QFile part(output.TempPath());
        ok = ok && output.IsValid() && part.open(QIODevice::WriteOnly) && part.write("half") == 4;
        part.close();
        const char answer = ok ? 'y' : 'n';
        if (::write(pipeFds[1], &answer, 1) != 1)
            ::_exit(1);
        ::pause(); // SIGTERM ends it here, with no chance to clean up
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char answer = 0;
    ASSERT_EQ(1, ::read(pipeFds[0], &answer, 1));
    ::close(pipeFds[0]);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ('y', answer);
    EXPECT_TRUE(Tree(out).value(0).startsWith(QStringLiteral(".trovik-part-")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/clip_new.avi"))); // never under its final name

    // What must stay: a running run's folder, names not of ours, a user's file of the final name.
    const QString mine = MakePrivateWorkFolder(tmp, QStringLiteral("vcd"));
    Touch(mine + QStringLiteral("/0.mpg"));
    Touch(tmp + QStringLiteral("/TrovikDVDCreatorPro/0.mpg"));
    Touch(out + QStringLiteral("/.trovik-part-notapid.avi"));
    Touch(out + QStringLiteral("/other.avi"));
    // A dead run's name on a link: the link goes, its target stays.
    const QString deadName = QStringLiteral("TrovikDVDCreatorPro-dvd-%1-abcDEF").arg(DeadPid());
    ASSERT_TRUE(QFile::link(victim, tmp + QLatin1Char('/') + deadName));

    EXPECT_EQ(3, SweepLeftovers({tmp, out, out + QLatin1Char('/'), tmp + QStringLiteral("/missing")}));
    QStringList kept{"TrovikDVDCreatorPro/", "TrovikDVDCreatorPro/0.mpg", QFileInfo(mine).fileName() + "/",
                     QFileInfo(mine).fileName() + "/0.mpg"};
    kept.sort();
    EXPECT_EQ(kept, Tree(tmp));
    EXPECT_EQ((QStringList{".trovik-part-notapid.avi", "other.avi"}), Tree(out));
    EXPECT_EQ(QStringList{"keep.txt"}, Tree(victim));
}

TEST(Leftovers, OnlyGoneProcessesCount) {
    const qint64 now = ::time(nullptr);
    EXPECT_FALSE(ProcessIsGone(::getpid(), 0));
    EXPECT_FALSE(ProcessIsGone(0, now));
    EXPECT_TRUE(ProcessIsGone(DeadPid(), now));
    // Alive: the owner of anything made after it started; not of what is older (a reused id).
    EXPECT_FALSE(ProcessIsGone(::getppid(), now));
    EXPECT_TRUE(ProcessIsGone(::getppid(), 86400));
}
