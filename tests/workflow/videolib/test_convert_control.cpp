// The conversion's control paths: stopping, unreadable inputs, split disc outputs, and
// the frame-by-frame calls the engine uses directly.
#include "VideoLibClips.h"

#include "support/TestEnv.h"
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/OutputProfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace videolib;

namespace {

// Lists only regular files, so the directory's . and .. entries are left out; an empty list means
// a conversion left nothing behind.
QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files);
}

TEST(ConvertControl, StopDuringTheFrameLoopDeletesTheUnfinishedOutput) {
    // Runs once for a DVD disc output and once for an AVI with MP3 sound, so both kinds of writer
    // face the same stop.
    const OutputSettings formats[] = {DiscOutputSettings(OutputType::Dvd, true, 5000),
                                      AviOutputSettings(0, 25, int(AviAudio::Mp3), 2)};
    for (const OutputSettings& s : formats) {
        const QString dir = testenv::ScratchDir("stop");
        const QString output = dir + "/out" + OutputExtension(s.type);
        int polls = 0;
        // created starts non-empty, so finding it empty afterwards shows that ConvertFile cleared
        // it, not that it was never touched.
        QStringList created{"stale"};
        const VideoResult r = ConvertFile(
            vltest::ClipHd(), output, s, {}, [&] { return ++polls > 40; }, &created);
        EXPECT_EQ(r.status, VideoStatus::Stopped);
        EXPECT_EQ(polls, 41); // asked before every read, and not after it said stop
        EXPECT_TRUE(created.isEmpty());
        // The unfinished output must be gone from disk, not just missing from created.
        EXPECT_TRUE(FilesIn(dir).isEmpty()) << FilesIn(dir).join(' ').toStdString();
    }
}

TEST(ConvertControl, UnreadableInputsFailWithoutLeavingAnOutput) {
    const QString dir = testenv::ScratchDir("bad");
    QFile text(dir + "/notes.avi");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a shopping list, not a video.\n");
    text.close();
    QFile whole(testenv::ClipMp4());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir + "/truncated.mp4");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2)); // the index at the end is lost
    cut.close();
    QFile header(dir + "/header_only.avi"); // an AVI cut inside its headers
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    // Passing the length 16 keeps the embedded zero bytes, which a plain C string would stop at;
    // 200 zero bytes follow the header.
    header.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(200, '\0'));
    header.close();
    // A well-formed AVI whose pictures are all zero bytes: opens, but nothing decodes.
    const QString avi =
        testenv::MakeClip("videolib_mpeg4.avi",
                          {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v", "mpeg4"});
    QFile source(avi);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray data = source.readAll();
    // The loop below needs both tags, with the idx1 index after the movi chunk list.
    const qsizetype movi = data.indexOf("movi"), idx1 = data.indexOf("idx1");
    ASSERT_GT(movi, 0);
    ASSERT_GT(idx1, movi);
    // Walks the chunks between the movi tag and the index, reading each chunk's size as
    // little-endian from the 4 bytes after its id.
    for (qsizetype k = movi + 4; k + 8 <= idx1;) { // chunk: 4-byte id, 4-byte size, payload
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + k + 4);
        // The zeroed length is clamped to end before idx1, so a size read from the file cannot
        // overwrite the index or run past it.
        data.replace(k + 8, qMin<qsizetype>(size, idx1 - k - 8),
                     QByteArray(qMin<qsizetype>(size, idx1 - k - 8), '\0'));
        // Payloads are padded to an even length, so a size of 7 moves 8 + 7 + 1 = 16 bytes to the
        // next chunk.
        k += 8 + size + (size & 1);
    }
    QFile zeros(dir + "/zeros.avi");
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    zeros.write(data);
    zeros.close();

    const struct {
        QString input;
        VideoStatus status;
    } cases[] = {
        {dir + "/notes.avi", VideoStatus::OpenFailed},
        {dir + "/truncated.mp4", VideoStatus::OpenFailed},
        {dir + "/header_only.avi", VideoStatus::OpenFailed},
        {dir + "/missing.avi", VideoStatus::FileNotFound},
        {dir + "/zeros.avi", VideoStatus::ReadVideoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // A fresh output directory for each case means FilesIn sees only what this conversion
        // left.
        const QString outDir = testenv::ScratchDir("bad-out");
        const VideoResult r =
            ConvertFile(c.input, outDir + "/out.mpg", DiscOutputSettings(OutputType::Dvd, true, 5000));
        EXPECT_EQ(r.status, c.status) << StatusName(r.status).toStdString();
        EXPECT_FALSE(r.text.isEmpty());
        EXPECT_TRUE(FilesIn(outDir).isEmpty());
        // The zeroed AVI opens successfully, so the direct VideoFile checks below, which expect
        // opening to fail, run only for the other four inputs.
        if (c.status == VideoStatus::ReadVideoError)
            continue;
        VideoFile in;
        EXPECT_FALSE(in.OpenFiles(c.input).Ok());
        EXPECT_FALSE(in.IsOpen());
        VideoFrame frame;
        // After a failed open, reading reports NotOpen instead of touching the file.
        EXPECT_EQ(in.ReadVideo(frame).status, VideoStatus::NotOpen);
    }
}

TEST(ConvertControl, SplitDiscOutputCountsUpThePartNumber) {
    // A trailing _number is replaced by the part number, and _number is appended when the name has
    // none, as the three names show.
    EXPECT_EQ(PartFileName("/t/0_1.mpg", 2), "/t/0_2.mpg");
    EXPECT_EQ(PartFileName("/t/clip_new_9.mpg", 10), "/t/clip_new_10.mpg");
    EXPECT_EQ(PartFileName("/t/movie.mpg", 2), "/t/movie_2.mpg");

    const QString dir = testenv::ScratchDir("parts");
    OutputSettings s = DiscOutputSettings(OutputType::Vcd, true, 1150);
    s.partDurationMs = 1600; // 3 s of input: two parts
    QStringList created;
    // created lists the parts in order, starting with the output name that was given.
    const VideoResult r = ConvertFile(vltest::ClipHd(), dir + "/0_1.mpg", s, {}, {}, &created);
    ASSERT_TRUE(r.Ok()) << r.text.toStdString();
    EXPECT_EQ(created, QStringList({dir + "/0_1.mpg", dir + "/0_2.mpg"}));
    double total = 0;
    for (const QString& f : created) {
        const QJsonObject probe = vltest::Probe(f);
        EXPECT_FALSE(vltest::StreamOf(probe, "video").isEmpty()) << f.toStdString();
        EXPECT_FALSE(vltest::StreamOf(probe, "audio").isEmpty()) << f.toStdString();
        total += vltest::DurationOf(probe);
    }
    // The parts' lengths must add up to the 3 s input within 0.35 s, so splitting neither drops
    // nor repeats much.
    EXPECT_NEAR(total, 3.0, 0.35);
}

TEST(ConvertControl, SplitOutputNeverWritesOverAFileAtALaterPartName) {
    OutputSettings s = DiscOutputSettings(OutputType::Vcd, true, 1150);
    s.partDurationMs = 1600;
    // Someone else's file at the second part's name; an output whose number is that of
    // the second part (its own name would come back).
    struct Case {
        const char* output;
        const char* other; // a file of the user's, or null
    };
    // Each case gets its own scratch directory, and the user's file is written only when the case
    // names one.
    for (const Case c : {Case{"0_1.mpg", "0_2.mpg"}, Case{"0_2.mpg", nullptr}}) {
        const QString dir = testenv::ScratchDir("parts_taken");
        QByteArray kept = "the user's own file";
        if (c.other) {
            QFile other(dir + "/" + c.other);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write(kept);
        }
        QStringList created{"stale"};
        const VideoResult r = ConvertFile(vltest::ClipHd(), dir + "/" + c.output, s, {}, {}, &created);
        // Both cases must fail with CreateFailed and report no created files.
        EXPECT_EQ(r.status, VideoStatus::CreateFailed) << c.output;
        EXPECT_TRUE(created.isEmpty());
        // Only the user's file may remain, byte for byte unchanged; in the second case the
        // directory must be empty.
        const QStringList left = c.other ? QStringList{c.other} : QStringList{};
        EXPECT_EQ(FilesIn(dir), left) << FilesIn(dir).join(' ').toStdString();
        if (c.other) {
            QFile other(dir + "/" + c.other);
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
            EXPECT_EQ(other.readAll(), kept);
        }
    }
}

TEST(VideoFileInput, ARelativeNameThatLooksLikeAProtocolIsAFile) {
    // "concat:b.mp4" is a file of its own; read as FFmpeg's concat protocol it would be b.mp4.
    const QString dir = testenv::ScratchDir("protocol_name");
    ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), dir + "/concat:b.mp4"));         // 3 s with sound
    ASSERT_TRUE(QFile::copy(vltest::ClipWhiteVideoOnly(), dir + "/b.mp4")); // 2 s, silent
    const QString before = QDir::currentPath();
    // The working directory is changed so that the name is relative, and it is restored straight
    // after OpenFiles, before an assertion can return early and leave it changed.
    ASSERT_TRUE(QDir::setCurrent(dir));
    VideoFile in;
    const VideoResult r = in.OpenFiles("concat:b.mp4");
    QDir::setCurrent(before);
    ASSERT_TRUE(r.Ok()) << r.text.toStdString();
    // Sound and a 3 s length can only come from the copied ClipMp4, since b.mp4 is the 2 s silent
    // clip.
    EXPECT_TRUE(in.HasAudio());
    EXPECT_NEAR(in.GetDuration(), 3000, 100);
}

TEST(VideoFileInput, ReportsTheStreamsAndDeliversEveryPictureAndSample) {
    VideoFile in;
    ASSERT_TRUE(in.OpenFiles(testenv::ClipMp4()).Ok());
    EXPECT_NEAR(in.GetDuration(), 3000, 100);
    EXPECT_TRUE(in.HasVideo());
    EXPECT_TRUE(in.HasAudio());
    EXPECT_DOUBLE_EQ(in.GetFrameRate(), 25.0);
    EXPECT_EQ(in.GetWidth(), 320);
    EXPECT_EQ(in.GetHeight(), 240);

    int pictures = 0;
    Picture image;
    while (in.ReadVideo(image).Ok() && !image.isNull()) {
        EXPECT_EQ(image.size(), QSize(320, 240));
        // At 25 fps each picture lasts 40 ms, so the position after a read is the end of that
        // picture: 40 ms after the first and 3000 ms after the 75th.
        EXPECT_EQ(in.GetVideoPosition(), (pictures + 1) * 40);
        ++pictures;
    }
    EXPECT_EQ(pictures, 75);
    VideoFrame end;
    EXPECT_TRUE(in.ReadVideo(end).Ok()); // reading past the end stays empty, no error
    EXPECT_TRUE(end.IsEmpty());

    qint64 samples = 0;
    QByteArray pcm;
    int rate = 0, channels = 0;
    while (in.ReadAudio(pcm, rate, channels).Ok() && !pcm.isEmpty())
        samples += pcm.size() / (2 * channels);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 1);
    // About 3 × 44100 samples, allowed to be off by a tenth of a second (4410 samples).
    EXPECT_NEAR(samples, 3 * 44100, 44100 / 10);
    EXPECT_NEAR(in.GetAudioPosition(), 3000, 100);
    in.CloseFile();
    EXPECT_FALSE(in.IsOpen());
}

TEST(VideoFileOutput, EncodesBgraFramesAndPcmBlocksOrDiscardsThem) {
    // The way a caller writes its own frame buffer: one BGRA picture per output frame.
    const QString dir = testenv::ScratchDir("writer");
    const OutputSettings s = DiscOutputSettings(OutputType::Svcd, true, 2000);
    for (bool keep : {true, false}) {
        const QString path = dir + (keep ? "/kept.mpg" : "/dropped.mpg");
        VideoFile out;
        ASSERT_TRUE(out.CreateOutput(path, s, SourceInfo{}).Ok());
        EXPECT_EQ(out.GetOutputSize(), QSize(480, 576));
        EXPECT_EQ(out.GetOutputSampleRate(), 44100);
        Picture frame(480, 576); // a frame buffer of the disc's own size
        frame.fill(0xff0000ffu); // blue
        const QByteArray second(44100 * 2 * 2, '\0'); // 1 s of stereo silence
        // 50 frames count as 2000 ms, 40 ms each, which matches the two 1 s audio blocks written
        // next.
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(out.WriteVideo(frame).Ok());
        ASSERT_TRUE(out.WriteAudio(second, 44100, 2).Ok());
        ASSERT_TRUE(out.WriteAudio(second, 44100, 2).Ok());
        EXPECT_EQ(out.GetWrittenVideoMs(), 2000);
        EXPECT_EQ(out.GetWrittenAudioMs(), 2000);
        if (keep) {
            ASSERT_TRUE(out.Close().Ok());
            EXPECT_NEAR(vltest::DurationOf(vltest::Probe(path)), 2.0, 0.15);
            // Taken as it is, edge to edge: no bars from treating its pixels as square.
            const Picture back = vltest::PictureAt(path, 1.0);
            ASSERT_EQ(back.size(), QSize(480, 576));
            // Points 2 pixels from the left, right and top edges must be blue, so the picture
            // fills the whole frame.
            for (const QPoint p : {QPoint(2, 288), QPoint(477, 288), QPoint(240, 2)})
                EXPECT_GT(BlueOf(back.pixel(p)), 200) << p.x() << "," << p.y();
        } else {
            out.Discard();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    // An output that is never closed is discarded with its object.
    {
        // The object goes out of scope here without Close or Discard; the listing below shows
        // abandoned.mpg was removed, and dropped.mpg as well.
        VideoFile out;
        ASSERT_TRUE(out.CreateOutput(dir + "/abandoned.mpg", s, SourceInfo{}).Ok());
    }
    EXPECT_EQ(FilesIn(dir), QStringList{"kept.mpg"});
}

TEST(VideoFileOutput, RefusesSettingsItCannotUseWithoutCreatingAFile) {
    const QString dir = testenv::ScratchDir("refused");
    OutputSettings missing = AviOutputSettings(0, 25, 0, 2);
    missing.video.encoder = "no_such_encoder";
    OutputSettings wrongContainer = WmvOutputSettings(0);
    wrongContainer.video.encoder = "mpeg2video"; // not something ASF can carry
    // The type is switched to Rm while the encoder stays mpeg2video, and CreateOutput must reject
    // that pair with BadSettings.
    wrongContainer.type = OutputType::Rm;
    const struct {
        OutputSettings settings;
        VideoStatus status;
    } cases[] = {{missing, VideoStatus::EncoderMissing}, {wrongContainer, VideoStatus::BadSettings}};
    for (const auto& c : cases) {
        VideoFile out;
        const VideoResult r = out.CreateOutput(dir + "/out.bin", c.settings, SourceInfo{640, 360, 1.0, 25});
        EXPECT_EQ(r.status, c.status) << StatusName(r.status).toStdString() << " " << r.text.toStdString();
        EXPECT_FALSE(out.IsCreated());
        // Writing after a refused create reports NotOpen.
        EXPECT_EQ(out.WriteVideo(Picture(16, 16)).status, VideoStatus::NotOpen);
    }
    // Neither refused case may leave out.bin behind.
    EXPECT_TRUE(FilesIn(dir).isEmpty());
}

} // namespace
