// One file through the encoder: the arguments it gets, success and failure, stop, and
// a real conversion.
#include "EngineTestSupport.h"

#include "engine/EngineExceptions.h"
#include "engine/ExternalConverter.h"
#include "engine/FfmpegProcess.h"
#include "engine/MediaDuration.h"
#include "engine/OutputCheck.h"
#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <thread>
#include <fstream>
#include <sys/wait.h>

using namespace enginetest;

namespace {

QStringList ReadNulSeparated(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList items;
    for (const QByteArray& item : f.readAll().split('\0'))
        items << QString::fromUtf8(item);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

bool Exists(const QString& path) {
    return QFileInfo::exists(path);
}

using ExternalConverterTest = EngineFixture;

} // namespace

// The log tells the steps of a conversion in their order: the command line is built (and
// logged as such) between the start of Convert and the start of the encoder.
TEST_F(ExternalConverterTest, TheLogShowsTheCommandLineBuiltBeforeTheEncoderStarts) {
    const QString dir = testenv::ScratchDir("log");
    QFile::copy(testenv::ClipMp4(), dir + "/in.mp4");
    SetEncoderPath(WriteScript(dir, "encoder", "exit 0"));
    const QString logPath = dir + "/log.txt";
    ASSERT_TRUE(OpenLog(logPath));
    ExternalConverter converter(dir + "/in.mp4", dir + "/out.avi", AviParameters(), nullptr);
    converter.Convert();
    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    const qsizetype convert = log.indexOf("ExternalConverter::Convert");
    const qsizetype built = log.indexOf("ExternalConverter::GetCommandLine", convert);
    const qsizetype started = log.indexOf("ffmpeg_process.Start();", convert);
    EXPECT_GE(convert, 0) << log.toStdString();
    EXPECT_GT(built, convert) << log.toStdString();
    EXPECT_GT(started, built) << log.toStdString();
}

TEST_F(ExternalConverterTest, HostileFileNamesReachTheEncoderUnchanged) {
    const QString dir = testenv::ScratchDir("we \"ird\" $dir");
    const QString input = dir + "/-i \"q\" 'x' $HOME `id`.mp4";
    const QString output = dir + "/-y $(touch pwned) \"out\".avi";
    QFile::copy(testenv::ClipMp4(), input);
    SetEncoderPath(WriteScript(dir, "encoder", QString("printf '%s\\0' \"$@\" > '%1/args'").arg(dir)));

    ExternalConverter converter(input, output, AviParameters(), nullptr);
    EXPECT_EQ(3, converter.Duration()); // the probe read the oddly named file
    converter.Convert();

    const QStringList got = ReadNulSeparated(dir + "/args");
    ASSERT_GE(got.size(), 4);
    EXPECT_EQ(converter.GetArguments().mid(0, got.size() - 1), got.mid(0, got.size() - 1));
    EXPECT_EQ(input, got[1]);
    // The encoder writes through our descriptor of a temporary file beside the output, never
    // by a name in the output folder; nothing is left of it after the failed run.
    EXPECT_TRUE(got.last().startsWith(QStringLiteral("/dev/fd/"))) << got.last().toStdString();
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(ParsePendingOutputName(name)) << name.toStdString();
    EXPECT_FALSE(Exists(dir + "/pwned"));
    EXPECT_EQ(0, host.ffmpegFailed);
}

TEST_F(ExternalConverterTest, FailureHandsOverAndLeavesNoUnfinishedFile) {
    const struct {
        const char* name;
        const char* script; // nullptr: no encoder at all
        bool outputBefore;  // a file (not ours) is at the output path already
        bool failed;
        bool outputAfter;
    } cases[] = {
        {"exit 1 after progress", "printf 'size=1kB time=00:00:01.00 bitrate=1\\r' >&2; : > \"$OUT\"; exit 1",
         false, true, false},
        {"killed by a signal", ": > \"$OUT\"; kill -9 $$", false, true, false},
        {"success with an empty output", ": > \"$OUT\"; exit 0", false, false, false},
        {"success with junk", "printf 'not a video' > \"$OUT\"; exit 0", false, false, false},
        {"missing encoder", nullptr, false, true, false},
        {"failure keeps a file that was there", "exit 1", true, true, true},
        {"silent past the limit: a hang", ": > \"$OUT\"; sleep 10", false, true, false},
    };
    FfmpegProcess::SetSilenceLimit(300);
    const QString clip = testenv::ClipMp4();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testenv::ScratchDir("fail");
        const QString output = dir + "/out.avi";
        if (c.outputBefore) {
            QFile f(output);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        SetEncoderPath(c.script ? WriteScript(dir, "encoder", c.script) : dir + "/no-such-encoder");
        host.ffmpegFailed = 0;
        RecordingReceiver receiver;
        ExternalConverter converter(clip, output, AviParameters(), &receiver);
        converter.Convert();
        EXPECT_EQ(c.failed ? 1 : 0, host.ffmpegFailed);
        EXPECT_EQ(c.failed, converter.SecondEngineRan());
        EXPECT_EQ(c.outputAfter, Exists(output));
        if (!c.failed && !c.outputAfter) { // exit code 0, but nothing that reads back as media
            std::lock_guard guard(host.lock);
            EXPECT_TRUE(!host.errors.isEmpty() && host.errors.last().contains("could not be created"));
        }
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(ParsePendingOutputName(name)) << S(name); // no temporary file is left
        if (c.script && std::string(c.script).find("time=") != std::string::npos) {
            EXPECT_EQ((std::vector<Ping>{{'p', 33}}), receiver.Pings());
        }
    }
}

TEST_F(ExternalConverterTest, StopEndsTheEncoderWithoutSecondEngine) {
    const QString dir = testenv::ScratchDir("stop");
    const QString output = dir + "/out.avi";
    SetEncoderPath(WriteScript(dir, "encoder",
                               "echo $$ > '" + dir +
                                   "/pid'; : > \"$OUT\"; i=0; while :; do i=$((i+1)); "
                                   "printf 'frame=%d size=1kB time=00:00:00.%02d bitrate=1\\r' $i $i >&2; "
                                   "echo partial >> \"$OUT\"; " +
                                   kNap + "; done"));
    RecordingReceiver receiver;
    platform::CancelToken stop;
    receiver.onPing = [&stop](const Ping& p) {
        if (p.kind == 'p')
            stop.Cancel(); // the user presses Stop
    };
    ExternalConverter converter(testenv::ClipMp4(), output, AviParameters(), &receiver, &stop);
    EXPECT_THROW(converter.Convert(), stop_by_user_exception);

    QFile pidFile(dir + "/pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(-1, ::kill(pid, 0)); // killed and reaped: not even a zombie is left
    EXPECT_EQ(ESRCH, errno);
    EXPECT_EQ(0, host.ffmpegFailed);
    EXPECT_FALSE(converter.SecondEngineRan());
    EXPECT_FALSE(Exists(output));
}

// The encoder prints nothing for long stretches: the stop must not wait for it to print.
TEST_F(ExternalConverterTest, StopEndsASilentEncoderAtOnce) {
    const QString dir = testenv::ScratchDir("silent stop");
    const QString output = dir + "/out.avi";
    SetEncoderPath(WriteScript(dir, "encoder",
                               "echo $$ > '" + dir + "/pid'; : > \"$OUT\"; sleep 10 & echo $! > '" + dir +
                                   "/helper'; wait"));
    // The stop comes once the encoder runs (its pid file is there), whatever the probe took.
    QElapsedTimer sinceStop;
    platform::CancelToken stop;
    std::thread stopper([&] {
        for (int i = 0; i < 1000 && !QFile::exists(dir + "/helper"); ++i)
            QThread::msleep(10);
        QThread::msleep(300);
        sinceStop.start();
        stop.Cancel();
    });
    ExternalConverter converter(testenv::ClipMp4(), output, AviParameters(), nullptr, &stop);
    EXPECT_THROW(converter.Convert(), stop_by_user_exception);
    stopper.join();
    const qint64 elapsed = sinceStop.elapsed();
    EXPECT_LT(elapsed, 1500); // the fault is a wait of 10 s

    for (const char* name : {"/pid", "/helper"}) {
        QFile pidFile(dir + name);
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
        ASSERT_GT(pid, 0);
        bool gone = false; // or a zombie left to init, which reaps it
        for (int i = 0; i < 100 && !gone; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            gone = line.empty() || (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z');
            if (!gone)
                QThread::msleep(10);
        }
        EXPECT_TRUE(gone) << name;
    }
    EXPECT_EQ(0, host.ffmpegFailed);
    EXPECT_FALSE(Exists(output));
}

// The program is killed (SIGTERM, no handler) while the encoder writes: nothing is left under
// the output's name, and the next start removes the temporary file.
TEST_F(ExternalConverterTest, AKilledRunLeavesNoFileUnderTheFinalName) {
    const QString dir = testenv::ScratchDir("killed");
    const QString output = dir + "/out/clip_new.avi";
    QDir().mkpath(dir + "/out");
    SetEncoderPath(WriteScript(dir, "encoder",
                               "exec 3>>\"$OUT\"; i=0; while :; do i=$((i+1)); echo partial >&3; "
                               "[ $i = 3 ] && : > '" + dir + "/writing'; " + kNap + "; done"));
    const QString clip = testenv::ClipMp4();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ExternalConverter converter(clip, output, AviParameters(), nullptr);
        converter.Convert();
        ::_exit(0);
    }
    for (int i = 0; i < 500 && !Exists(dir + "/writing"); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(Exists(dir + "/writing"));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(Exists(output));
    const QStringList left = QDir(dir + "/out").entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(1, left.size());
    EXPECT_TRUE(ParsePendingOutputName(left.first()));
    // The encoder died with its parent; the next start sweeps what it wrote.
    for (int i = 0; i < 100 && SweepLeftovers({dir + "/out"}) == 0; ++i)
        QThread::msleep(10);
    QThread::msleep(100);
    EXPECT_EQ(QStringList(), QDir(dir + "/out").entryList(QDir::Files | QDir::Hidden));
}

// A real conversion with ffmpeg, started with file names that look like options.
TEST_F(ExternalConverterTest, RealEncoderWritesAnAviAndReportsProgress) {
    const QString dir = testenv::ScratchDir("real \"run\" $x");
    const QString input = "-clip $HOME \"q\".mp4";
    const QString output = "-out 'a' $(x).avi";
    ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), dir + "/" + input));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);

    RecordingReceiver receiver;
    ExternalConverter converter(input, output, AviParameters(), &receiver);
    converter.Convert();
    QDir::setCurrent(previous);

    EXPECT_EQ(0, host.ffmpegFailed);
    EXPECT_GE(receiver.MaxPercent(), 90);
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format=format_name:stream=codec_name,codec_tag_string",
                 "-of", "default=noprint_wrappers=1", dir + "/" + output});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString info = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(0, probe.exitCode()) << S(QString::fromUtf8(probe.readAllStandardError()));
    EXPECT_TRUE(info.contains("format_name=avi")) << S(info);
    EXPECT_TRUE(info.contains("codec_name=mpeg4")) << S(info);
    EXPECT_TRUE(info.contains("codec_tag_string=DIVX")) << S(info);
    EXPECT_TRUE(info.contains("codec_name=mp3")) << S(info);
}

// An MP4 with its index in front, cut to 40 %: the encoder ends with success and 3.6 s of the
// 10 s. The file is kept and the short result is reported with it.
TEST_F(ExternalConverterTest, AnOutputShortOfItsSourceIsReported) {
    const QString full = testenv::MakeClip(
        "faststart_10s.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f", "lavfi", "-i",
                              "sine=duration=10", "-c:v", "libx264", "-c:a", "aac", "-movflags", "+faststart", "-shortest"});
    ASSERT_FALSE(full.isEmpty());
    const QString dir = testenv::ScratchDir("short");
    QFile in(full);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile cut(dir + "/cut.mp4");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(in.read(in.size() * 4 / 10));
    cut.close();

    ExternalConverter converter(dir + "/cut.mp4", dir + "/cut_new.avi", AviParameters(), nullptr);
    converter.Convert();
    EXPECT_EQ(0, host.ffmpegFailed);
    EXPECT_TRUE(Exists(dir + "/cut_new.avi"));
    std::lock_guard guard(host.lock);
    ASSERT_EQ(1, host.errors.size());
    EXPECT_TRUE(host.errors[0].startsWith("\"" + dir + "/cut_new.avi\" is shorter than its source: 3."))
        << S(host.errors[0]);
    EXPECT_TRUE(host.errors[0].endsWith(" of 10.0 s; the source may be damaged")) << S(host.errors[0]);
}

TEST(OutputCheck, ClearlyShorterMeansTwoSecondsAndFivePercent) {
    const struct {
        double output, source;
        bool shorter;
    } cases[] = {
        {3.6, 10.0, true}, {7.9, 10.0, true},  {8.1, 10.0, false}, // 2 s is the least
        {7197, 7200, false}, {6800, 7200, true},                    // 5 % of a long film
        {-1, 10.0, false}, {1.0, -1, false},                       // unknown durations
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shorter, IsClearlyShorter(c.output, c.source)) << c.output << " of " << c.source;
}

TEST(MediaDuration, ARelativeNameThatLooksLikeAProtocolIsAFile) {
    // "concat:b.mp4" is a file of its own; read as FFmpeg's concat protocol it would be b.mp4.
    const QString dir = testenv::ScratchDir("protocol_name");
    ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), dir + "/concat:b.mp4")); // 3 s
    const QString shortClip = testenv::MakeClip(
        "duration_1s.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4"});
    ASSERT_TRUE(QFile::copy(shortClip, dir + "/b.mp4"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    const double seconds = ProbeDurationSeconds("concat:b.mp4");
    QDir::setCurrent(before);
    EXPECT_EQ(seconds, 3.0);
}

// A video CD has no 16:9 flag: a wide clip is letterboxed into its 4:3 picture, never
// stretched. The first frame of a white 1280x720 clip: black rows at the top and the bottom.
TEST_F(ExternalConverterTest, AWideClipOnAVideoCdHasBarsTopAndBottom) {
    const QString clip = testenv::MakeClip(
        QStringLiteral("white_1280x720.mp4"),
        {"-f", "lavfi", "-i", "color=c=white:size=1280x720:rate=25:duration=1", "-f", "lavfi", "-i",
         "sine=duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    const QString out = testenv::ScratchDir(QStringLiteral("vcd")) + QStringLiteral("/wide.mpg");
    EncodingParameters p;
    p.targetKind = L"vcd";
    p.videoCodec = L"pal-vcd";
    p.width = 352;
    p.height = 288;
    p.channels = 2;
    ExternalConverter converter(clip, out, p, nullptr);
    converter.Convert();
    ASSERT_EQ(0, host.ffmpegFailed);

    QProcess frame;
    frame.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", out, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                           "gray", "-"});
    ASSERT_TRUE(frame.waitForFinished(60000));
    const QByteArray gray = frame.readAllStandardOutput();
    ASSERT_EQ(gray.size(), 352 * 288) << S(QString::fromUtf8(frame.readAllStandardError()));
    const auto rowLevel = [&](int row) {
        int sum = 0;
        for (int x = 0; x < 352; ++x)
            sum += static_cast<unsigned char>(gray[row * 352 + x]);
        return sum / 352;
    };
    // 16:9 in a 4:3 picture of 288 rows: 216 rows of picture, 36 black rows above and below.
    for (const int row : {2, 30, 257, 285})
        EXPECT_LT(rowLevel(row), 40) << "row " << row << " is a bar";
    for (const int row : {40, 144, 250})
        EXPECT_GT(rowLevel(row), 180) << "row " << row << " is picture";
}
