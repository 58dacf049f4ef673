// A DVD's video as the encoder makes it: two passes with the better settings, interlaced
// pictures kept in their field order, film and double-rate pictures made into fields.
#include "EngineTestSupport.h"

#include "engine/DvdPicture.h"
#include "engine/EngineExceptions.h"
#include "engine/EncoderArguments.h"
#include "engine/ExternalConverter.h"
#include "engine/SourcePicture.h"

#include <QDir>
#include <QProcess>

using namespace enginetest;

namespace {

// PAL gives 720×576 and NTSC 720×480, with 3 Mbit/s video and 448 kbit/s AC-3 stereo; each case
// sets two passes, peak rate and field order itself where it needs them.
EncodingParameters Dvd(bool pal) {
    EncodingParameters p;
    p.targetKind = L"dvd";
    p.videoCodec = pal ? L"pal-dvd" : L"ntsc-dvd";
    p.width = 720;
    p.height = pal ? 576 : 480;
    p.channels = 2;
    p.videoBitRate = 3000000;
    p.audioCodec = L"ac3";
    p.audioBitRate = 448000;
    return p;
}

// Reads entries of the first video stream only, printed as bare values without keys or section
// wrappers. It waits up to 60 s and returns the trimmed output, which is empty if ffprobe printed
// nothing.
QString Probe(const QString& file, const QString& entries) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of",
                            "default=noprint_wrappers=1:nokey=1", file});
    probe.waitForFinished(60000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

using DvdEncodingTest = EngineFixture;

} // namespace

TEST(DvdEncoding, PassesAndFieldsOnTheCommandLine) {
    const QString head = " -i        \"/v/in.mkv\" -target   pal-dvd  -s        720x576  -ac       2  -vb       3000000 "
                         " -acodec   ac3  -ab       448000 ";
    const QString better = " -maxrate  9400000  -bf       2  -trellis  1  -mbd      rd ";
    const QString log = " -passlogfile\"/v/o.mpg.pass\" ";
    // Each expected line is the fixed head plus one tail. Two passes add the better settings and a
    // pass log that both passes share. Pass 1 drops audio and writes to /dev/null, while pass 2
    // writes the output. Interlaced orders put the field flags and -top 1 or 0 before all of
    // these.
    const struct {
        const char* what;
        bool twoPass;
        int fieldOrder;
        int pass;
        QString tail;
    } cases[] = {
        {"one pass, progressive: the format's own line", false, kProgressive, 0, " -y        \"/v/o.mpg\""},
        {"first pass", true, kProgressive, 1, better + " -pass     1 " + log + " -an         -y        \"/dev/null\""},
        {"second pass", true, kProgressive, 2, better + " -pass     2 " + log + " -y        \"/v/o.mpg\""},
        {"top field first", false, kTopFieldFirst, 0,
         " -flags    +ilme+ildct  -alternate_scan1  -top      1  -y        \"/v/o.mpg\""},
        {"bottom field first, second pass", true, kBottomFieldFirst, 2,
         " -flags    +ilme+ildct  -alternate_scan1  -top      0 " + better + " -pass     2 " + log +
             " -y        \"/v/o.mpg\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EncodingParameters p = Dvd(true);
        p.twoPass = c.twoPass;
        p.videoPeakRate = c.twoPass ? 9400000 : 0;
        p.fieldOrder = c.fieldOrder;
        const auto options = EncoderOptions(p, "/v/in.mkv", "/v/o.mpg", QString(), {c.pass, "/v/o.mpg.pass"});
        EXPECT_EQ(S(head + c.tail), S(EncoderCommandText(options)));
        const QStringList argv = EncoderArgumentVector(options);
        EXPECT_FALSE(argv.contains(QString())) << "a switch has no empty value to be taken for a file";
        EXPECT_EQ(argv.last(), c.pass == 1 ? "/dev/null" : "/v/o.mpg");
        // In the argument vector the video bit rate follows -b:v, whatever switch the command text
        // shows for it.
        EXPECT_EQ(argv.value(argv.indexOf("3000000") - 1), "-b:v");
    }
    // One pass runs as pass 0 alone; two passes run as 1 and then 2.
    EncodingParameters p = Dvd(true);
    EXPECT_EQ(EncoderPassNumbers(p), std::vector<int>{0});
    p.twoPass = true;
    EXPECT_EQ(EncoderPassNumbers(p), (std::vector<int>{1, 2}));
}

TEST(DvdEncoding, MotionFitsTheDiscSystem) {
    // The picture is scaled to 432 lines and padded with 72 lines above and below: 432 + 72 + 72 =
    // 576.
    const QString bars = "scale=720:432,pad=720:576:0:72";
    // Rates that fit the system keep their order, and interlaced sources are scaled with interl=1
    // before any pad. An interlaced NTSC rate on PAL is deinterlaced and ends progressive, while
    // 50p is woven into top-first fields. Film is telecined: 23.976 by 2-3, 5 fields per 2 frames
    // (59.94 fields/s), and 24 on PAL with eleven 2s and a 3, 25 fields per 12 frames (50
    // fields/s). Rate 0 passes unchanged.
    const struct {
        const char* what;
        bool pal;
        QString picture;
        int field;
        double rate;
        int expectedField;
        QString filter;
    } cases[] = {
        {"progressive at the disc's rate", true, "", kProgressive, 25, kProgressive, ""},
        {"unknown rate", true, bars, kProgressive, 0, kProgressive, bars},
        {"interlaced PAL stays, scaled by fields", true, "", kTopFieldFirst, 25, kTopFieldFirst,
         "scale=720:576:interl=1"},
        {"interlaced with bars", true, bars, kBottomFieldFirst, 25, kBottomFieldFirst,
         "scale=720:432:interl=1,pad=720:576:0:72"},
        {"interlaced NTSC on PAL: deinterlaced", true, "", kTopFieldFirst, 29.97, kProgressive,
         "yadif,scale=720:576"},
        {"50p woven into fields", true, "", kProgressive, 50, kTopFieldFirst,
         "scale=720:576,tinterlace=mode=interleave_top"},
        {"film on NTSC: 3:2 pulldown", false, "", kProgressive, 23.976, kTopFieldFirst,
         "scale=720:480,telecine=first_field=top:pattern=23"},
        {"film on PAL: a field in twelve", true, bars, kProgressive, 24, kTopFieldFirst,
         bars + ",telecine=first_field=top:pattern=222222222223"},
        {"29.97p on NTSC stays progressive", false, "", kProgressive, 29.97, kProgressive, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DvdMotionFit fit = FitDvdMotion(Dvd(c.pal), c.picture, c.field, c.rate);
        EXPECT_EQ(c.expectedField, fit.fieldOrder);
        EXPECT_EQ(S(c.filter), S(fit.filter));
    }
}

// Real encodings: the source's fields come out as the disc's (ffprobe's field_order), and two
// passes count both in the progress, leave no pass log and land near the bit rate.
TEST_F(DvdEncodingTest, FieldOrderComesThroughAndTwoPassesLandOnTheRate) {
    // Makes a 4 s, 25 fps, 720×576 test clip with noise, run through the given field filter and
    // encoded with codec; an empty path means MakeClip failed, which each case asserts against.
    const auto source = [](const char* name, const QString& filter, const QStringList& codec) {
        QStringList args{"-f", "lavfi", "-i",
                         "testsrc2=size=720x576:rate=25:duration=4,noise=alls=12:allf=t," + filter};
        return testenv::MakeClip(QString::fromLatin1(name), args + codec);
    };
    // MPEG-2 with interlaced motion and DCT flags, so the clip is stored as fields; -top then
    // picks which field comes first.
    const QStringList interlaced{"-c:v", "mpeg2video", "-b:v", "8M", "-flags", "+ilme+ildct"};
    const struct {
        const char* what;
        QString input;
        bool twoPass;
        const char* fieldOrder;
    } cases[] = {
        {"top first, two passes", source("tff.mpg", "setfield=tff", interlaced + QStringList{"-top", "1"}), true, "tt"},
        {"bottom first", source("bff.mpg", "setfield=bff", interlaced + QStringList{"-top", "0"}), false, "bb"},
        {"progressive", source("prog.mkv", "null", {"-c:v", "libx264", "-crf", "10", "-preset", "ultrafast"}), false,
         "progressive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.input.isEmpty());
        const QString dir = testenv::ScratchDir("dvd_fields");
        const QString output = dir + "/0.mpg";
        EncodingParameters p = Dvd(true);
        p.twoPass = c.twoPass;
        RecordingReceiver receiver;
        ExternalConverter converter(c.input, output, p, &receiver);
        converter.Convert();
        EXPECT_EQ(0, host.ffmpegFailed);
        // ffprobe reports tt for top first, bb for bottom first and progressive for whole frames.
        EXPECT_EQ(S(c.fieldOrder), S(Probe(output, "stream=field_order")));
        EXPECT_GE(receiver.MaxPercent(), 90);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"0.mpg"}) << "no pass log stays";
        if (!c.twoPass)
            continue;
        // The first pass fills half the bar, the second the rest.
        bool firstHalf = false;
        // A progress ping in (0, 50] shows that the first pass reported into the lower half of the
        // bar.
        for (const Ping& ping : receiver.Pings())
            firstHalf = firstHalf || (ping.kind == 'p' && ping.value > 0 && ping.value <= 50);
        EXPECT_TRUE(firstHalf);
        // 4 s at 3 Mbit/s in 2048-byte packs: within 8 % (a GOP's start weighs on so short a
        // run; the bench measures long ones).
        const double expected = 4 * 3000000.0 / 8 * 1.03;
        EXPECT_NEAR(QFileInfo(output).size() / expected, 1.0, 0.08);
    }
}

// One Stop ends either pass: nothing is left in the run's folder, neither a part of the
// title nor a pass log, and a stop in the first pass starts no second.
TEST_F(DvdEncodingTest, StopEndsEitherPass) {
    const QString input = testenv::MakeClip(
        "stop_source.mkv", {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=8", "-c:v", "libx264",
                            "-preset", "ultrafast"});
    ASSERT_FALSE(input.isEmpty());
    // A threshold of 0 cancels at the first progress ping above 0, inside the first pass; a
    // threshold of 50 cancels only once the bar passes half. Either way Convert must throw
    // stop_by_user_exception, leave the folder empty with hidden files included, and count no
    // ffmpeg failure.
    for (const int stopAbove : {0, 50}) {
        SCOPED_TRACE(stopAbove);
        const QString dir = testenv::ScratchDir("dvd_stop");
        EncodingParameters p = Dvd(true);
        p.twoPass = true;
        RecordingReceiver receiver;
        platform::CancelToken stop;
        receiver.onPing = [&](const Ping& ping) {
            if (ping.kind == 'p' && ping.value > stopAbove)
                stop.Cancel();
        };
        ExternalConverter converter(input, dir + "/0.mpg", p, &receiver, &stop);
        EXPECT_THROW(converter.Convert(), stop_by_user_exception);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(0, host.ffmpegFailed);
        if (stopAbove == 0)
            EXPECT_LE(receiver.MaxPercent(), 50) << "no second pass after a stop in the first";
    }
}
