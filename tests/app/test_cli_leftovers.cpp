// What a killed run leaves (a half-written output in a folder the user chose, Extract's merge
// file and its work folder) is removed by the next start of any command, wherever it was.
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

QProcessEnvironment User(const QString& home, const QString& tmp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    return env;
}

// Every entry below `root` whose name satisfies `match`.
QStringList Find(const QString& root, const std::function<bool(const QString&)>& match) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (match(it.fileName()))
            found << path;
    }
    return found;
}

bool IsPart(const QString& name) { return name.startsWith(QLatin1String(".trovik-part-")); }
bool IsWorkFolder(const QString& name) { return name.startsWith(QLatin1String("TrovikDVDCreatorPro-")); }
bool IsMergeFile(const QString& name) {
    return name.size() == 12 && name.startsWith(QLatin1String("__")) && name.endsWith(QLatin1String("__"));
}

// Starts trovik-cli with `args`, waits until `ready` holds (polled), then kills it with
// SIGKILL. False when `ready` never held.
bool KillWhen(const QProcessEnvironment& env, const QString& home, const QStringList& args,
              const std::function<bool()>& ready) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"), args);
    if (!p.waitForStarted())
        return false;
    bool seen = false;
    for (int i = 0; i < 30000 && !seen && p.state() == QProcess::Running; ++i) {
        seen = ready();
        if (!seen)
            QThread::msleep(1);
    }
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(30000);
    return seen;
}

int RunDrives(const QProcessEnvironment& env, const QString& home) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"), {QStringLiteral("drives")});
    p.waitForFinished(60000);
    return p.exitCode();
}

bool HasNonEmpty(const QString& root, const std::function<bool(const QString&)>& match) {
    for (const QString& path : Find(root, match))
        if (QFileInfo(path).size() > 0)
            return true;
    return false;
}

// Killed while writing: the encoder's output in the chosen folder, the DVD image there, and
// vcdimager's BIN in the run's work folder. The next command (another temporary folder, so
// only the journal knows the old one) leaves no temporary output and no work folder.
TEST(CliLeftovers, AKilledRunIntoAChosenFolderLeavesNothingAfterTheNextStart) {
    const QString clip = testenv::MakeClip(
        QStringLiteral("leftovers_20s.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=640x360:rate=25:duration=20"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
    ASSERT_FALSE(clip.isEmpty());
    struct Case {
        const char* format;
        QStringList extra;
        bool partInChosen; // else the kill comes while vcdimager writes its BIN in the work folder
    };
    const Case cases[] = {
        {"mpeg", {}, true},
        {"dvd", {QStringLiteral("--device"), QStringLiteral("image"), QStringLiteral("--yes")}, true},
        {"vcd", {QStringLiteral("--device"), QStringLiteral("image"), QStringLiteral("--yes")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        const QString chosen = testenv::ScratchDir(QStringLiteral("chosen"));
        const QString tmp = testenv::ScratchDir(QStringLiteral("tmp-of-the-killed-run"));
        const QStringList args = QStringList{QStringLiteral("convert"), QStringLiteral("--format"),
                                             QLatin1String(c.format), QStringLiteral("--output-folder"), chosen} +
                                 c.extra + QStringList{clip};
        const bool killed = KillWhen(User(home, tmp), home, args, [&] {
            return c.partInChosen ? HasNonEmpty(chosen, IsPart)
                                  : HasNonEmpty(tmp, [](const QString& n) { return n.endsWith(QLatin1String(".bin")); });
        });
        ASSERT_TRUE(killed);
        if (c.partInChosen)
            ASSERT_FALSE(Find(chosen, IsPart).isEmpty());
        EXPECT_EQ(0, RunDrives(User(home, testenv::ScratchDir(QStringLiteral("tmp-of-the-next-run"))), home));
        EXPECT_EQ(QStringList(), Find(chosen, IsPart));
        EXPECT_EQ(QStringList(), Find(tmp, IsWorkFolder));
    }
}

TEST(CliLeftovers, AKilledExtractLeavesNoMergeFileAfterTheNextStart) {
    const testenv::DvdFixture& dvd = testenv::ExtractDvd();
    ASSERT_TRUE(dvd.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    const QString firstTmp = testenv::ScratchDir(QStringLiteral("tmp-of-the-killed-run"));
    ASSERT_TRUE(KillWhen(User(home, firstTmp), home,
                         {QStringLiteral("extract"), dvd.folder, QStringLiteral("--format"), QStringLiteral("mpeg"),
                          QStringLiteral("--output-folder"), out},
                         [&] { return !Find(firstTmp, IsMergeFile).isEmpty(); }));
    const QStringList merge = Find(firstTmp, IsMergeFile);
    ASSERT_EQ(1, merge.size());
    EXPECT_TRUE(IsWorkFolder(QFileInfo(QFileInfo(merge[0]).path()).fileName())) << merge[0].toStdString();
    // The next command runs with another temporary folder: only the journal knows the old one.
    EXPECT_EQ(0, RunDrives(User(home, testenv::ScratchDir(QStringLiteral("tmp-of-the-next-run"))), home));
    EXPECT_EQ(QStringList(), Find(firstTmp, [](const QString& n) { return IsMergeFile(n) || IsWorkFolder(n); }));
    EXPECT_EQ(QStringList(), Find(out, IsPart));
}

} // namespace
