// The command-line front end as a user runs it: a separate process with its own settings.
#include "CliRunner.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"
#include "cli/CommandLine.h"
#include "workflow/SecondEngineSettings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>
#include <cstdio>

namespace {

using clitest::CliRun;

// Short local names over the shared runner, so each test reads as single calls with a home and
// optional extra variables.
QProcessEnvironment FreshUser(const QString& home) { return clitest::FreshUserEnvironment(home); }

// Runs as the current user with the session kept; only the home and the extra variables differ
// from the defaults.
CliRun Cli(const QStringList& args, const QString& home, const QProcessEnvironment& extra = {}) {
    return clitest::RunCli(args, {.home = home, .extra = extra});
}

QString ReadLog(const QString& home) { return clitest::ReadCliLog(home); }

} // namespace

// Every malformed command line ends with status 2 and prints the convert usage on stderr,
// whichever command was wrong, while --help alone ends with 0. All cases share one home because
// none of them gets as far as converting anything.
TEST(Cli, UsageErrors) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    struct Case {
        QStringList args;
    };
    // Cases cover no command, a command without its files, an unknown format, options the command
    // does not take, too many sources, an unknown option and targets that do not fit the command.
    const Case cases[] = {{{}},
                          {{QStringLiteral("convert")}},
                          {{QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mkv"), QStringLiteral("a.avi")}},
                          {{QStringLiteral("convert"), QStringLiteral("--quality"), QStringLiteral("12"), QStringLiteral("a.avi")}},
                          {{QStringLiteral("burn"), QStringLiteral("a.avi")}},
                          {{QStringLiteral("extract")}},
                          {{QStringLiteral("extract"), QStringLiteral("a.iso"), QStringLiteral("b.iso")}},
                          {{QStringLiteral("extract"), QStringLiteral("--format"), QStringLiteral("dvd"), QStringLiteral("a.iso")}},
                          {{QStringLiteral("clone")}},
                          {{QStringLiteral("drives"), QStringLiteral("--bogus")}},
                          {{QStringLiteral("clone"), QStringLiteral("a"), QStringLiteral("b")}},
                          {{QStringLiteral("clone"), QStringLiteral("a"), QStringLiteral("--target"), QStringLiteral("cd")}},
                          {{QStringLiteral("convert"), QStringLiteral("--target"), QStringLiteral("image"), QStringLiteral("a.avi")}}};
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args, home);
        EXPECT_EQ(2, r.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage: trovik-cli convert")));
    }
    EXPECT_EQ(0, Cli({QStringLiteral("--help")}, home).exitCode);
}

// The usage is answered without the engine's libraries; a command runs in the engine's
// program, in the same process, and says so when that program is missing.
TEST(Cli, HelpLoadsNoMediaLibraryAndOnlyDvdRunsLoadTheDisplayLibraries) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QProcessEnvironment loader;
    // LD_DEBUG=files makes the dynamic loader report on stderr each library it opens, so the test
    // can read which libraries a run pulled in.
    loader.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const CliRun help = Cli({QStringLiteral("--help")}, home, loader);
    EXPECT_EQ(0, help.exitCode);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: trovik-cli convert")));
    // libc is in every such report, so its presence proves the report was captured and that the
    // absence checks below are meaningful.
    EXPECT_TRUE(help.err.contains(QStringLiteral("libc.so"))) << "the loader's report is missing";
    for (const char* lib : {"libavcodec", "libavformat", "libQt6", "libdbus", "libSDL2", "libburn"})
        EXPECT_FALSE(help.err.contains(QLatin1String(lib))) << lib;

    // A command that makes no DVD loads the engine but not the display libraries (the DVD
    // menu's painter and, with it, Qt Gui and D-Bus).
    const CliRun info = Cli({QStringLiteral("dvd-info"), home + QStringLiteral("/none")}, home, loader);
    // A disc folder that does not exist fails with status 1, but only after the engine's media
    // libraries were loaded, as the loader report shows.
    EXPECT_EQ(1, info.exitCode);
    EXPECT_TRUE(info.err.contains(QStringLiteral("libavformat")));
    for (const char* lib : {"libQt6Gui", "libdbus", "libSDL2", "trovik-menu-painting"})
        EXPECT_FALSE(info.err.contains(QLatin1String(lib))) << lib;

    // A copy of the program outside its install folder cannot find the engine's program, so even
    // the drives command fails with status 1 and says it cannot start.
    const QString alone = home + QStringLiteral("/bin/trovik-cli");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"), alone));
    QProcess p;
    p.setProcessEnvironment(FreshUser(home));
    p.start(alone, {QStringLiteral("drives")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(1, p.exitCode());
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("cannot start")));
}

TEST(Cli, ConvertsToAviOnAFreshAccount) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    // The copy's result is not checked here; a failed copy would show up as a failed conversion
    // below.
    QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
    const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("avi"),
                       QStringLiteral("--output-folder"), QStringLiteral("OUT"), QStringLiteral("clip.mp4")},
                      home);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    // The output takes the input's base name with _new added, inside OUT resolved against the
    // working folder, which is home.
    const QString out = home + QStringLiteral("/OUT/clip_new.avi");
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"%1\" created successfully.").arg(out))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Converting to AVI... Completed: 100.00%")));

    QProcess probe;
    // ffprobe prints the container's format name and the first video stream's codec and tag as
    // comma-separated values; the file must be an AVI holding MPEG-4 video tagged DIVX.
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=format_name:stream=codec_name,codec_tag_string"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), out});
    probe.waitForFinished(30000);
    const QString info = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("mpeg4,DIVX"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("avi"))) << info.toStdString();

    const QString log = ReadLog(home);
    // The log must begin with its start banner and record the conversion under the dialog's
    // convert handler name.
    EXPECT_TRUE(log.startsWith(QStringLiteral(" --------- Log Started - "))) << log.left(80).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("CTrovikVideoConverter1Dlg::OnButtonConvert")));

    // --format applied to that run only: the stored choice is still the first-run DVD.
    QFile conf(home + QStringLiteral("/config/Trovik Soft/Trovik DVD Creator Pro.conf"));
    // Reads the settings file the run wrote under the scratch config folder; OutputFormat=4 there
    // shows that the format given on the command line was not stored.
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("OutputFormat=4"));
}

// An input that is not a video fails the run with status 1 and is named on stderr, yet the good
// input after it is still converted into a non-empty MPEG file.
TEST(Cli, RefusedFileFailsTheRun) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QFile text(home + QStringLiteral("/notes.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("not a video");
    text.close();
    QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
    const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mpeg"),
                       QStringLiteral("--output-folder"), home, QStringLiteral("notes.txt"), QStringLiteral("clip.mp4")},
                      home);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_TRUE(r.err.contains(QStringLiteral("notes.txt"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/clip_new.mpg")).size() > 0);
}

// Ctrl-C, SIGTERM and SIGHUP stop the run alike; the exit status names the signal.
TEST(Cli, StopSignalsStopTheRun) {
    // Expected statuses follow the convention of 128 plus the signal number: SIGINT 2 gives 130,
    // SIGTERM 15 gives 143 and SIGHUP 1 gives 129.
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
        // The script named through TROVIK_FFMPEG acts as the encoder: it writes its process id to
        // encoder.pid in the working folder and prints a progress line every 0.2 s without end, so
        // the run stays inside the conversion until signalled.
        const QString encoder = home + QStringLiteral("/slow-encoder");
        QFile script(encoder);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\necho $$ > encoder.pid\n"
                     "while true; do printf 'frame=1 time=00:00:01.00 x\\r' >&2; sleep 0.2; done\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess p;
        QProcessEnvironment env = FreshUser(home);
        env.insert(QStringLiteral("TROVIK_FFMPEG"), encoder);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home);
        p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
                {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("avi"),
                 QStringLiteral("--output-folder"), home, QStringLiteral("clip.mp4")});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray seen;
        // Polls for up to 300 rounds of at most 100 ms, about 30 s, until the conversion status
        // appears, so the signal arrives while the encoder script is running.
        for (int i = 0; i < 300 && !seen.contains("Converting to AVI"); ++i) {
            p.waitForReadyRead(100);
            seen += p.readAllStandardOutput();
        }
        ASSERT_TRUE(seen.contains("Converting to AVI")) << seen.toStdString();
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(QProcess::NormalExit, p.exitStatus());
        EXPECT_EQ(c.exitCode, p.exitCode());
        EXPECT_TRUE(p.readAllStandardError().contains("Conversion canceled by user!"));
        // The stop in words: the status lines after it, and the stop flag in the log.
        seen += p.readAllStandardOutput();
        // The stop message must come first and a 0.00% status line after it; searching from
        // `canceled` enforces that order.
        const qsizetype canceled = seen.indexOf("Conversion canceled!\n");
        EXPECT_GE(canceled, 0) << seen.toStdString();
        EXPECT_GT(seen.indexOf("Completed: 0.00%\n", canceled), canceled) << seen.toStdString();
        const QString log = ReadLog(home);
        // The log must show the stop flag cleared at the start and set later, after the signal.
        EXPECT_TRUE(log.contains(QStringLiteral("StopFlag set to: 0"))) << log.toStdString();
        EXPECT_GT(log.indexOf(QStringLiteral("StopFlag set to: 1")), log.indexOf(QStringLiteral("StopFlag set to: 0")));
        // A stopped conversion leaves no partial output file in the home folder.
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/clip_new.avi")));
        QFile pidFile(home + QStringLiteral("/encoder.pid"));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const pid_t encoderPid = pid_t(pidFile.readAll().trimmed().toInt());
        ASSERT_GT(encoderPid, 0);
        // Signal 0 sends nothing and only tests for the process, so -1 shows that no process with
        // the encoder's id remains.
        EXPECT_EQ(-1, ::kill(encoderPid, 0)); // stopped and reaped
    }
}

// A signal that arrives once the conversion has finished and said so does not turn the
// finished run into a stopped one: the exit status stays 0, as for clone.
TEST(Cli, SignalAfterAFinishedConvertExitsZero) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
    QProcess p;
    p.setProcessEnvironment(FreshUser(home));
    p.setWorkingDirectory(home);
    // Merged channels, so the success line is seen on whichever stream the program prints it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
            {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mpeg"),
             QStringLiteral("--output-folder"), home, QStringLiteral("clip.mp4")});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray seen;
    bool signalled = false;
    // Reads in steps of 20 ms until the program ends, sending SIGTERM once, as soon as the success
    // line has been seen.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        seen += p.readAll();
        if (!signalled && seen.contains("created successfully")) {
            ::kill(pid_t(p.processId()), SIGTERM);
            signalled = true;
        }
    }
    seen += p.readAll();
    ASSERT_TRUE(seen.contains("created successfully")) << seen.toStdString();
    EXPECT_EQ(QProcess::NormalExit, p.exitStatus());
    // A signal after success must leave status 0 and the finished MPEG file in place.
    EXPECT_EQ(0, p.exitCode()) << seen.toStdString();
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/clip_new.mpg")).size() > 0);
}

TEST(Cli, ConvertsWithTheSecondEngineWithoutFfmpeg) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
    QProcessEnvironment noEncoder;
    // A path that does not exist as the encoder rules out the external encoder, so the conversion
    // must go through the second engine.
    noEncoder.insert(QStringLiteral("TROVIK_FFMPEG"), QStringLiteral("/nonexistent"));
    const CliRun r =
        Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("mpeg"),
             QStringLiteral("--output-folder"), QStringLiteral("OUT"), QStringLiteral("clip.mp4")},
            home, noEncoder);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    const QString out = home + QStringLiteral("/OUT/clip_new.mpg");
    EXPECT_GT(QFileInfo(out).size(), 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"%1\" created successfully.").arg(out)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Converting to MPEG... Completed:"))) << r.out.toStdString();
    const QString log = ReadLog(home);
    // The log must record the second engine's convert path and that the external encoder was not
    // used.
    EXPECT_TRUE(log.contains(QStringLiteral("CTrovikVideoConverter1Dlg::ConvertUsingNCT")));
    EXPECT_TRUE(log.contains(QStringLiteral("Not Using FFMpeg!")));
}

// A second engine that cannot be created ends the command with a failure status and its
// message (the program used to end with status 0 there).
TEST(Cli, MissingSecondEngineFailsTheRun) {
    // Runs the command inside this test process through RunCli from CommandLine.h with the second
    // engine's codecs reported missing. The flag is cleared again before any check, so a failing
    // check does not leave it set for later tests.
    SetNctCodecsMissing(true);
    CliOptions options;
    options.command = QStringLiteral("convert");
    options.files << testenv::ClipMp4();
    // Output and error go to temporary files so that the message can be read back after the call.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCli(options, out, err);
    SetNctCodecsMissing(false);
    EXPECT_EQ(kExitFailed, status);
    std::rewind(err);
    char text[512] = {};
    // Reads at most 511 bytes; the zeroed buffer keeps the text terminated for the failure
    // message.
    const size_t n = std::fread(text, 1, sizeof text - 1, err);
    EXPECT_TRUE(QString::fromLocal8Bit(text, qsizetype(n)).contains(
        QStringLiteral("Could not create control 1. Reinstalling the program will fix this issue.")))
        << text;
    std::fclose(out);
    std::fclose(err);
}

namespace {
// The percentages of the status lines that start with `prefix`.
std::vector<double> Percentages(const QString& out, const QString& prefix) {
    // Takes each line that starts with `prefix` followed by " Completed: ", skips those 12
    // characters and parses up to the percent sign. For the prefix "Converting to AVI..." the line
    // "Converting to AVI... Completed: 45.00%" gives 45. Lines where the percent sign is missing
    // or comes first are skipped.
    std::vector<double> values;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(prefix + QStringLiteral(" Completed: "))) {
            // "… Completed: 45.00%", possibly followed by " (File 1 of 1, about 1 min left)"
            const QString rest = line.mid(prefix.size() + 12);
            const qsizetype percent = rest.indexOf(QLatin1Char('%'));
            if (percent > 0)
                values.push_back(rest.left(percent).toDouble());
        }
    return values;
}

// Asks ffprobe for the first video stream's duration in seconds; output that does not parse as a
// number gives 0, which fails the closeness checks that use this value.
double VideoSeconds(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=duration"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
}
} // namespace

// Extracting from a large disc image first merges the title's video files into one file under
// TMPDIR and then converts it; the two phases report progress on one shared scale.
TEST(Cli, ExtractsTheMainTitleOfAnImageOnAFreshAccount) {
    const auto& large = testenv::LargeDvd();
    const QString iso = testenv::LargeDvdIso();
    ASSERT_FALSE(iso.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QProcessEnvironment tmp;
    // A private TMPDIR inside home lets the test check afterwards that the merge file was removed.
    tmp.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    QDir().mkpath(home + QStringLiteral("/tmp"));
    const CliRun r = Cli({QStringLiteral("extract"), iso, QStringLiteral("--format"), QStringLiteral("avi"),
                          QStringLiteral("--output-folder"), QStringLiteral("OUT")},
                         home, tmp);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    // The AVI is named after the disc's label.
    const QString made = home + QStringLiteral("/OUT/") + large.label + QStringLiteral(".avi");
    EXPECT_TRUE(r.out.contains(QLatin1Char('"') + made + QStringLiteral("\" created successfully."))) << r.out.toStdString();
    // The output must last within one second of the first chain of the first title set.
    EXPECT_NEAR(VideoSeconds(made), large.titleSets[0].chainSeconds[0], 1.0);
    EXPECT_TRUE(QDir(home + QStringLiteral("/tmp")).isEmpty()) << "the merge file is gone";

    const std::vector<double> merge = Percentages(r.out, QStringLiteral("Merge DVD video files into one file..."));
    const std::vector<double> convert = Percentages(r.out, QStringLiteral("Converting to AVI..."));
    ASSERT_GE(merge.size(), 2u) << r.out.toStdString();
    ASSERT_GE(convert.size(), 2u) << r.out.toStdString();
    EXPECT_TRUE(std::is_sorted(merge.begin(), merge.end()));
    EXPECT_TRUE(std::is_sorted(convert.begin(), convert.end()));
    EXPECT_GT(merge.front(), 0.0);
    // The merge phase ends at exactly 50%, the conversion continues from there, and its last
    // status line is above 90% but below 100%.
    EXPECT_DOUBLE_EQ(merge.back(), 50.0);
    EXPECT_GE(convert.front(), 50.0); // the conversion takes over where the merge ended
    EXPECT_LT(convert.back(), 100.0);
    EXPECT_GT(convert.back(), 90.0);
    // The merge comes first, then the conversion.
    EXPECT_LT(r.out.indexOf(QStringLiteral("Merge DVD video files into one file... Completed: 50.00%")),
              r.out.indexOf(QStringLiteral("Converting to AVI... Completed:")));
}

// Extract takes the title dvd-info marks (the longest, the drive lists' main movie), or the one
// named with --title as dvd-info numbers the disc's titles, and the file is as long as listed.
TEST(Cli, ExtractsTheTitleDvdInfoMarksOrTheOneAskedFor) {
    const auto& titles = testenv::TitlesDvd();
    const auto& shortDisc = testenv::ShortTitlesDvd();
    const auto& three = testenv::ThreeTitlesDvd();
    // Three fixture discs: one with two titles, one with three shorter titles, and one whose three
    // titles are spread over two title sets.
    ASSERT_TRUE(titles.Ok() && shortDisc.Ok() && three.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const struct {
        const testenv::DvdFixture* disc;
        int title;    // --title; 0: none
        int expected; // the title that comes out
        int marked;   // the title dvd-info marks
        QString tmpdir;
    } cases[] = {
        {&titles, 0, 1, 1, {}},
        {&titles, 2, 2, 1, {}},
        // Title set 1 holds titles of 6 and 4 s, title set 2 one of 8 s.
        {&three, 0, 3, 3, {}},
        {&three, 2, 2, 3, {}},
        // A TMPDIR that is not there: the merge file goes to the fallback folder.
        {&shortDisc, 0, 3, 3, home + QStringLiteral("/no-such-tmp")},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc->label.toStdString() + " --title " + std::to_string(c.title));
        const CliRun info = Cli({QStringLiteral("dvd-info"), c.disc->folder}, home);
        ASSERT_EQ(0, info.exitCode) << info.err.toStdString();
        // "  Title 3: 00:00:08 (8.00 s), title set 2, ..." — the disc's titles, numbered 1..n.
        std::map<int, double> listed;
        std::vector<int> numbers;
        int marked = 0;
        // Matches lines like the example: group 1 is the title number, 2 the seconds, 3 the title
        // set and 4 the rest of the line, where the default title carries "extracted by default".
        // The example line lists title 3 as 8.00 s.
        const QRegularExpression line(QStringLiteral(R"(^  Title (\d+): \d\d:\d\d:\d\d \(([\d.]+) s\), title set (\d+)(.*)$)"),
                                      QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(info.out); it.hasNext();) {
            const auto m = it.next();
            numbers.push_back(m.captured(1).toInt());
            listed[m.captured(1).toInt()] = m.captured(2).toDouble();
            if (m.captured(4).contains(QLatin1String("extracted by default")))
                marked = m.captured(1).toInt();
        }
        // Titles must be numbered 1, 2, 3 and so on in output order, with no gaps.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], int(i) + 1) << info.out.toStdString();
        EXPECT_EQ(marked, c.marked) << info.out.toStdString();
        // The expected title must be listed, since its listed length is what the output's length
        // is compared with.
        ASSERT_TRUE(listed.count(c.expected)) << info.out.toStdString();

        QStringList args{QStringLiteral("extract"), c.disc->folder, QStringLiteral("--format"), QStringLiteral("avi"),
                         QStringLiteral("--output-folder"), QStringLiteral("OUT%1").arg(++run)};
        if (c.title > 0)
            args << QStringLiteral("--title") << QString::number(c.title);
        QProcessEnvironment env;
        if (!c.tmpdir.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), c.tmpdir);
        const CliRun r = Cli(args, home, env);
        ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
        const QString made = home + QStringLiteral("/OUT%1/").arg(run) + c.disc->label + QStringLiteral(".avi");
        EXPECT_TRUE(r.out.contains(QLatin1Char('"') + made + QStringLiteral("\" created successfully.")))
            << r.out.toStdString();
        // The extracted AVI must be within 1.5 s of the length dvd-info listed for the title that
        // should have been taken.
        EXPECT_NEAR(VideoSeconds(made), listed[c.expected], 1.5);
    }

    // A title set the disc does not have: said on stderr before anything is merged.
    const CliRun none = Cli({QStringLiteral("extract"), titles.folder, QStringLiteral("--title"), QStringLiteral("7"),
                             QStringLiteral("--output-folder"), QStringLiteral("OUT-none")},
                            home);
    EXPECT_EQ(1, none.exitCode);
    EXPECT_TRUE(none.err.contains(QStringLiteral("no title 7 to extract; its titles are 1, 2."))) << none.err.toStdString();
    EXPECT_FALSE(none.out.contains(QStringLiteral("Merge DVD video files"))) << none.out.toStdString();
}

// A VCD run with the disc image target: the CD comes out as clip.cue and clip.bin in the
// output folder, a VCD 2.0 that vcdimager's reader knows; an unknown recorder is a usage error.
TEST(Cli, VcdToDiscImageOnAFreshAccount) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QFile::copy(testenv::ClipMp4(), home + QStringLiteral("/clip.mp4"));
    const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"),
                          QStringLiteral("--device"), QStringLiteral("image"), QStringLiteral("--output-folder"),
                          QStringLiteral("OUT"), QStringLiteral("clip.mp4")},
                         home);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString();
    // The CD image is a cue sheet plus a bin file named after the input, and nothing else is left
    // in OUT.
    const QString cue = home + QStringLiteral("/OUT/clip.cue");
    EXPECT_TRUE(r.err.contains(QStringLiteral("CD created successfully!"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(cue));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Burning CD... Completed: 100.00%"))) << r.out.toStdString();
    EXPECT_EQ(QDir(home + QStringLiteral("/OUT")).entryList(QDir::Files),
              (QStringList{QStringLiteral("clip.bin"), QStringLiteral("clip.cue")}));
    QProcess info;
    // vcd-info from vcdimager reads the cue sheet and must recognise VCD 2.0.
    info.start(QStringLiteral("vcd-info"), {QStringLiteral("--cue-file"), cue});
    info.waitForFinished(30000);
    EXPECT_TRUE(info.readAll().contains("VCD 2.0 detected"));

    // A device path that is not a known recorder is a usage error with status 2.
    const CliRun unknown = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"),
                                QStringLiteral("--device"), QStringLiteral("/dev/sr9"), QStringLiteral("clip.mp4")},
                               home);
    EXPECT_EQ(2, unknown.exitCode);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("no recorder /dev/sr9"))) << unknown.err.toStdString();

    // Recording a CD into a stdio: file is refused as a usage error because that target is for
    // DVDs only, and no file is created.
    const CliRun toFile = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"),
                               QStringLiteral("--device"), QStringLiteral("stdio:cd.img"), QStringLiteral("clip.mp4")},
                              home);
    EXPECT_EQ(2, toFile.exitCode);
    EXPECT_TRUE(toFile.err.contains(QStringLiteral("DVD only"))) << toFile.err.toStdString();
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/cd.img")));
}

TEST(Cli, ClonesToLabelledImagesAndLeavesNoWorkFolder) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const QString temp = testenv::ScratchDir(QStringLiteral("temp"));
    const QString out = home + QStringLiteral("/images");
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TMPDIR"), temp);
    struct Case {
        QString source;
        QString image; // made in `out`; empty: the run fails
        int exitCode;
        const char* says;
    };
    // The disc folder gives label.iso. The image of the same disc then gives label(1).iso because
    // the first name is taken. A folder without a disc fails with status 1.
    const Case cases[] = {
        {fx.folder, fx.label + QStringLiteral(".iso"), 0, nullptr},
        {fx.iso, fx.label + QStringLiteral("(1).iso"), 0, nullptr},
        {home, QString(), 1, "Couldn't find any DVD Video discs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const CliRun r = Cli({QStringLiteral("clone"), c.source, QStringLiteral("--target"), QStringLiteral("image"),
                              QStringLiteral("--output-folder"), out},
                             home, extra);
        EXPECT_EQ(c.exitCode, r.exitCode) << r.err.toStdString();
        if (c.says)
            EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // The success line must name the image exactly once.
        if (!c.image.isEmpty()) // named once, as the success dialog names it
            EXPECT_EQ(r.out.count(QLatin1Char('"') + QDir(out).filePath(c.image) + QStringLiteral("\" created successfully.")), 1)
                << r.out.toStdString();
        // After every case, the failed one included, TMPDIR must be empty with hidden entries
        // counted, so no work folder is left.
        EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    // Exactly the two images are in the output folder, compared as a name-sorted list.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{fx.label + QStringLiteral("(1).iso"), fx.label + QStringLiteral(".iso")}));

    // The recorder code writes the copy into a file as onto a blank DVD: the image's bytes.
    const CliRun toFile = Cli({QStringLiteral("clone"), fx.folder, QStringLiteral("--target"),
                               QStringLiteral("stdio:images/copy.img")},
                              home, extra);
    EXPECT_EQ(0, toFile.exitCode) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.err.contains(QLatin1String("DVD copying completed successfully"))) << toFile.err.toStdString();
    // A blank medium that is there at once is no reason to print a wait for one.
    EXPECT_FALSE(toFile.err.contains(QLatin1String("Waiting for disc"))) << toFile.err.toStdString();
    QFile image(QDir(out).filePath(fx.label + QStringLiteral(".iso")));
    QFile copy(QDir(out).filePath(QStringLiteral("copy.img")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    const QByteArray imageBytes = image.readAll();
    // The file written through the recorder path must start with the same bytes as the image made
    // from the folder.
    EXPECT_TRUE(copy.read(imageBytes.size()) == imageBytes) << "cmp -n <image size> differs";
    const CliRun taken = Cli({QStringLiteral("clone"), fx.folder, QStringLiteral("--target"),
                              QStringLiteral("stdio:images/copy.img")},
                             home, extra);
    // Recording again onto the file that now exists is refused with status 2.
    EXPECT_EQ(2, taken.exitCode);
    EXPECT_TRUE(taken.err.contains(QLatin1String("already exists"))) << taken.err.toStdString();

    // An unknown recorder is a usage error for clone too, with the same wording as for convert.
    const CliRun noRecorder = Cli({QStringLiteral("clone"), fx.folder, QStringLiteral("--target"), QStringLiteral("/dev/sr9")}, home);
    EXPECT_EQ(2, noRecorder.exitCode);
    EXPECT_TRUE(noRecorder.err.contains(QLatin1String("no recorder /dev/sr9"))) << noRecorder.err.toStdString();
}

namespace {

// Every file under `root` with its size and time, the program's diagnostic log left out.
QStringList FilesUnder(const QString& root) {
    // Lists every file below root recursively as path, size and modification time in milliseconds,
    // sorted, skipping names that end in _log.txt. Two listings therefore differ if any file was
    // added, removed, resized or rewritten.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        if (!f.fileName().endsWith(QLatin1String("_log.txt")))
            files << QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

} // namespace

// The plan of a run without the run: the playing time, how it fits the disc and the encoder's
// command lines; nothing converted, nothing written, and a run that cannot be made says so.
TEST(Cli, DryRunPrintsThePlanAndWritesNothing) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), home + QLatin1Char('/') + QLatin1String(name)));
    // Nine hours in a few kilobytes: one small picture a minute.
    const QString long9h = testenv::MakeClip(
        QStringLiteral("nine_hours.mkv"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("color=c=black:size=64x64:rate=1/60:duration=32400"),
                                           QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    // The snapshot is taken after the clips are made, so only the dry runs are judged.
    const QStringList before = FilesUnder(home);

    const CliRun dvd = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                            QStringLiteral("--dry-run"), QStringLiteral("--output-folder"), QStringLiteral("OUT"),
                            QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")},
                           home);
    EXPECT_EQ(0, dvd.exitCode) << dvd.err.toStdString();
    // The three copies of the clip total nine seconds, 1% of a DVD-5 at 8.0 Mbit/s in one pass,
    // with one encoder command line per input and so three " -i ".
    EXPECT_TRUE(dvd.out.contains(QStringLiteral("Total: 0:00:09 on one DVD-5 at 8.0 Mbit/s, 1 % full, one pass"))) << dvd.out.toStdString();
    EXPECT_EQ(dvd.out.count(QStringLiteral(" -i ")), 3) << dvd.out.toStdString();
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) // whole paths, as typed from the home folder
        EXPECT_TRUE(dvd.out.contains(QStringLiteral(" -i %1/%2 ").arg(home, QLatin1String(name)))) << dvd.out.toStdString();
    // Either spelling of an 8,000,000 bit/s video rate is accepted.
    EXPECT_TRUE(dvd.out.contains(QStringLiteral(" -b:v 8000000")) || dvd.out.contains(QStringLiteral(" -vb 8000000")))
        << dvd.out.toStdString();

    // --select 2 plans only the second file: the total still counts all three, but the plan is one
    // CD and one encoder command.
    const CliRun vcd = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("vcd"),
                            QStringLiteral("--dry-run"), QStringLiteral("--select"), QStringLiteral("2"),
                            QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")},
                           home);
    EXPECT_EQ(0, vcd.exitCode) << vcd.err.toStdString();
    EXPECT_TRUE(vcd.out.contains(QStringLiteral("Total: 0:00:09 in all; the selected file: 0:00:03 on 1 CD")))
        << vcd.out.toStdString();
    EXPECT_EQ(vcd.out.count(QStringLiteral(" -i ")), 1) << vcd.out.toStdString();

    // The 32400 s clip is nine hours, too long for a single-layer DVD: status 1, and no encoder
    // command is printed.
    const CliRun tooLong = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                                QStringLiteral("--dry-run"), long9h},
                               home);
    EXPECT_EQ(1, tooLong.exitCode);
    EXPECT_TRUE(tooLong.err.contains(QStringLiteral("9:00:00 is too long for one DVD"))) << tooLong.err.toStdString();
    EXPECT_FALSE(tooLong.out.contains(QStringLiteral(" -i "))) << tooLong.out.toStdString();

    // The same nine hours fit a double-layer disc; a disc the run fills shows both passes.
    const CliRun dvd9 = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                             QStringLiteral("--disc-size"), QStringLiteral("dvd9"), QStringLiteral("--dry-run"), long9h},
                            home);
    EXPECT_EQ(0, dvd9.exitCode) << dvd9.err.toStdString();
    EXPECT_TRUE(dvd9.out.contains(QStringLiteral("on one DVD-9 at "))) << dvd9.out.toStdString();
    EXPECT_TRUE(dvd9.out.contains(QStringLiteral("% full, two passes"))) << dvd9.out.toStdString();
    EXPECT_TRUE(dvd9.err.contains(QStringLiteral("the picture will be poor"))) << dvd9.err.toStdString();
    for (const char* pass : {" -pass 1 ", " -pass 2 "})
        EXPECT_EQ(dvd9.out.count(QLatin1String(pass)), 1) << dvd9.out.toStdString();
    // The two-pass plan carries these encoder options, and its first pass drops the audio and
    // writes its output to /dev/null.
    EXPECT_TRUE(dvd9.out.contains(QStringLiteral(" -bf 2 -trellis 1 -mbd rd "))) << dvd9.out.toStdString();
    EXPECT_TRUE(dvd9.out.contains(QStringLiteral(" -an -y /dev/null"))) << dvd9.out.toStdString();
    // --encoding best asks for two passes even for a short clip that fills only 1% of the disc.
    const CliRun best = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                             QStringLiteral("--encoding"), QStringLiteral("best"), QStringLiteral("--dry-run"),
                             QStringLiteral("a.mp4")},
                            home);
    EXPECT_TRUE(best.out.contains(QStringLiteral("8.0 Mbit/s, 1 % full, two passes"))) << best.out.toStdString();
    EXPECT_EQ(best.out.count(QStringLiteral(" -pass ")), 2) << best.out.toStdString();

    // Any file added, removed or touched by the dry runs, the log aside, fails this check.
    EXPECT_EQ(before, FilesUnder(home)) << "a dry run writes nothing";
}

// A title with more audio streams than a DVD title holds: the user is told before anything
// is converted, and the disc keeps the first eight.
TEST(Cli, TracksADvdCannotTakeAreSaidBeforeConverting) {
    QStringList args;
    // Input 0 is a test pattern and inputs 1 to 9 are sine tones of distinct pitch, 350 Hz up to
    // 750 Hz in steps of 50.
    for (int i = 0; i <= 9; ++i)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << (i == 0 ? QStringLiteral("testsrc=size=160x120:rate=25:duration=1")
                        : QStringLiteral("sine=frequency=%1:duration=1").arg(300 + 50 * i));
    // Each input is mapped as its own stream, so the clip has one video stream and nine audio
    // streams.
    for (int i = 0; i <= 9; ++i)
        args << QStringLiteral("-map") << QString::number(i);
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-c:a") << QStringLiteral("mp2");
    const QString clip = testenv::MakeClip(QStringLiteral("nine-audio.mkv"), args);
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    const CliRun r = Cli({QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd"),
                          QStringLiteral("--device"), QStringLiteral("image"), QStringLiteral("--output-folder"),
                          QStringLiteral("OUT"), clip},
                         home);
    ASSERT_EQ(0, r.exitCode) << r.err.toStdString() << r.out.toStdString();
    // A DVD title holds eight audio tracks, so the run keeps the first eight of the nine and says
    // so on stderr.
    const QString note = QStringLiteral("has 9 audio tracks; a DVD title holds 8, so the first 8 are kept.");
    EXPECT_TRUE(r.err.contains(note)) << r.err.toStdString();
    const QString log = ReadLog(home);
    // The encoder command is found in the log by its -target option; the note about the tracks
    // must come before it.
    const qsizetype told = log.indexOf(QStringLiteral("DVD tracks: "));
    ASSERT_GE(told, 0);
    EXPECT_LT(told, log.indexOf(QStringLiteral(" -target "))) << "said before the encoder starts";
}
