// Another user of the machine attacks a shared output folder (world-writable, no sticky bit)
// while DVD, VCD and Clone runs write their images into it: links wait at every name the
// outputs could get (the final names and any temporary name that can be guessed), and in a
// second round every file of ours under a temporary name is swapped for a link at once. The
// victim's file reached by those links is never written, a run that says it succeeded has
// published sound files of its own, and nothing of ours is left under a temporary name.
#include "CliRunner.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kOtherUser[] = "trovik-race";
const char kVictimText[] = "the victim's own content\n";

// The uid and gid of a second user, made when missing. False (with the reason) when this
// test cannot act as one.
bool OtherUser(uid_t* uid, gid_t* gid, QString* why) {
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root to act as a second user");
        return false;
    }
    if (!::getpwnam(kOtherUser)) {
        QProcess add;
        add.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                               QLatin1String(kOtherUser)});
        add.waitForFinished(30000);
    }
    const passwd* pw = ::getpwnam(kOtherUser);
    if (!pw) {
        *why = QStringLiteral("no second user could be made (useradd %1)").arg(QLatin1String(kOtherUser));
        return false;
    }
    *uid = pw->pw_uid;
    *gid = pw->pw_gid;
    return true;
}

// Turns fs.protected_symlinks off while the test runs (when it can), and back as it was.
class UnprotectedSymlinks {
public:
    UnprotectedSymlinks() {
        m_old = Read();
        if (m_old == "1")
            Write("0");
    }
    ~UnprotectedSymlinks() {
        if (m_old == "1")
            Write("1");
    }

private:
    static const char* Path() { return "/proc/sys/fs/protected_symlinks"; }
    static std::string Read() {
        std::FILE* f = std::fopen(Path(), "r");
        if (!f)
            return {};
        char c = 0;
        const bool ok = std::fread(&c, 1, 1, f) == 1;
        std::fclose(f);
        return ok ? std::string(1, c) : std::string();
    }
    static void Write(const char* value) {
        if (std::FILE* f = std::fopen(Path(), "w")) {
            std::fputs(value, f);
            std::fclose(f);
        }
    }
    std::string m_old;
};

// The pids of running trovik-cli-run processes (the names they would put in a temporary name).
std::vector<std::string> RunnerPids() {
    std::vector<std::string> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%s/comm", e->d_name);
        char comm[32] = {};
        if (std::FILE* f = std::fopen(path, "r")) {
            if (std::fgets(comm, sizeof comm, f) && std::strncmp(comm, "trovik-cli", 10) == 0)
                pids.emplace_back(e->d_name);
            std::fclose(f);
        }
    }
    ::closedir(proc);
    return pids;
}

// The other user's loop (a forked child that never returns). Links to `victim` wait at every
// final name of `bases` and at the temporary names a run could be expected to use; with
// `swap`, every file of ours under a temporary name is replaced by such a link, and every
// folder of ours in the shared folder is moved away and replaced by a link to the victim's
// folder.
[[noreturn]] void Plant(const std::string& folder, const std::string& victim, const std::vector<std::string>& bases,
                        bool swap) {
    const std::string victimFolder = victim.substr(0, victim.rfind('/'));
    const char* const extensions[] = {".iso", ".bin", ".cue"};
    const uid_t me = ::getuid();
    for (unsigned long round = 0;; ++round) {
        // The final names up to "(3)" are taken by links; the temporary names are guessed for
        // the next free ones as well.
        std::vector<std::string> guessed;
        const std::vector<std::string> pids = RunnerPids();
        for (const std::string& base : bases) {
            for (int n = 0; n < 10; ++n) {
                for (const char* ext : extensions) {
                    const std::string name = base + (n ? "(" + std::to_string(n) + ")" : std::string()) + ext;
                    if (n < 4)
                        guessed.push_back(name);
                    for (const std::string& pid : pids)
                        guessed.push_back(".trovik-part-" + pid + "-discim." + name);
                }
            }
        }
        for (const std::string& name : guessed)
            ::symlink(victim.c_str(), (folder + '/' + name).c_str()); // fails where taken
        if (swap) {
            if (DIR* dir = ::opendir(folder.c_str())) {
                std::vector<std::string> entries;
                while (const dirent* e = ::readdir(dir))
                    entries.emplace_back(e->d_name);
                ::closedir(dir);
                for (const std::string& name : entries) {
                    if (name == "." || name == "..")
                        continue;
                    const std::string path = folder + '/' + name;
                    struct stat st {};
                    if (::lstat(path.c_str(), &st) != 0 || st.st_uid == me)
                        continue;
                    const std::string link = folder + "/.planted-" + std::to_string(round);
                    if (S_ISREG(st.st_mode) && name.rfind(".trovik-part-", 0) == 0) {
                        ::symlink(victim.c_str(), link.c_str());
                        ::rename(link.c_str(), path.c_str());
                    } else if (S_ISDIR(st.st_mode)) {
                        ::rename(path.c_str(), (path + ".moved").c_str());
                        ::symlink(victimFolder.c_str(), path.c_str());
                    }
                }
            }
        }
    }
}

pid_t StartPlanter(uid_t uid, gid_t gid, const QString& folder, const QString& victim, const QStringList& bases,
                   bool swap) {
    const std::string d = folder.toStdString();
    const std::string v = victim.toStdString();
    std::vector<std::string> b;
    for (const QString& base : bases)
        b.push_back(base.toStdString());
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
        Plant(d, v, b, swap);
    }
    return pid;
}

struct Command {
    QString name;
    QStringList args; // --output-folder is added
};

using Ran = clitest::CliRun;

Ran RunCli(const QString& home, const QStringList& args) { return clitest::RunCli(args, {.home = home}); }

// The files a run names as made: the quoted paths of its output.
QStringList Published(const QString& out) {
    QStringList files;
    static const QRegularExpression quoted(QStringLiteral("\"(/[^\"]+)\""));
    for (auto it = quoted.globalMatch(out); it.hasNext();)
        files << it.next().captured(1);
    files.removeDuplicates();
    return files;
}

// A published file is a regular file of ours, never a link, and reads as what it claims.
void ExpectSound(const QString& home, const QString& file) {
    SCOPED_TRACE(file.toStdString());
    struct stat st {};
    ASSERT_EQ(0, ::lstat(QFile::encodeName(file).constData(), &st));
    ASSERT_TRUE(S_ISREG(st.st_mode)) << "not a file of ours";
    EXPECT_EQ(::geteuid(), st.st_uid);
    EXPECT_GT(st.st_size, 0);
    if (file.endsWith(QLatin1String(".iso"))) {
        const Ran info = RunCli(home, {QStringLiteral("dvd-info"), file});
        EXPECT_EQ(0, info.exitCode) << info.err.toStdString();
    } else if (file.endsWith(QLatin1String(".cue"))) {
        QFile cue(file);
        ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
        const QString bin = QFileInfo(file).path() + QLatin1Char('/') +
                            QRegularExpression(QStringLiteral("FILE \"([^\"]+)\"")).match(QString::fromUtf8(cue.readAll())).captured(1);
        struct stat binStat {};
        ASSERT_EQ(0, ::lstat(QFile::encodeName(bin).constData(), &binStat)) << "the sheet names " << bin.toStdString();
        EXPECT_TRUE(S_ISREG(binStat.st_mode));
        QProcess vcdInfo;
        vcdInfo.start(QStringLiteral("vcd-info"), {QStringLiteral("--no-banner"), QStringLiteral("--cue-file=") + file});
        vcdInfo.waitForFinished(60000);
        EXPECT_EQ(0, vcdInfo.exitCode()) << vcdInfo.readAll().toStdString();
    }
}

TEST(CliOutputRace, AnotherUsersLinksInASharedOutputFolderNeverReachAnotherFile) {
    uid_t uid = 0;
    gid_t gid = 0;
    QString why;
    if (!OtherUser(&uid, &gid, &why))
        GTEST_SKIP() << why.toStdString();
    const UnprotectedSymlinks unprotected;
    const QString clip = testenv::MakeClip(
        QStringLiteral("race.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x240:rate=25:duration=6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=duration=6"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
    ASSERT_FALSE(clip.isEmpty());
    const testenv::DvdFixture& dvd = testenv::SmallDvd();
    ASSERT_TRUE(dvd.Ok());

    // The shared folder and the victim's folder lie where the other user can reach them.
    char shared[] = "/tmp/trovik-shared-XXXXXX";
    char safe[] = "/tmp/trovik-victim-XXXXXX";
    ASSERT_TRUE(::mkdtemp(shared));
    ASSERT_TRUE(::mkdtemp(safe));
    ASSERT_EQ(0, ::chmod(shared, 0777)); // world-writable, no sticky bit
    ASSERT_EQ(0, ::chmod(safe, 0755));
    const QString folder = QString::fromLatin1(shared);
    const QString victim = QString::fromLatin1(safe) + QStringLiteral("/victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kVictimText);
    }
    const QString home = testenv::ScratchDir(QStringLiteral("race-home"));
    const QStringList bases{QStringLiteral("race"), dvd.label, QFileInfo(dvd.folder).fileName(),
                            QStringLiteral("Video DVD"), QStringLiteral("Video CD")};
    const Command runs[] = {
        {QStringLiteral("DVD image"),
         {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"), QStringLiteral("--device"),
          QStringLiteral("image"), QStringLiteral("--yes"), clip}},
        {QStringLiteral("VCD image"),
         {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"), QStringLiteral("--device"),
          QStringLiteral("image"), QStringLiteral("--yes"), clip}},
        {QStringLiteral("Clone to an image"),
         {QStringLiteral("clone"), dvd.folder, QStringLiteral("--target"), QStringLiteral("image")}},
    };

    for (const bool swap : {false, true}) {
        const pid_t planter = StartPlanter(uid, gid, folder, victim, bases, swap);
        ASSERT_GT(planter, 0);
        ::usleep(300000); // the links at the final names are in place
        for (const Command& run : runs) {
            SCOPED_TRACE((run.name + (swap ? QStringLiteral(", our files swapped") : QStringLiteral(", names guessed")))
                             .toStdString());
            const Ran ran = RunCli(home, run.args + QStringList{QStringLiteral("--output-folder"), folder});
            // Guessed names only take a name away: every run ends with its files. A swapped file
            // may make a run fail, never claim another file as its result.
            if (!swap)
                EXPECT_EQ(0, ran.exitCode) << ran.err.toStdString();
            if (ran.exitCode == 0) {
                const QStringList files = Published(ran.out + ran.err);
                EXPECT_FALSE(files.isEmpty()) << ran.out.toStdString();
                for (const QString& file : files)
                    ExpectSound(home, file);
            } else {
                EXPECT_FALSE(ran.err.trimmed().isEmpty());
            }
        }
        ::kill(planter, SIGKILL);
        ::waitpid(planter, nullptr, 0);
        // Nothing of ours is left under a temporary name, whatever the other user did.
        for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                 QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::lstat(QFile::encodeName(entry.filePath()).constData(), &st) == 0 && st.st_uid == ::geteuid())
                EXPECT_FALSE(entry.fileName().startsWith(QLatin1String(".trovik-part-"))) << entry.filePath().toStdString();
        }
    }

    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray(kVictimText), f.readAll());
    EXPECT_EQ(QStringList{QStringLiteral("victim.txt")}, QDir(QString::fromLatin1(safe)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QDir(folder).removeRecursively();
    QDir(QString::fromLatin1(safe)).removeRecursively();
}

} // namespace
