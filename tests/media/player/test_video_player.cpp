/*
 * Drives CVideoPlayer end to end on clips that ffmpeg makes from lavfi sources. TestSurface stands
 * in for the window: it queues the player's callbacks onto the Qt event loop, records pictures,
 * positions, ends, quits and messages, and calls Stop when a position reaches 100 %. The tests
 * never block on the player; they call player methods, then spin the loop with WaitFor or
 * RunEvents until the recorded state shows the expected outcome. Pause switches between paused and
 * playing, Seek takes a percentage, and Play with true opens a file paused.
 */
#include "media/player/VideoPlayer.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// Wraps a lavfi source description as one ffmpeg input group.
QStringList Lavfi(const QString& source) {
    return {"-f", "lavfi", "-i", source};
}

// Three seconds of 16:9 colour bars with a tone and a key frame every 10 frames. The -shortest
// option ends the file when its shorter stream ends.
QString ClipAv169() {
    return testenv::MakeClip("player-av169.mp4",
                             Lavfi("pal75bars=size=320x180:rate=25:duration=3") +
                                 Lavfi("sine=frequency=440:sample_rate=44100:duration=3") +
                                 QStringList{"-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt",
                                             "yuv420p", "-c:a", "aac", "-shortest"});
}

QString ClipVideo43() {
    return testenv::MakeClip("player-video43.mp4", Lavfi("pal75bars=size=320x240:rate=25:duration=3") +
                                                       QStringList{"-c:v", "libx264", "-preset", "veryfast",
                                                                   "-g", "10", "-pix_fmt", "yuv420p", "-an"});
}

// 720x576 with a sample aspect of 16:15, which displays as 4:3.
QString ClipPal1615() {
    return testenv::MakeClip(
        "player-pal1615.mp4",
        Lavfi("pal75bars=size=720x576:rate=25:duration=2:sar=16/15") +
            QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", "-an"});
}

QString ClipAudio() {
    return testenv::MakeClip("player-audio.m4a", Lavfi("sine=frequency=440:sample_rate=44100:duration=3") +
                                                     QStringList{"-c:a", "aac"});
}

// MPEG-2 video with MP2 sound in a transport stream; the first test uses it cut to 60 %.
QString ClipAvTs() {
    return testenv::MakeClip("player-av.ts",
                             Lavfi("pal75bars=size=320x240:rate=25:duration=3") +
                                 Lavfi("sine=frequency=440:sample_rate=44100:duration=3") +
                                 QStringList{"-c:v", "mpeg2video", "-g", "10", "-c:a", "mp2", "-shortest"});
}

// An elementary stream: no container, so no duration.
QString ClipRawH264() {
    return testenv::MakeClip("player-raw.h264",
                             Lavfi("pal75bars=size=320x240:rate=25:duration=2") +
                                 QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "10",
                                             "-pix_fmt", "yuv420p", "-f", "h264"});
}

// 10 s: red for 5 s, then blue, with sound; one key frame only (at the start), as
// encoders make for short clips, so a seek must land on it and decode its way forward.
QString ClipRedThenBlue(const QString& name, const QStringList& codec) {
    // The filter graph labels a red and a blue 5 s source and joins them with concat. The caller's
    // codec list chooses the encoder and key-frame spacing; -g 250 at 25 fps leaves the 10 s clip
    // with only its first key frame.
    return testenv::MakeClip(name, Lavfi("color=c=red:size=160x120:rate=25:duration=5[a];"
                                         "color=c=blue:size=160x120:rate=25:duration=5[b];[a][b]concat=n=2") +
                                       Lavfi("sine=frequency=440:sample_rate=44100:duration=10") + codec);
}

// Only the centre pixel is sampled, which is enough to tell the two plain colours apart.
bool IsMostlyBlue(const QImage& image) {
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.blue() > 150 && c.red() < 100;
}

bool IsMostlyRed(const QImage& image) {
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 150 && c.blue() < 100;
}

// The first `percent` of `source`, copied into the scratch folder under `name`.
QString Truncated(const QString& source, int percent, const QString& name) {
    // Open failures are EXPECTs, so the test carries on and the path is still returned.
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString path = testenv::ScratchDir("player") + "/" + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The size is cut by an integer percentage, rounded down; e.g. 1000 bytes at 60 % writes 600
    // bytes.
    out.write(bytes.left(bytes.size() * percent / 100));
    return path;
}

// Black here means every pixel has grey level 0, not merely dark.
bool IsBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 0)
                return false;
    return true;
}

// Runs the event loop until `done` or the time is up (generous bounds, not a measure).
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    // A condition that is already true returns at once, without running the loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    // Polls every 5 ms. The loop ends on success or once the elapsed time passes the limit, and ok
    // tells the two endings apart.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return ok;
}

void RunEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Waits for an amount of time rather than a condition. The extra second of margin keeps the
    // timeout from ending the wait first.
    WaitFor([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
}

// The window's side as far as the player sees it: posts through the event loop, keeps
// what it is shown, and stops the player when the position reaches 100 %.
class TestSurface : public PlayerSurface {
public:
    // Set by the fixture so that OnPlayerPosition can call Stop.
    CVideoPlayer* player = nullptr;
    // Tests that need the player left at its end without a Stop clear this.
    bool stopAtEnd = true;
    int pictures = 0;
    int blackPictures = 0;
    QImage last;
    std::vector<std::pair<int, int>> positions;
    int ends = 0;
    int quits = 0;
    QStringList messages;

    // Tasks run later on the application's event loop, so callbacks reach the test only while
    // WaitFor or RunEvents spins that loop.
    void PostToSurfaceThread(std::function<void()> task) override {
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    }
    void ShowPicture(const QImage& picture) override {
        // Every picture must already be scaled to the 151x113 area given to Init.
        EXPECT_EQ(QSize(151, 113), picture.size());
        ++pictures;
        blackPictures += IsBlack(picture);
        last = picture;
    }
    void OnPlayerPosition(int elapsed, int total) override {
        positions.emplace_back(elapsed, total);
        // The percentage is truncated; e.g. 2990 of 3000 gives 99, so only the final position
        // counts as the end. A total of 0 never counts as an end.
        if (total > 0 && int(elapsed * 100.0 / total) >= 100) {
            ++ends;
            if (stopAtEnd)
                player->Stop();
        }
    }
    void OnPlayerQuit() override { ++quits; }
    void ShowPlayerMessage(const QString& text) override { messages << text; }
};

class VideoPlayerTest : public ::testing::Test {
protected:
    // The log is opened once for the suite, at TROVIK_PLAYER_TEST_LOG or else under the test root,
    // unless a log is already open.
    static void SetUpTestSuite() {
        // The player's log lines help when a case fails.
        if (!IsLogOpen())
            OpenLog(qEnvironmentVariable("TROVIK_PLAYER_TEST_LOG", testenv::Root() + "/player-log.txt"));
        SetLogTimestamps(true);
    }
    void SetUp() override {
        surface.player = &player;
        // The area at (0,0) sized 151x113 matches the size that ShowPicture checks.
        ASSERT_TRUE(player.Init(0, 0, 151, 113, &surface));
    }
    TestSurface surface;
    CVideoPlayer player;
};

} // namespace

TEST_F(VideoPlayerTest, PlaysToTheEndThenStopRewindsAndPauses) {
    struct Case {
        const char* name;
        QString path;
    };
    // The truncated stream checks that a cut-off file still plays through to an end notification.
    const Case cases[] = {
        {"video and sound", ClipAv169()},
        {"video only", ClipVideo43()},
        {"sound only", ClipAudio()},
        {"truncated transport stream", Truncated(ClipAvTs(), 60, "cut.ts")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The surface's counters last across cases within one test, so each case resets what it
        // checks and compares the black-picture count against its value from before.
        surface.positions.clear();
        surface.ends = 0;
        const int blackBefore = surface.blackPictures;
        ASSERT_TRUE(player.Play(c.path));
        EXPECT_TRUE(player.IsOpen());
        EXPECT_TRUE(player.IsPlaying());
        // Positions must never go backwards during normal playback.
        ASSERT_TRUE(WaitFor([&] { return surface.ends > 0; })) << "no end notification";
        for (size_t i = 1; i < surface.positions.size(); ++i)
            EXPECT_GE(surface.positions[i].first, surface.positions[i - 1].first)
                << "position went back at " << i;

        // The window's Stop at 100 %: rewound, paused, black.
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_TRUE(player.IsOpen());
        // After the Stop, a black picture must arrive and the clock must drop back under 0.5 s.
        ASSERT_TRUE(
            WaitFor([&] { return surface.blackPictures > blackBefore && player.GetPlayedTime() < 0.5; }));
        EXPECT_EQ(0, player.GetCurrentPosition());

        // Play again: it starts from the beginning.
        surface.positions.clear();
        // Pause on a paused player resumes playback.
        player.Pause();
        EXPECT_TRUE(player.IsPlaying());
        ASSERT_TRUE(WaitFor([&] { return surface.positions.size() >= 3; }));
        EXPECT_EQ(0, surface.positions.front().first);
        // Still exactly one end, the one from the first run.
        EXPECT_EQ(1, surface.ends);
        player.CloseFile();
        EXPECT_FALSE(player.IsOpen());
    }
}

TEST_F(VideoPlayerTest, FileWithoutDurationPlaysAndReportsItsEnd) {
    surface.stopAtEnd = false;
    ASSERT_TRUE(player.Play(ClipRawH264()));
    ASSERT_TRUE(WaitFor([&] { return surface.ends > 0; }));
    EXPECT_EQ(0, player.GetTotalDuration());
    ASSERT_GE(surface.positions.size(), 2u);
    // While playing, every position carries a total of 0. The last one is reported as (1,1), which
    // OnPlayerPosition reads as 100 %.
    for (size_t i = 0; i + 1 < surface.positions.size(); ++i)
        EXPECT_EQ(0, surface.positions[i].second) << "a total while playing";
    EXPECT_EQ(std::make_pair(1, 1), surface.positions.back()); // the end, counted as 100 %
}

TEST_F(VideoPlayerTest, PauseHoldsTheClockAndResumeContinuesWithoutAJump) {
    for (const QString& path : {ClipAv169(), ClipVideo43()}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(player.Play(path));
        // Playback runs for at least 0.6 s first, so that there is a clock value to hold during
        // the pause.
        ASSERT_TRUE(WaitFor([&] { return player.GetPlayedTime() >= 0.6; }));
        player.Pause();
        EXPECT_FALSE(player.IsPlaying());
        const double paused = player.GetPlayedTime();
        RunEvents(1500);
        EXPECT_NEAR(paused, player.GetPlayedTime(), 0.1) << "the clock moved while paused";

        const int picturesBefore = surface.pictures;
        player.Pause();
        QElapsedTimer sinceResume;
        sinceResume.start();
        RunEvents(300);
        const double resumed = player.GetPlayedTime();
        const double wall = sinceResume.elapsed() / 1000.0;
        // About 300 ms after resuming, the clock may lag the paused value by at most 0.05 s, and
        // may be ahead of it by at most the wall time plus 0.5 s.
        EXPECT_GE(resumed, paused - 0.05);
        EXPECT_LE(resumed - paused, wall + 0.5) << "the clock jumped over the pause";
        EXPECT_GT(surface.pictures, picturesBefore);
        player.CloseFile();
    }
}

TEST_F(VideoPlayerTest, SeekToTheMiddleAndBackToTheStart) {
    ASSERT_TRUE(player.Play(ClipAv169()));
    ASSERT_TRUE(WaitFor([&] { return !surface.positions.empty(); }));
    // GetTotalDuration is given in whole seconds, and the clip is 3 s.
    EXPECT_EQ(3, player.GetTotalDuration());

    player.Pause();
    // 50 % of 3 s is 1.5 s, so the clock must land between 1.0 and 2.3 s.
    player.Seek(50);
    ASSERT_TRUE(WaitFor([&] { return player.GetPlayedTime() > 1.0; }));
    EXPECT_LT(player.GetPlayedTime(), 2.3);
    surface.positions.clear();
    player.Pause();
    ASSERT_TRUE(WaitFor([&] { return surface.positions.size() >= 3; }));
    // After resuming from 1.5 s, no position may report whole second 0.
    for (const auto& [elapsed, total] : surface.positions)
        EXPECT_GE(elapsed, 1);

    const int blackBefore = surface.blackPictures;
    player.Pause();
    // Here the player is paused, and seeking to 0 must bring a black picture and a clock under 0.5
    // s.
    player.Seek(0);
    ASSERT_TRUE(WaitFor([&] { return surface.blackPictures > blackBefore; }));
    ASSERT_TRUE(WaitFor([&] { return player.GetPlayedTime() < 0.5; }));
}

// While paused the decoders take nothing from their queues, so a second seek finds the
// first one's flush mark still queued; the decoders must still count both seeks, or every
// later picture and the end of the file belong to a run that is already over.
TEST_F(VideoPlayerTest, SeveralSeeksWhilePausedThenPlayingOn) {
    for (const QString& path : {ClipAv169(), ClipVideo43()}) {
        SCOPED_TRACE(path.toStdString());
        // Opened paused, so all three seeks happen while the decoders take nothing from their
        // queues.
        ASSERT_TRUE(player.Play(path, true));
        ASSERT_TRUE(WaitFor([&] { return surface.pictures > 0; }));
        for (int percent : {30, 60, 40}) {
            player.Seek(percent);
            RunEvents(200); // the demultiplexer carries each seek out on its own
        }
        const int picturesBefore = surface.pictures;
        surface.ends = 0;
        surface.positions.clear();
        player.Pause();
        ASSERT_TRUE(WaitFor([&] { return surface.ends > 0; })) << "the end of the file was not noticed";
        EXPECT_GT(surface.pictures, picturesBefore + 5);
        ASSERT_FALSE(surface.positions.empty());
        // The last seek went to 40 % of 3 s, which is 1.2 s, so the first position must be at
        // least 1.
        EXPECT_GE(surface.positions.front().first, 1); // played on from the last seek's target
        player.CloseFile();
    }
}

// A seek goes to the chosen point and keeps the state: paused, the picture of the new
// point shows at once; playing, it plays on from there (not from where it was).
TEST_F(VideoPlayerTest, SeekShowsThePictureOfTheNewPointPausedOrPlaying) {
    // The same red-then-blue content in two containers, each with a different video and audio
    // encoder.
    const QString clips[] = {
        ClipRedThenBlue("player-redblue.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-pix_fmt",
                                               "yuv420p", "-c:a", "aac"}),
        ClipRedThenBlue("player-redblue.avi", {"-c:v", "mpeg4", "-g", "250", "-c:a", "libmp3lame"}),
    };
    for (const QString& clip : clips) {
        SCOPED_TRACE(clip.toStdString());
        surface.last = QImage();
        ASSERT_TRUE(player.Play(clip, true));
        ASSERT_TRUE(WaitFor([&] { return surface.pictures > 0 && !IsBlack(surface.last); }));
        EXPECT_TRUE(IsMostlyRed(surface.last));

        // paused: the picture changes to the new point and the player stays paused
        player.Seek(80);
        // 80 % of 10 s is 8 s, in the blue half. The 5 s limit allows for decoding forward from
        // the only key frame.
        ASSERT_TRUE(WaitFor([&] { return IsMostlyBlue(surface.last); }, 5000)) << "the picture did not move";
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_NEAR(8.0, player.GetPlayedTime(), 0.5);

        // back to the start while paused: its picture again, not a black area
        player.Seek(20);
        // 20 % is 2 s, back in the red half.
        ASSERT_TRUE(WaitFor([&] { return IsMostlyRed(surface.last); }, 5000));
        EXPECT_NEAR(2.0, player.GetPlayedTime(), 0.5);

        // playing: after the seek every position is at or past the target
        player.Pause();
        ASSERT_TRUE(WaitFor([&] { return player.GetPlayedTime() > 2.3; }));
        surface.positions.clear();
        surface.ends = 0;
        surface.stopAtEnd = false;
        // 70 % is 7 s. Because stopAtEnd is off, the end is counted without a Stop that would
        // rewind the player.
        player.Seek(70);
        ASSERT_TRUE(WaitFor([&] { return IsMostlyBlue(surface.last); }, 5000));
        EXPECT_TRUE(player.IsPlaying());
        ASSERT_TRUE(WaitFor([&] { return surface.ends > 0; }));
        int beforeTarget = 0;
        bool seenEight = false;
        for (const auto& [elapsed, total] : surface.positions) {
            // Whole seconds 3 to 6 would mean that playback continued from the old point instead
            // of jumping to 7.
            beforeTarget += elapsed >= 3 && elapsed < 7; // 2 s before the seek is taken: allowed
            seenEight = seenEight || elapsed == 8;
        }
        EXPECT_EQ(0, beforeTarget);
        EXPECT_TRUE(seenEight) << "the last seconds were skipped";
        // Restores the default so the next clip in the loop gets a Stop at its end.
        surface.stopAtEnd = true;
        player.CloseFile();
    }
}

TEST_F(VideoPlayerTest, OpenedPausedShowsTheFirstPictureFittedIntoTheArea) {
    struct Case {
        const char* name;
        QString path;
        QRect picture;
    };
    // The expected rectangles are the same ones FitPictureRect gives for these shapes in the
    // layout test.
    const Case cases[] = {
        {"16:9", ClipAv169(), QRect(0, 14, 151, 84)},
        {"720x576 at 16:15", ClipPal1615(), QRect(0, 0, 150, 113)},
        {"4:3", ClipVideo43(), QRect(0, 0, 150, 113)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.pictures = 0;
        surface.positions.clear();
        ASSERT_TRUE(player.Play(c.path, true));
        ASSERT_TRUE(WaitFor([&] { return surface.pictures > 0; }));
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_TRUE(surface.positions.empty()) << "position messages while paused";
        const QImage& image = surface.last;
        // pal75bars: the leftmost bar is white, the rightmost black.
        for (int y = 0; y < image.height(); ++y) {
            const bool inside = y >= c.picture.top() && y <= c.picture.bottom();
            // The picture's left column must be bright in the picture rows and dark in the
            // letterbox rows.
            EXPECT_EQ(inside, qGray(image.pixel(c.picture.left(), y)) > 128) << "row " << y;
        }
        // Every column right of the picture must be black, since the bars end black and any border
        // is black.
        for (int x = c.picture.right() + 1; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                ASSERT_EQ(0, qGray(image.pixel(x, y))) << "bar pixel " << x << "," << y;
        player.CloseFile();
    }
}

TEST_F(VideoPlayerTest, SoundOnlyFileDrawsTheOscilloscope) {
    ASSERT_TRUE(player.Play(ClipAudio()));
    // Any pure white pixel counts as a drawn waveform.
    auto hasWaveform = [&] {
        if (surface.last.isNull())
            return false;
        for (int y = 0; y < surface.last.height(); ++y)
            for (int x = 0; x < surface.last.width(); ++x)
                if (surface.last.pixel(x, y) == qRgb(255, 255, 255))
                    return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(hasWaveform));
    EXPECT_EQ(3, player.GetTotalDuration());
}

TEST_F(VideoPlayerTest, AnotherFileReplacesThePlayingOneAndQuitAsksForANewStart) {
    ASSERT_TRUE(player.Play(ClipAv169()));
    ASSERT_TRUE(WaitFor([&] { return surface.positions.size() >= 2; }));

    ASSERT_TRUE(player.Play(ClipVideo43()));
    // The reported path changes to the new file.
    EXPECT_EQ(ClipVideo43(), player.GetFilePath());
    surface.positions.clear();
    ASSERT_TRUE(WaitFor([&] { return surface.positions.size() >= 3; }));
    // 4:3 fills the whole height; the 16:9 picture would leave the top rows black.
    EXPECT_GT(qGray(surface.last.pixel(0, 2)), 128);

    // After Quit and its callback, the player is neither initialised nor open, and Init must be
    // called again before Play.
    player.Quit();
    ASSERT_TRUE(WaitFor([&] { return surface.quits == 1; }));
    EXPECT_FALSE(player.IsInitialised());
    EXPECT_FALSE(player.IsOpen());
    ASSERT_TRUE(player.Init(0, 0, 151, 113, &surface));
    surface.positions.clear();
    ASSERT_TRUE(player.Play(ClipAudio()));
    ASSERT_TRUE(WaitFor([&] { return surface.positions.size() >= 3; }));
}

TEST_F(VideoPlayerTest, UnreadableFilesFailCleanly) {
    const QString dir = testenv::ScratchDir("player");
    const QString text = dir + "/notes.avi";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("These are only a few lines of text,\nnot a video at all.\n");
    }
    const QString empty = dir + "/empty.mp4";
    // Creates a zero-byte file; the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        QString path;
    };
    // Half of an MP4 must fail to open, whereas the transport stream cut to 60 % plays in the
    // first test.
    const Case cases[] = {
        {"truncated mp4", Truncated(ClipAv169(), 50, "half.mp4")},
        {"text renamed .avi", text},
        {"empty file", empty},
        {"missing file", dir + "/missing.mpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(player.Play(c.path));
        EXPECT_FALSE(player.IsOpen());
        EXPECT_EQ(0, player.GetTotalDuration());
        // Gives any queued callbacks time to arrive, so the check shows that none of them brought
        // a picture.
        RunEvents(100);
        EXPECT_EQ(0, surface.pictures);
    }
    // The player is still usable.
    ASSERT_TRUE(player.Play(ClipVideo43()));
    ASSERT_TRUE(WaitFor([&] { return surface.pictures > 0; }));
}
