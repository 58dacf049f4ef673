/*
 * Checks that each output-format kind turns its stored choice indexes into encoder parameters and
 * list rows as expected. Each test builds one page object or the `OutputFormats` collection, sets
 * choices with `SetIndex` or `SetSelection`, then reads `GetEncodingParameters`, `RowTexts` or the
 * stored indexes. Choices out of range are clamped only when parameters are built, while
 * `UpdateSettingsValues` refills a page's lists and can move stored indexes. The quality tests map
 * slider positions to steps and steps to quantiser scales. The logging test covers what a
 * parameter build writes to the log.
 */
#include "formats/OutputFormatKinds.h"
#include "formats/OutputFormats.h"
#include "formats/QualitySlider.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <string>

namespace {

// Null becomes the literal "(null)", so unset string fields can still be compared as text; every
// expected record below spells unset fields that way.
std::string Text(const wchar_t* s) {
    return s ? QString::fromWCharArray(s).toStdString() : std::string("(null)");
}

// Every field of the record, so a failure names the field that differs.
std::string Describe(const EncodingParameters& p) {
    return "format=" + Text(p.format) + " vcodec=" + Text(p.videoCodec) + " vtag=" + Text(p.videoTag) +
           " vb=" + std::to_string(p.videoBitRate) + " r=" + std::to_string(p.frameRateNum) + "/" +
           std::to_string(p.frameRateDen) + " s=" + std::to_string(p.width) + "x" + std::to_string(p.height) +
           " aspect=" + Text(p.aspect) + " acodec=" + Text(p.audioCodec) +
           " ab=" + std::to_string(p.audioBitRate) + " ac=" + std::to_string(p.channels) +
           " q=" + std::to_string(p.qualityScale) + " target=" + Text(p.targetKind);
}

// Builds a `QStringList` from UTF-8 literals so it can be compared directly with what `RowTexts`
// returns.
QStringList ToList(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* s : items)
        list << QString::fromUtf8(s);
    return list;
}

// Reads the whole log, drops its first two bytes and decodes the rest as UTF-16 code units;
// integer division drops an odd trailing byte.
QString ReadUtf16(const QString& path) {
    QFile f(path);
    // `EXPECT` rather than `ASSERT`, because gtest's `ASSERT` macros only work in functions
    // returning `void`; a failed open is reported and the read then yields nothing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

} // namespace

// Walks the collection's first-run parameters of every kind, with DVD checked twice: the NTSC
// codec it starts with, then PAL picked by hand.
TEST(OutputFormatDefaults, FirstRunParametersOfEveryKind) {
    OutputFormats formats; // the slider's default position gives the best step, scale 1
    struct Case {
        int index;
        // Only cases with a value of 0 or more call `SetIndex`; for disc kinds the video codec
        // index is the TV standard, where 1 is PAL.
        int tvStandard; // -1: keep the default codec
        const char* expected;
    };
    const Case cases[] = {
        {kFormatAVI, -1,
         "format=avi vcodec=mpeg4 vtag=DIVX vb=1800000 r=25/1 s=0x0 aspect=(null) acodec=libmp3lame "
         "ab=128000 "
         "ac=2 q=1 target=(null)"},
        {kFormatMPEG, -1,
         "format=vob vcodec=mpeg2video vtag=(null) vb=1800000 r=25/1 s=0x0 aspect=(null) acodec=mp2 "
         "ab=128000 "
         "ac=2 q=1 target=(null)"},
        {kFormatWMV, -1,
         "format=asf vcodec=wmv1 vtag=(null) vb=1800000 r=25/1 s=0x0 aspect=(null) acodec=wmav1 ab=128000 "
         "ac=2 "
         "q=1 target=(null)"},
        {kFormatRM, -1,
         "format=rm vcodec=rv20 vtag=(null) vb=600000 r=25/1 s=0x0 aspect=(null) acodec=ac3 ab=128000 ac=2 "
         "q=1 "
         "target=(null)"},
        {kFormatDVD, -1,
         // An NTSC DVD-Video takes AC-3 sound: the MP2 choice becomes AC-3 (PAL keeps MP2).
         "format=dvd vcodec=ntsc-dvd vtag=(null) vb=8000000 r=30000/1001 s=0x0 aspect=(null) acodec=ac3 "
         "ab=224000 ac=2 q=1 target=dvd"},
        {kFormatDVD, 1,
         "format=dvd vcodec=pal-dvd vtag=(null) vb=8000000 r=25/1 s=0x0 aspect=(null) acodec=mp2 ab=224000 "
         "ac=2 "
         "q=1 target=dvd"},
        {kFormatVCD, -1,
         "format=vcd vcodec=ntsc-vcd vtag=(null) vb=1150000 r=30000/1001 s=0x0 aspect=(null) acodec=mp2 "
         "ab=224000 ac=2 q=1 target=vcd"},
        {kFormatSVCD, 1,
         "format=svcd vcodec=pal-svcd vtag=(null) vb=2500000 r=25/1 s=0x0 aspect=(null) acodec=mp2 ab=224000 "
         "ac=2 q=1 target=svcd"},
    };
    // Each case resets the kind, optionally picks the TV standard, then compares the whole
    // described record; the kind's name is streamed so a failure shows which kind it was.
    for (const auto& c : cases) {
        OutputFormat* f = formats.Get(c.index);
        ASSERT_NE(nullptr, f);
        // The reset makes each case start from the kind's defaults, whatever earlier cases or code
        // left in the shared collection.
        f->ResetToDefaults();
        if (c.tvStandard >= 0)
            f->SetIndex(FormatField::VideoCodec, c.tvStandard);
        EXPECT_EQ(c.expected, Describe(f->GetEncodingParameters())) << Text(f->GetOutputFormat());
    }
}

// Some choices change which table another field is read from, while the stored index itself is
// left untouched.
TEST(OutputFormatTables, ChoicesThatSelectOtherTables) {
    // MJPEG has 7 bit rates: a stored index 9 means its last one.
    CPageAVI_Ffmpeg avi;
    avi.SetIndex(FormatField::VideoCodec, 2);
    avi.SetIndex(FormatField::VideoBitRate, 9);
    auto p = avi.GetEncodingParameters();
    EXPECT_EQ("mjpeg", Text(p.videoCodec));
    EXPECT_EQ("(null)", Text(p.videoTag));
    EXPECT_EQ(2500000, p.videoBitRate);
    EXPECT_EQ(9, avi.GetIndex(FormatField::VideoBitRate)); // the stored choice itself stays

    // SECAM is written as a PAL target.
    CPageVCD_Ffmpeg vcd;
    // Video codec index 2 is SECAM, and the page reads it as PAL: `pal-vcd` at 25/1, with frame
    // size index 2 giving 704 x 576 from the PAL size list.
    vcd.SetIndex(FormatField::VideoCodec, 2);
    vcd.SetIndex(FormatField::FrameSize, 2);
    p = vcd.GetEncodingParameters();
    EXPECT_EQ("pal-vcd", Text(p.videoCodec));
    EXPECT_EQ(25, p.frameRateNum);
    EXPECT_EQ(1, p.frameRateDen);
    EXPECT_EQ(704, p.width);
    EXPECT_EQ(576, p.height);
    EXPECT_EQ(ToList({"Original Size", "352 x 288", "704 x 576"}), vcd.RowTexts(FormatField::FrameSize));
    EXPECT_EQ(ToList({"25.00 fps"}), vcd.RowTexts(FormatField::FrameRate));

    // DVD audio: ac3 offers 448 kbps, mp2 only 224.
    CPageDVD_Ffmpeg dvd;
    // On PAL, AC-3 (index 0) offers 448 kbps at bit rate index 1; switching to MP2 leaves index 1
    // stored but clamps it to 224 kbps, MP2's only rate.
    dvd.SetIndex(FormatField::VideoCodec, 1); // PAL, where MP2 stays MP2
    dvd.SetIndex(FormatField::AudioCodec, 0);
    dvd.SetIndex(FormatField::AudioBitRate, 1);
    p = dvd.GetEncodingParameters();
    EXPECT_EQ("ac3", Text(p.audioCodec));
    EXPECT_EQ(448000, p.audioBitRate);
    dvd.SetIndex(FormatField::AudioCodec, 1);
    p = dvd.GetEncodingParameters();
    EXPECT_EQ("mp2", Text(p.audioCodec));
    EXPECT_EQ(224000, p.audioBitRate);

    // MPEG2 goes into a VOB container, MPEG1 into a plain MPEG stream.
    CPageMPEG_Ffmpeg mpeg;
    // Index 1 (MPEG-2) selects the `vob` container, and index 0 gives the plain `mpeg` format with
    // `mpeg1video`.
    mpeg.SetIndex(FormatField::VideoCodec, 1);
    EXPECT_EQ("vob", Text(mpeg.GetEncodingParameters().format));
    mpeg.SetIndex(FormatField::VideoCodec, 0);
    p = mpeg.GetEncodingParameters();
    EXPECT_EQ("mpeg", Text(p.format));
    EXPECT_EQ("mpeg1video", Text(p.videoCodec));
}

// Every field is pushed out of range at once, and each is clamped to its table's nearest end when
// parameters are built. For example, codec -3 becomes 0 (`wmv1`), bit rate 99 the last (9000000),
// frame rate -1 the first (10/1), size 1000 the last (1280x720), audio bit rate -5 the first
// (32000) and channels 4 gives stereo.
TEST(OutputFormatTables, OutOfRangeChoicesAreClampedWhenUsed) {
    CPageWMV_Ffmpeg wmv;
    FormatSelection s;
    s.videoCodec = -3;
    s.videoBitRate = 99;
    s.frameRate = -1;
    s.frameSize = 1000;
    s.audioCodec = 7;
    s.audioBitRate = -5;
    s.channels = 4;
    s.aspect = 9;
    wmv.SetSelection(s);
    auto p = wmv.GetEncodingParameters();
    EXPECT_EQ(
        "format=asf vcodec=wmv1 vtag=(null) vb=9000000 r=10/1 s=1280x720 aspect=(null) acodec=libmp3lame "
        "ab=32000 ac=2 q=1 target=(null)",
        Describe(p));
    // `Selection()` still returns the raw out-of-range numbers, so clamping happens only inside
    // `GetEncodingParameters`.
    EXPECT_EQ(s, wmv.Selection());

    // A disc format's aspect is passed, clamped into 0..2; mono is one channel.
    CPageSVCD_Ffmpeg svcd;
    // Aspect 5 clamps to 2, which is "16:9"; channels -2 clamps to 0, which is mono and written as
    // 1 channel.
    svcd.SetIndex(FormatField::Aspect, 5);
    svcd.SetIndex(FormatField::Channels, -2);
    p = svcd.GetEncodingParameters();
    EXPECT_EQ("16:9", Text(p.aspect));
    EXPECT_EQ(1, p.channels);
    svcd.SetIndex(FormatField::Aspect, 1);
    EXPECT_EQ("4:3", Text(svcd.GetEncodingParameters().aspect));

    // A TV standard beyond the table is read as the last one, and the rates and sizes follow it:
    // a PAL target never gets an NTSC or general frame rate.
    CPageDVD_Ffmpeg dvd;
    // TV standard 5 clamps to the last entry, PAL, and frame size 3 then clamps to the last PAL
    // size, 720 x 576, with the PAL rate 25.
    dvd.SetIndex(FormatField::VideoCodec, 5);
    dvd.SetIndex(FormatField::FrameSize, 3);
    p = dvd.GetEncodingParameters();
    EXPECT_EQ("pal-dvd", Text(p.videoCodec));
    EXPECT_EQ(25, p.frameRateNum);
    EXPECT_EQ(720, p.width);
    EXPECT_EQ(576, p.height);
}

// Timestamps are turned off so the logged block can be matched literally. AVI's bit rate index 42
// shows up in the log as 10, the clamped value, next to the other fields' indexes after checking.
TEST(OutputFormatTables, RangeCheckIsLogged) {
    const QString log = testenv::ScratchDir(QStringLiteral("formats-log")) + QStringLiteral("/log.txt");
    ASSERT_TRUE(OpenLog(log));
    SetLogTimestamps(false);
    CPageAVI_Ffmpeg avi;
    avi.SetIndex(FormatField::VideoBitRate, 42);
    avi.GetEncodingParameters();
    const QString text = ReadUtf16(log);
    const QString expected =
        QStringLiteral("OutputFormat::GetEncodingParameters\r\n"
                       "After checking range values: \r\n"
                       "Video Codec: 1\r\nVideo Bitrate: 10\r\nVideo Framerate: 5\r\nVideo Framesize: 0\r\n"
                       "Audio Codec: 1\r\nAudio Bitrate: 8\r\nAudio Channels: 1\r\nDVD Device: 0\r\n");
    QString lines = text;
    lines.remove(QRegularExpression(QStringLiteral("OutputFormat::Get\\w+Table - format 0\r\n")));
    EXPECT_TRUE(lines.contains(expected)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("OutputFormat::GetVideoBitRateTable - format 0")));
}

// Steps 0..9 map to scales from 31 down to 1, as the table lists; 10 and -1, outside that range,
// both give scale 0.
TEST(OutputFormatQuality, StepToScale) {
    struct Case {
        int step, scale;
    };
    const Case cases[] = {{0, 31}, {1, 27}, {4, 16}, {8, 4}, {9, 1}, {10, 0}, {-1, 0}};
    OutputFormats formats;
    for (const auto& c : cases) {
        // Setting the quality on the collection reaches every kind, seen both through
        // `GetVideoQuality` and in the built parameters.
        formats.SetVideoQuality(c.step);
        for (int i = 0; i < OutputFormats::Count(); ++i) {
            EXPECT_EQ(c.scale, formats.Get(i)->GetVideoQuality()) << "step " << c.step << " format " << i;
            EXPECT_EQ(c.scale, formats.Get(i)->GetEncodingParameters().qualityScale);
        }
    }
    // The slider: 100 and 99 are the best step; the best step is stored as the slider's end.
    EXPECT_EQ(9, QualityStepFromSliderPos(100));
    // The step is the slider position divided by 11, capped at 9 and floored at 0: 99/11 = 9,
    // 50/11 = 4, and -20 gives 0. Going back, step 4 gives 44 (4 × 11), but step 9 gives the
    // slider's end, 100.
    EXPECT_EQ(9, QualityStepFromSliderPos(99));
    EXPECT_EQ(4, QualityStepFromSliderPos(50));
    EXPECT_EQ(0, QualityStepFromSliderPos(-20));
    EXPECT_EQ(44, SliderPosFromQualityStep(4));
    EXPECT_EQ(100, SliderPosFromQualityStep(9));
    EXPECT_EQ(13, WmvProfileForStep(9));
    EXPECT_EQ(1, WmvProfileForStep(0));
}

// The collection holds the seven kinds in index order, each reporting its own index, display name,
// disc target type (null for non-disc kinds) and page resource number.
TEST(OutputFormats, SevenKindsInIndexOrder) {
    OutputFormats formats;
    const char* names[] = {"AVI", "MPEG", "WMV", "RM", "DVD", "VCD", "SVCD"};
    const char* types[] = {"(null)", "(null)", "(null)", "(null)", "dvd", "vcd", "svcd"};
    const int pages[] = {180, 182, 186, 183, 181, 184, 185};
    for (int i = 0; i < OutputFormats::Count(); ++i) {
        const OutputFormat* f = formats.Get(i);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(i, f->Kind());
        EXPECT_EQ(names[i], Text(f->GetOutputFormat()));
        EXPECT_EQ(types[i], Text(f->GetType()));
        EXPECT_EQ(pages[i], f->PageResource());
    }
    // Indexes outside 0..6 return null rather than a kind.
    EXPECT_EQ(nullptr, formats.Get(-1));
    EXPECT_EQ(nullptr, formats.Get(7));
}

// Covers the lists a page shows, its field labels, which field changes trigger a refill, and how a
// refill moves stored indexes into the new lists.
TEST(OutputFormatPage, ListsLabelsAndRefill) {
    CPageMPEG_Ffmpeg mpeg;
    EXPECT_EQ(ToList({"23.98 fps", "24.00 fps", "25.00 fps", "29.97 fps", "30.00 fps"}),
              mpeg.RowTexts(FormatField::FrameRate));
    EXPECT_EQ(ToList({"mp2", "ac3"}), mpeg.RowTexts(FormatField::AudioCodec));
    CPageVCD_Ffmpeg vcd;
    EXPECT_EQ(ToList({"1150 kbps"}), vcd.RowTexts(FormatField::VideoBitRate));
    CPageRM_Ffmpeg rm;
    EXPECT_EQ(ToList({"Original Size", "320 x 240", "640 x 480"}), rm.RowTexts(FormatField::FrameSize));
    EXPECT_EQ(ToList({"ATSC A/52A (AC-3)"}), rm.RowTexts(FormatField::AudioCodec));

    // AVI: choosing MJPEG turns a 9000 kbps choice into its highest rate, 2500 kbps.
    CPageAVI_Ffmpeg avi;
    EXPECT_EQ(QStringLiteral("Video Codec:"), avi.FieldLabel(FormatField::VideoCodec));
    EXPECT_EQ(7u, avi.PageFields().size());
    EXPECT_TRUE(avi.SelectionChangeRefills(FormatField::VideoCodec));
    EXPECT_FALSE(avi.SelectionChangeRefills(FormatField::AudioCodec));
    EXPECT_EQ(ToList({"MS MPEG4 V2", "DIVX", "MJPEG", "Windows Media 7", "Windows Media 8"}),
              avi.RowTexts(FormatField::VideoCodec));
    // Index 10 is 9000 kbps in the default codec's eleven-entry list.
    avi.SetIndex(FormatField::VideoBitRate, 10);
    EXPECT_EQ(QStringLiteral("9000 kbps"), avi.RowTexts(FormatField::VideoBitRate).at(10));
    avi.SetIndex(FormatField::VideoCodec, 2);
    // Unlike `GetEncodingParameters`, the refill rewrites the stored index: 10 becomes 6, the last
    // of MJPEG's seven rates.
    avi.UpdateSettingsValues(true);
    EXPECT_EQ(6, avi.GetIndex(FormatField::VideoBitRate));
    EXPECT_EQ(QStringLiteral("2500 kbps"), avi.RowTexts(FormatField::VideoBitRate).last());

    // DVD: NTSC -> PAL switches the size and rate lists; the device is kept inside the page's list.
    CPageDVD_Ffmpeg dvd;
    EXPECT_EQ(QStringLiteral("TV Standard:"), dvd.FieldLabel(FormatField::VideoCodec));
    EXPECT_EQ(
        (std::vector<FormatField>{FormatField::VideoCodec, FormatField::VideoBitRate, FormatField::FrameRate,
                                  FormatField::FrameSize, FormatField::Aspect, FormatField::AudioCodec,
                                  FormatField::AudioBitRate, FormatField::Channels, FormatField::Device}),
        dvd.PageFields());
    EXPECT_TRUE(dvd.SelectionChangeRefills(FormatField::AudioCodec));
    EXPECT_EQ(ToList({"Original Size", "720 x 480"}), dvd.RowTexts(FormatField::FrameSize));
    EXPECT_EQ(ToList({"29.97 fps"}), dvd.RowTexts(FormatField::FrameRate));
    EXPECT_EQ(ToList({"Auto", "4:3", "16:9"}), dvd.RowTexts(FormatField::Aspect));
    EXPECT_EQ(ToList({"Mono", "Stereo"}), dvd.RowTexts(FormatField::Channels));
    // PAL with device 3 and AC-3 at 448 kbps, then a refill with 2 as the device list size pulls
    // the device to 1, the last of two; the AC-3 rate index 1 stays valid.
    dvd.SetIndex(FormatField::VideoCodec, 1);
    dvd.SetIndex(FormatField::Device, 3);
    dvd.SetIndex(FormatField::AudioCodec, 0);
    dvd.SetIndex(FormatField::AudioBitRate, 1);
    dvd.UpdateSettingsValues(true, 2);
    EXPECT_EQ(ToList({"Original Size", "720 x 576"}), dvd.RowTexts(FormatField::FrameSize));
    EXPECT_EQ(ToList({"25.00 fps"}), dvd.RowTexts(FormatField::FrameRate));
    EXPECT_EQ(1, dvd.GetIndex(FormatField::Device));
    EXPECT_EQ(1, dvd.GetIndex(FormatField::AudioBitRate)); // 448 kbps exists for ac3
    // MP2 has only 224 kbps, so the refill moves the audio rate index from 1 to 0; with no device
    // size passed, the device index stays 1.
    dvd.SetIndex(FormatField::AudioCodec, 1);
    dvd.UpdateSettingsValues(true);
    EXPECT_EQ(0, dvd.GetIndex(FormatField::AudioBitRate));
    EXPECT_EQ(1, dvd.GetIndex(FormatField::Device)); // no device list given: left alone
}
