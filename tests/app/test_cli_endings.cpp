// How command-line runs end: targets that can never take a disc are refused before any work,
// a journal that is a named pipe makes nobody wait, a stop signal right at the start is never
// lost and one after the success changes nothing, and two runs of one user share one whole log.
#include "CliRunner.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using clitest::CliRun;

QString Touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

// Starts trovik-cli as a fresh user with its standard output and error merged.
void Start(QProcess& p, const QStringList& args, const QString& home) {
    p.setProcessEnvironment(clitest::FreshUserEnvironment(home));
    p.setWorkingDirectory(home);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"), args);
}

// How long a command that waits for nothing takes here (start-up, libraries, the sweep of a
// fresh home): "at once" is within a second of that.
qint64 PlainCommandMs() {
    static const qint64 ms = [] {
        QElapsedTimer clock;
        clock.start();
        clitest::RunCli({QStringLiteral("drives")}, {.home = testenv::ScratchDir(QStringLiteral("plain"))});
        return clock.elapsed();
    }();
    return ms;
}

} // namespace

// stdio:FILE takes a name that does not exist yet, in a folder that can take it; everything
// else is refused before the source is read or anything converted, at once.
TEST(CliEndings, TargetsThatCanNeverTakeADiscAreRefusedAtOnce) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    PlainCommandMs();
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString dir = testenv::ScratchDir(QStringLiteral("targets"));
    const QString fifo = dir + QStringLiteral("/pipe.img");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    const QString empty = Touch(dir + QStringLiteral("/empty.img"));
    const QString dangling = dir + QStringLiteral("/dangling.img");
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/nothing-here"), dangling));
    const QString toEmpty = dir + QStringLiteral("/to-empty.img");
    ASSERT_TRUE(QFile::link(empty, toEmpty));
    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {QStringLiteral("/dev/null"), "already exists"},
        {QStringLiteral("/dev/full"), "already exists"},
        {fifo, "already exists"},
        {empty, "already exists"},
        {dangling, "already exists"},
        {toEmpty, "already exists"},
        {dir + QStringLiteral("/no-folder/disc.img"), "its folder does not exist"},
        {QStringLiteral("/proc/disc.img"), "cannot be written"}, // a folder nobody can write, root neither
        {dir + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".img"), "cannot be written"},
    };
    for (const auto& c : cases) {
        for (const bool clone : {true, false}) {
            SCOPED_TRACE((c.file + (clone ? QStringLiteral(" (clone)") : QStringLiteral(" (convert)"))).toStdString());
            const QStringList args = clone ? QStringList{QStringLiteral("clone"), fx.folder, QStringLiteral("--target"),
                                                         QStringLiteral("stdio:") + c.file}
                                           : QStringList{QStringLiteral("convert"), QStringLiteral("--format"),
                                                         QStringLiteral("dvd"), QStringLiteral("--device"),
                                                         QStringLiteral("stdio:") + c.file, testenv::ClipMp4()};
            QElapsedTimer clock;
            clock.start();
            const CliRun r = clitest::RunCli(args, {.home = home});
            EXPECT_LT(clock.elapsed(), PlainCommandMs() + (clone ? 1000 : 5000));
            EXPECT_EQ(2, r.exitCode) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
            EXPECT_FALSE(r.out.contains(QLatin1String("Completed"))) << "work began: " << r.out.toStdString();
        }
    }
    // Nothing was written into any of them.
    EXPECT_EQ(0, QFileInfo(empty).size());
    EXPECT_FALSE(QFileInfo::exists(dangling));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
}

// A named pipe where a run journal would be never makes a command wait at its start.
TEST(CliEndings, AJournalThatIsANamedPipeIsPassedOver) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString journals = home + QStringLiteral("/data/TrovikDVDCreatorPro/runs");
    ASSERT_TRUE(QDir().mkpath(journals));
    const QString fifo = journals + QStringLiteral("/run-4242-1.journal");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    PlainCommandMs();
    QElapsedTimer clock;
    clock.start();
    const CliRun r = clitest::RunCli({QStringLiteral("drives")}, {.home = home});
    EXPECT_LT(clock.elapsed(), PlainCommandMs() + 1000);
    EXPECT_EQ(0, r.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.log.contains(QLatin1String("is left alone: not a regular file"))) << r.log.toStdString();
    struct stat st {};
    EXPECT_EQ(0, ::lstat(QFile::encodeName(fifo).constData(), &st));
}

// Ctrl-C as the clone begins stops it: no success and no image. Ctrl-C after a command has
// reported its success changes nothing: exit status 0, the file stays, for every command.
TEST(CliEndings, StopSignalsFollowTheJobsEnding) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    {
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        QProcess p;
        Start(p, {QStringLiteral("clone"), fx.folder, QStringLiteral("--output-folder"), out}, home);
        ASSERT_TRUE(p.waitForStarted());
        ::kill(pid_t(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString said = QString::fromUtf8(p.readAll());
        EXPECT_FALSE(said.contains(QLatin1String("successfully"))) << said.toStdString();
        EXPECT_NE(0, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 130);
        EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    const struct {
        const char* what;
        QStringList args;
    } cases[] = {
        {"clone", {QStringLiteral("clone"), fx.folder}},
        {"extract", {QStringLiteral("extract"), fx.folder, QStringLiteral("--format"), QStringLiteral("mpeg")}},
        {"convert", {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mpeg"), testenv::ClipMp4()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        QProcess p;
        Start(p, c.args + QStringList{QStringLiteral("--output-folder"), out}, home);
        ASSERT_TRUE(p.waitForStarted());
        QByteArray seen;
        bool signalled = false;
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(10);
            seen += p.readAll();
            if (!signalled && seen.contains("created successfully")) {
                ::kill(pid_t(p.processId()), SIGINT);
                signalled = true;
            }
        }
        seen += p.readAll();
        ASSERT_TRUE(signalled) << seen.toStdString();
        EXPECT_EQ(QProcess::NormalExit, p.exitStatus()) << seen.toStdString();
        EXPECT_EQ(0, p.exitCode()) << seen.toStdString();
        EXPECT_EQ(1, QDir(out).entryList(QDir::Files).size());
    }
}

// Two conversions at once by one user write one log: it decodes as UTF-16LE, with one
// byte-order mark at its start, no NUL characters, every line whole, both runs in it.
TEST(CliEndings, TwoRunsAtOnceShareOneWholeLog) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QProcess runs[2];
    for (int i = 0; i < 2; ++i) {
        const QString out = testenv::ScratchDir(QStringLiteral("out%1").arg(i));
        Start(runs[i],
              {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("avi"), QStringLiteral("--output-folder"),
               out, testenv::ClipMp4()},
              home);
    }
    for (QProcess& p : runs) {
        ASSERT_TRUE(p.waitForFinished(300000));
        EXPECT_EQ(0, p.exitCode()) << p.readAll().toStdString();
    }
    QFile f(home + QStringLiteral("/data/TrovikDVDCreatorPro/TrovikDVDCreatorPro_log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    ASSERT_EQ(0, raw.size() % 2);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    EXPECT_FALSE(text.contains(QChar(0)));
    EXPECT_FALSE(text.contains(QChar(0xFEFF)));
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    const QStringList lines = text.split(QLatin1String("\r\n"));
    // A line of a message with its own line breaks has no stamp; a line cut into by another
    // has a second stamp or start line inside it.
    const QRegularExpression stamp(QStringLiteral(R"(\d\d+:\d\d:\d\d\.\d{3}'\d{3} - | --------- Log Started - )"));
    int starts = 0;
    for (const QString& line : lines) {
        auto it = stamp.globalMatch(line);
        int found = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            EXPECT_EQ(0, m.capturedStart()) << line.toStdString();
            ++found;
        }
        EXPECT_LE(found, 1) << line.toStdString();
        starts += line.startsWith(QLatin1String(" --------- Log Started"));
    }
    EXPECT_EQ(2, starts);
}
