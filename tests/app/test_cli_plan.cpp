// The plan a dry run prints is the run: the same encoder command lines, the same refusals,
// and a dry run leaves no trace.
#include "CliRunner.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>

namespace {

using clitest::CliRun;

// Reads a line as a POSIX shell splits it (plain words and '...' quoting).
QStringList ShellSplit(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == QLatin1Char('\''))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('\'')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char('\\')) {
            continue; // only in '\'' of a quoted quote
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The encoder's argument vectors a dry run printed (without the program).
QList<QStringList> DryRunArguments(const QString& out) {
    QList<QStringList> runs;
    bool inLines = false;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Encoder command lines:")) {
            inLines = true;
            continue;
        }
        if (!inLines || line.isEmpty() || line.startsWith(QLatin1String("Then:")))
            continue;
        runs << ShellSplit(line).mid(1);
    }
    return runs;
}

// A stand-in encoder that writes down its arguments (one run a line, separated by 0x1f)
// and makes nothing.
QString StandInEncoder(const QString& home) {
    const QString path = home + QStringLiteral("/stand-in-encoder");
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> \"$HOME/encoder-runs\"\n"
                 "echo >> \"$HOME/encoder-runs\"\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QList<QStringList> RunArguments(const QString& home) {
    QFile f(home + QStringLiteral("/encoder-runs"));
    QList<QStringList> runs;
    if (!f.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList args = QString::fromUtf8(line).split(QChar(0x1f));
        args.removeLast(); // after the last separator
        runs << args;
    }
    return runs;
}

// The arguments without the output and with the pass log named by its file alone: both lie
// in the run's work folder, which is made when the run starts.
QStringList WithoutOutput(QStringList args) {
    if (!args.isEmpty())
        args.removeLast();
    const int log = int(args.indexOf(QStringLiteral("-passlogfile")));
    if (log >= 0 && log + 1 < args.size())
        args[log + 1] = QFileInfo(args[log + 1]).fileName();
    return args;
}

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString Clip(const char* name, const QString& video, int seconds) {
    return testenv::MakeClip(QString::fromLatin1(name),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("%1:rate=1:duration=%2").arg(video).arg(seconds), QStringLiteral("-c:v"),
                              QStringLiteral("mpeg4")});
}

clitest::CliUser User(const QString& home, const QProcessEnvironment& extra = {}) {
    clitest::CliUser user;
    user.home = home;
    user.extra = extra;
    return user;
}

} // namespace

TEST(CliPlan, DryRunPrintsTheCommandLinesTheRunStarts) {
    const QString wide = Clip("wide_1280x720.mkv", QStringLiteral("color=c=blue:size=1280x720"), 3);
    const QString square = Clip("square_240x240.mkv", QStringLiteral("color=c=red:size=240x240"), 3);
    // Two and a half hours: too long for the table's DVD bit rate, which is lowered.
    const QString longRun = testenv::MakeClip(
        QStringLiteral("two_and_a_half_hours.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=black:size=64x64:rate=1/60:duration=9000"), QStringLiteral("-c:v"),
         QStringLiteral("mpeg4")});
    const struct {
        const char* what;
        QStringList args; // after "convert"; "PROJECT" is replaced by an NTSC project of `wide`
        QString expect;   // in the first command line
    } cases[] = {
        {"1280x720 source", {QStringLiteral("--format"), QStringLiteral("dvd"), wide}, QStringLiteral(" -aspect 16:9")},
        {"1:1 source", {QStringLiteral("--format"), QStringLiteral("dvd"), square}, QStringLiteral(" -aspect 4:3 -vf ")},
        {"NTSC disc", {QStringLiteral("--project"), QStringLiteral("PROJECT")}, QStringLiteral(" -target ntsc-dvd ")},
        {"lowered bit rate", {QStringLiteral("--format"), QStringLiteral("dvd"), longRun}, QStringLiteral(" -vb 36")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = testenv::ScratchDir(QStringLiteral("home"));
        QStringList args = {QStringLiteral("convert")};
        for (const QString& a : c.args)
            args << a;
        const int project = int(args.indexOf(QStringLiteral("PROJECT")));
        if (project >= 0) {
            QFile::copy(wide, home + QStringLiteral("/wide.mkv"));
            QFile f(home + QStringLiteral("/ntsc.tdvd"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"kind": "trovik-disc-project", "version": 1,
                        "disc": {"format": "dvd", "tvSystem": "ntsc"},
                        "titles": [{"source": "wide.mkv"}]})");
            f.close();
            args[project] = f.fileName();
        }
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("TROVIK_FFMPEG"), StandInEncoder(home));
        const QStringList before = FilesUnder(home);

        const CliRun dry = clitest::RunCli(args + QStringList{QStringLiteral("--dry-run")}, User(home, extra));
        EXPECT_EQ(0, dry.exitCode) << dry.err.toStdString();
        EXPECT_EQ(before, FilesUnder(home)) << "a dry run writes nothing, no log and no folder";
        const QList<QStringList> planned = DryRunArguments(dry.out);
        // One line, or two when the disc is full (two passes).
        ASSERT_GE(planned.size(), 1) << dry.out.toStdString();
        ASSERT_LE(planned.size(), 2) << dry.out.toStdString();
        // The vector names the DVD's rate -b:v (the target would override -vb); the log keeps -vb.
        const QString inVector = QString(c.expect).replace(QStringLiteral("-vb"), QStringLiteral("-b:v"));
        EXPECT_TRUE(planned.last().join(QLatin1Char(' ')).contains(inVector.trimmed())) << dry.out.toStdString();

        const CliRun run = clitest::RunCli(args + QStringList{QStringLiteral("--device"), QStringLiteral("image")},
                                           User(home, extra));
        const QList<QStringList> started = RunArguments(home);
        ASSERT_EQ(started.size(), planned.size()) << run.err.toStdString() << run.log.toStdString();
        for (int i = 0; i < started.size(); ++i)
            EXPECT_EQ(WithoutOutput(started[i]), WithoutOutput(planned[i]));
        EXPECT_TRUE(run.log.simplified().contains(c.expect.simplified())) << "the log's text of the line";
    }
}

TEST(CliPlan, DryRunRefusesWhatTheRunRefuses) {
    const QString home = testenv::ScratchDir(QStringLiteral("home"));
    QStringList args = {QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("dvd")};
    for (int i = 0; i < 100; ++i)
        args << testenv::ClipMp4();
    const QStringList before = FilesUnder(home);
    const CliRun dry = clitest::RunCli(args + QStringList{QStringLiteral("--dry-run")}, User(home));
    EXPECT_EQ(1, dry.exitCode);
    EXPECT_TRUE(dry.err.contains(QStringLiteral("A DVD can hold at most 99 videos"))) << dry.err.toStdString();
    EXPECT_FALSE(dry.out.contains(QStringLiteral(" -i "))) << dry.out.toStdString();
    EXPECT_EQ(before, FilesUnder(home));
    const CliRun run = clitest::RunCli(args, User(home));
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.err.contains(QStringLiteral("A DVD can hold at most 99 videos"))) << run.err.toStdString();
}
