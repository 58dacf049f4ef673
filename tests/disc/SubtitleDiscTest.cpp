// Subtitles and audio tracks on a DVD: the pictures drawn for cues, and a title made from a
// source with two audio and two subtitle streams, played through libdvdnav.
#include "DvdNavigator.h"
#include "disc/DvdImageBuild.h"
#include "disc/DvdImageXml.h"
#include "disc/DvdJobAuthoring.h"
#include "disc/SubtitlePictures.h"
#include "disc/TitleTrackSetup.h"
#include "engine/TitleEncoding.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

SubtitleDocument OneCue(const QString& text) {
    const SubtitleRead r = ParseSubtitles(QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\n%1\n").arg(text).toUtf8(), "t.srt");
    EXPECT_TRUE(r.document) << r.error.toStdString();
    return r.document.value_or(SubtitleDocument());
}

SubtitlePicture Draw(const QString& text, SubtitleFrame frame) {
    SubtitleRenderer renderer(OneCue(text), frame);
    EXPECT_EQ(renderer.Error(), "");
    return renderer.RenderAt(1500);
}

int Count(const SubtitlePicture& p, SubtitleInk ink) {
    return int(std::count(p.pixels.begin(), p.pixels.end(), ink));
}

void WriteText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The title's video as the conversion makes it for a DVD: the planned audio streams mapped.
QString DvdVideo(const QString& source, const TitleTrackPlan& plan, const QString& mpeg, bool wide) {
    std::vector<int> audio;
    for (const PlannedAudio& a : plan.audio)
        audio.push_back(a.sourceStream);
    EncodingParameters dvd;
    dvd.videoCodec = L"pal-dvd";
    dvd.targetKind = L"dvd";
    dvd.audioCodec = L"ac3";
    dvd.audioBitRate = 192000;
    dvd.channels = 2;
    dvd.aspect = wide ? L"16:9" : L"4:3";
    QProcess ffmpeg;
    TitleEncoding encoding{dvd, {}, {}};
    SetAudioMaps(encoding, audio);
    ffmpeg.start(testenv::FfmpegPath(), QStringList{"-v", "error"} + EncoderArgumentVector(TitleEncoderOptions(encoding, source, mpeg)));
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return mpeg;
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAll());
}

// With TROVIK_SCREENSHOT_DIR set: the title's frame at `seconds` with subpicture stream 0 (0x20)
// drawn over it as ffmpeg's DVD subtitle decoder shows it (the palette from the title's IFO).
void SaveSubtitledFrame(const QString& dvdFolder, double seconds, const QString& name) {
    const QString shots = qEnvironmentVariable("TROVIK_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    const QString vts = dvdFolder + "/VIDEO_TS/";
    const QString out = QDir(shots).filePath(name);
    const QString log = RunTool(testenv::FfmpegPath(),
                            {"-v", "error", "-y", "-probesize", "50M", "-analyzeduration", "50M", "-ifo_palette", vts + "VTS_01_0.IFO",
                             "-i", vts + "VTS_01_1.VOB", "-filter_complex", "[0:v][0:i:0x20]overlay[v]", "-map", "[v]", "-ss",
                             QString::number(seconds), "-frames:v", "1", out});
    EXPECT_TRUE(QFile::exists(out)) << log.toStdString();
}

} // namespace

TEST(SubtitlePictures, FourColoursOutlinedInsideTheSafeAreaForEachFrame) {
    struct Case {
        const char* what;
        SubtitleFrame frame;
        QString text;
    };
    const Case cases[] = {
        {"PAL 4:3", {720, 576, false}, QStringLiteral("Hello, <i>world</i>")},
        {"PAL 16:9", {720, 576, true}, QStringLiteral("Hello, <i>world</i>")},
        {"NTSC 4:3", {720, 480, false}, QStringLiteral("Hello, <i>world</i>")},
        {"CJK", {720, 576, false}, QStringLiteral("你好，世界。字幕のテスト")},
        {"long", {720, 576, false}, QString("This cue goes on and on far beyond what fits on one line of the screen, and "
                                             "then it keeps going for another line, and yet another one, and more words "
                                             "still, as some subtitle files do when a whole paragraph is one cue.")},
    };
    int width43 = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SubtitlePicture p = Draw(c.text, c.frame);
        ASSERT_FALSE(p.size.isEmpty());
        const QRect safe = SubtitleSafeArea(c.frame);
        const QRect placed(p.offset, p.size);
        EXPECT_TRUE(QRect(0, 0, c.frame.width, c.frame.height).contains(placed));
        EXPECT_TRUE(safe.adjusted(-1, -1, 2, 2).contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        EXPECT_GT(placed.top(), c.frame.height / 2); // at the bottom
        EXPECT_EQ(p.offset.y() % 2, 0);
        EXPECT_EQ(p.size.height() % 2, 0);
        EXPECT_GT(Count(p, SubtitleInk::Fill), 100);
        EXPECT_GT(Count(p, SubtitleInk::Outline), 100);
        // The fill is surrounded by outline: no fill pixel touches a clear one.
        int bare = 0;
        for (int y = 1; y + 1 < p.size.height(); ++y)
            for (int x = 1; x + 1 < p.size.width(); ++x)
                if (p.pixels[y * p.size.width() + x] == SubtitleInk::Fill)
                    for (int d : {-1, 1, -p.size.width(), p.size.width()})
                        bare += p.pixels[y * p.size.width() + x + d] == SubtitleInk::Clear;
        EXPECT_LT(bare, Count(p, SubtitleInk::Fill) / 50);
        if (QString(c.what) == "PAL 4:3")
            width43 = p.size.width();
        if (QString(c.what) == "PAL 16:9") // pre-squeezed by 4:3 / 16:9
            EXPECT_NEAR(double(p.size.width()) / width43, 0.75, 0.06);
        if (QString(c.what) == "long") // three lines at most, however long the cue
            EXPECT_LE(p.size.height(), 3 * 40 + 14);
        const QByteArray png = SubtitlePng(p);
        EXPECT_TRUE(png.startsWith("\x89PNG"));
    }
}

TEST(SubtitlePictures, OverlappingCuesShareTheScreenAndPicturesNeverOverlap) {
    const SubtitleRead r = ParseSubtitles("1\n00:00:01,000 --> 00:00:04,000\nfirst\n\n2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n"
                                          "3\n00:00:06,000 --> 00:00:07,000\nthird\n",
                                          "o.srt");
    ASSERT_TRUE(r.document);
    SubtitleRenderer renderer(*r.document, {});
    const std::vector<SubtitlePicture> pictures = renderer.Render();
    ASSERT_EQ(pictures.size(), 4u);
    const std::pair<qint64, qint64> times[] = {{1000, 2000}, {2000, 3000}, {3000, 4000}, {6000, 7000}};
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].startMs, times[i].first);
        EXPECT_EQ(pictures[i].endMs, times[i].second);
    }
    EXPECT_GT(pictures[1].size.height(), pictures[0].size.height() * 3 / 2); // two cues stacked
    const QString xml = SpumuxSubtitleXml(pictures, {"a.png", "b.png", "c.png", "d.png"}, true, false);
    EXPECT_TRUE(xml.contains("<spu start=\"00:00:01.00\" end=\"00:00:02.00\" image=\"a.png\"")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("force"));
    EXPECT_TRUE(SpumuxSubtitleXml(pictures, {"a.png"}, true, true).contains("force=\"yes\""));
}

// A source with two audio streams (English, German) and two subtitle streams (English,
// French) becomes a title with the same tracks and languages; the subtitles are off at the
// start, and their pictures lie in the video at their cues' times.
TEST(SubtitleDisc, TitleKeepsEveryAudioAndSubtitleStreamWithItsLanguage) {
    const QString dir = testenv::ScratchDir("subtitle-disc");
    WriteText(dir + "/en.srt", "1\n00:00:02,000 --> 00:00:04,000\nHello, subtitles\n");
    WriteText(dir + "/fr.srt", "1\n00:00:01,000 --> 00:00:02,500\nBonjour\n");
    const QString source = testenv::MakeClip(
        "tracks_2a2s.mkv",
        {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=6", "-f", "lavfi", "-i", "sine=frequency=440:duration=6",
         "-f", "lavfi", "-i", "sine=frequency=660:duration=6", "-i", dir + "/en.srt", "-i", dir + "/fr.srt", "-map", "0",
         "-map", "1", "-map", "2", "-map", "3", "-map", "4", "-c:v", "mpeg4", "-c:a", "mp2", "-c:s", "srt",
         "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=deu", "-metadata:s:s:0", "language=eng",
         "-metadata:s:s:1", "language=fra"});
    ASSERT_FALSE(source.isEmpty());

    ProjectTitle title;
    title.source = source;
    const TitleTrackPlan plan = PlanTitleTracksOf(title);
    ASSERT_EQ(plan.audio.size(), 2u);
    ASSERT_EQ(plan.subtitles.size(), 2u);

    // The title's video as the conversion makes it: both audio streams mapped.
    const QString mpeg = DvdVideo(source, plan, dir + "/title.mpg", true);
    ASSERT_FALSE(mpeg.isEmpty());

    DVDImageBuildHandle b = DVDImageBuild_Create();
    DVDImageBuild_SetOutputFolder(b, dir.toUtf8().constData());
    DVDImageBuild_SetMenuMPEGFilename(b, mpeg.toUtf8().constData());
    DVDImageBuild_SetTitleTracks(b, mpeg.toUtf8().constData(), DvdTracksFromPlan(plan, source));
    ASSERT_EQ(DVDImageBuild_BuildDVD(b), DVDIMAGE_DONE) << DVDImageBuild_GetLastError(b);
    DVDImageBuild_Destory(b);

    DvdNavigator player(dir + "/DVD");
    ASSERT_TRUE(player.IsOpen()) << player.Error().toStdString();
    ASSERT_EQ(player.RunToTitle(), 1) << player.Error().toStdString();
    EXPECT_EQ(player.VideoAspect(), 3); // 16:9: the pictures were drawn squeezed for it
    EXPECT_EQ(player.AudioLanguages(), (QStringList{"en", "de"}));
    EXPECT_EQ(player.SpuLanguages(), (QStringList{"en", "fr"}));
    EXPECT_LT(player.ActiveSpuStream(), 0); // subtitles off until the viewer turns them on

    // Each stream's pictures at its cue's time: English from 2 s, French from 1 s.
    const QList<double> english = player.SpuPacketsAt(1.5, 1.5, 0);
    ASSERT_FALSE(english.isEmpty()) << player.Error().toStdString();
    const QList<double> french = player.SpuPacketsAt(0, 4, 1);
    ASSERT_FALSE(french.isEmpty());
    EXPECT_NEAR(english.first() - french.first(), 1.0, 0.05);
    EXPECT_TRUE(player.SpuPacketsAt(4.5, 1.0, 0).isEmpty());
    SaveSubtitledFrame(dir + "/DVD", 3.0, "i32-subtitles-16x9.png");
}

// "movie.srt" beside "movie.mp4" becomes the title's subtitle track with nothing asked for,
// any script drawn (here Chinese and Japanese); lsdvd lists it.
TEST(SubtitleDisc, SubtitlesBesideTheVideoNeedNoOption) {
    const QDir dir(testenv::ScratchDir("subtitles-beside"));
    const QString source = dir.filePath("movie.mp4");
    ASSERT_TRUE(QFile::copy(testenv::MakeClip("tracks_4x3.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=5",
                                                                 "-f", "lavfi", "-i", "sine=duration=5", "-c:v", "mpeg4", "-c:a", "aac"}),
                            source));
    WriteText(dir.filePath("movie.srt"), "1\n00:00:01,000 --> 00:00:03,000\n你好，世界。\n字幕のテストです\n");
    ProjectTitle defaults;
    defaults.source = source;
    const QString mpeg = DvdVideo(source, PlanTitleTracksOf(defaults), dir.filePath("movie.mpg"), false);
    ASSERT_FALSE(mpeg.isEmpty());
    const QString work = testenv::ScratchDir("subtitles-beside-work");
    TestJobHost host;
    host.handleEvents = true;
    DvdAuthoringJob job(host, {{source}, {mpeg}, true, work});
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    job.Start();
    if (!outcome)
        loop.exec();
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->end, JobEnd::Done) << outcome->message.toStdString();

    DvdNavigator player(job.DvdFolder());
    ASSERT_EQ(player.RunToTitle(), 1) << player.Error().toStdString();
    EXPECT_EQ(player.SpuLanguages(), QStringList{""}); // no language known: none stated
    EXPECT_EQ(player.AudioLanguages(), QStringList{""});
    EXPECT_FALSE(player.SpuPacketsAt(0.5, 1.5, 0).isEmpty());
    const QString lsdvd = RunTool("lsdvd", {"-x", job.DvdFolder()});
    EXPECT_TRUE(lsdvd.contains("Subtitle: 01")) << lsdvd.toStdString();
    SaveSubtitledFrame(job.DvdFolder(), 2.0, "i32-subtitles-cjk.png");
}


// dvdauthor's description: languages per title set (left out when unknown), titles whose
// languages differ in sets of their own, and the subpicture stream each title starts with.
TEST(SubtitleDisc, TitleSetsStateTheirStreamsLanguages) {
    DvdTitle a{"a.mpg", false, {}};
    a.audioLanguages = {"en", ""};
    a.subtitleLanguages = {"fr", "de"};
    a.subtitleStream = 1;
    a.subtitleShown = true;
    DvdTitle b = a;
    b.file = "b.mpg";
    b.subtitleStream = -1;
    DvdTitle c{"c.mpg", false, {}};
    c.audioLanguages = {"de"};
    const QString xml = DvdAuthorXml(QString(), 0, {a, b, c}, true);
    EXPECT_EQ(xml.count("<titleset>"), 2) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<audio lang=\"en\"/>\n   <audio/>\n   <subpicture lang=\"fr\"/>\n   <subpicture lang=\"de\"/>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<pre>audio = 0; subtitle = 65;</pre>\n    <vob file=\"a.mpg\""));
    EXPECT_TRUE(xml.contains("<pre>audio = 0; subtitle = 0;</pre>\n    <vob file=\"b.mpg\"")); // off
    EXPECT_TRUE(xml.contains("<audio lang=\"de\"/>\n   <pgc>\n    <vob file=\"c.mpg\""));
}
