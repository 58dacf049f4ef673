// The second conversion engine inside the window model: it takes over when the encoder
// program is missing or fails, converts the whole list in process, splits long VCDs and
// stops on request.
#include "ModelTestSupport.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/EncoderLocation.h"
#include "shell/Log.h"
#include "support/TestEnv.h"
#include "workflow/SecondEngineSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

using Model = TestModel;

// The log of this test process, opened in a scratch folder.
struct ScratchLog {
    // Each ScratchLog gets its own folder; the constructor passes this file to OpenLog so the log
    // lines written afterwards can be read back here.
    QString path = testenv::ScratchDir(QStringLiteral("log")) + QStringLiteral("/log.txt");
    ScratchLog() { OpenLog(path); }
    QString Text() const {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        // The bytes are read as 16-bit units in host byte order. The division by 2 drops an odd
        // trailing byte; for example, 9 bytes give 4 characters.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    }
};

// A missing encoder for the length of one test.
struct NoEncoder {
    // A path that does not exist makes every conversion in the test fall to the second engine. The
    // destructor passes an empty path when the object goes out of scope.
    NoEncoder() { SetEncoderPath(QStringLiteral("/nonexistent/ffmpeg")); }
    ~NoEncoder() { SetEncoderPath(QString()); }
};

// Runs ffprobe with the given -show_entries selection and returns its CSV output trimmed, one
// value per line. For example, stream=codec_name on a two-stream file gives "mpeg4\nmp3". It waits
// up to 30 s.
QString Probe(const QString& file, const QString& entries) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), entries,
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double Seconds(const QString& file) {
    return Probe(file, QStringLiteral("format=duration")).toDouble();
}

// Every file in `folder` (names), and whether one of them is empty.
QStringList Files(const QString& folder, bool* anyEmpty = nullptr) {
    // Entries are sorted by name, so expected lists are written alphabetically, for example
    // bad_new.wmv before good_new.wmv.
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    QStringList names;
    for (const QFileInfo& i : infos) {
        names << i.fileName();
        // anyEmpty is only ever set to true, never cleared, so the caller must start it at false.
        if (anyEmpty && i.size() == 0)
            *anyEmpty = true;
    }
    return names;
}

} // namespace

TEST(SecondEngine, ConvertsEveryFileFormatWhenTheEncoderIsMissing) {
    const NoEncoder noEncoder;
    const ScratchLog log;
    struct Case {
        int format;
        const char* file;
        const char* codecs; // video, then audio
    };
    // Each file format with the codec pair the second engine must produce, video then audio. The
    // output name is the input's base name plus _new and the format's extension.
    const Case cases[] = {
        {kFormatAVI, "clip_new.avi", "mpeg4\nmp3"},
        {kFormatMPEG, "clip_new.mpg", "mpeg1video\nmp2"},
        {kFormatWMV, "clip_new.wmv", "wmv2\nwmav2"},
        {kFormatRM, "clip_new.rm", "rv10\nac3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        EXPECT_FALSE(m.dlg.VideoCompressorNames().isEmpty());
        m.dlg.SetOutputFormat(c.format);
        ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
        ASSERT_TRUE(m.Convert());
        const QString expected = out + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_EQ(QStringList{expected}, m.prompt.successes);
        EXPECT_EQ(QString::fromLatin1(c.codecs), Probe(expected, QStringLiteral("stream=codec_name")));
        // The clip lasts about 3 s, and each conversion must keep that length to within 0.3 s.
        EXPECT_NEAR(3.0, Seconds(expected), 0.3);
        EXPECT_EQ(QStringList{QLatin1String(c.file)}, Files(out));
        EXPECT_EQ(1, m.jobEnds);
        // After the handover, the engine flag reports that the encoder program is no longer the
        // one in use.
        EXPECT_FALSE(m.dlg.IsFfmpegEngine());
        EXPECT_EQ(QStringLiteral("Ready"), m.dlg.StatusLine());
        EXPECT_EQ(100, m.dlg.ProgressBar());
        EXPECT_TRUE(m.dlg.ControlsEnabled());
        EXPECT_FALSE(m.dlg.IsBusy());
        EXPECT_FALSE(m.dlg.IsConversionInProgress());

        // The slider checks need only one model, so they run once, in the AVI case.
        if (c.format == kFormatAVI) {
            // With the second engine the disc formats put the slider at their bit rate's
            // position; the file formats leave it where it is.
            m.dlg.SetQualitySliderPos(33);
            m.dlg.SetOutputFormat(kFormatWMV);
            EXPECT_EQ(33, m.dlg.QualitySliderPos());
            // Each disc format moves the slider to its own fixed position: 44 for DVD and 99 for
            // VCD and SVCD.
            const std::pair<int, int> discs[] = {{kFormatDVD, 44}, {kFormatVCD, 99}, {kFormatSVCD, 99}};
            for (const auto& [format, position] : discs) {
                m.dlg.SetOutputFormat(format);
                EXPECT_EQ(position, m.dlg.QualitySliderPos()) << format;
            }
        }
    }
    // The log is checked once after all four cases, all written to the same ScratchLog. The
    // encoder's failure, the handover to the second engine and its notice must all appear.
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Conversion failed! Error #12: Conversion problem")));
    EXPECT_TRUE(text.contains(QStringLiteral("CTrovikVideoConverter1Dlg::FFMpegFailed")));
    EXPECT_TRUE(text.contains(QStringLiteral("CTrovikVideoConverter1Dlg::ConvertUsingNCT")));
    EXPECT_TRUE(text.contains(QStringLiteral("Not Using FFMpeg!")));
}

TEST(SecondEngine, FailingEncoderHandsTheWholeListOverButAStopDoesNot) {
    const QString dir = testenv::ScratchDir();
    const QString in = testenv::ScratchDir(QStringLiteral("in"));
    for (const char* name : {"/a.mp4", "/b.mp4"})
        ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), in + QLatin1String(name)));

    {
        // Starts, reports some progress, then fails: the second engine converts both files,
        // and the encoder is not tried again for the second one.
        const QString counter = dir + QStringLiteral("/runs");
        // The script appends "run" to a counter file each time it starts, prints one progress line
        // to stderr, and exits with 1 after 0.2 s. The counter then shows it was started only once
        // for two files.
        SetEncoderPath(WriteScript(
            dir + QStringLiteral("/failing"),
            QStringLiteral("echo run >> '%1'\nprintf 'frame=1 time=00:00:01.00 bitrate=1\\r' >&2\n"
                           "sleep 0.2\nexit 1")
                .arg(counter)));
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        m.dlg.SetOutputFormat(kFormatAVI);
        ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/a.mp4")));
        ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/b.mp4")));
        ASSERT_TRUE(m.Convert());
        // The encoder path is cleared as soon as the run ends, before the checks.
        SetEncoderPath(QString());

        bool anyEmpty = false;
        EXPECT_EQ((QStringList{QStringLiteral("a_new.avi"), QStringLiteral("b_new.avi")}),
                  Files(out, &anyEmpty));
        EXPECT_FALSE(anyEmpty);
        QFile runs(counter);
        ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
        // One "run" in the counter means b.mp4 never went to the encoder once a.mp4 had failed.
        EXPECT_EQ(1, runs.readAll().count("run"));
        ASSERT_FALSE(m.prompt.messages.empty());
        // The success message lists each output in quotes on its own line, in list order, followed
        // by the closing sentence.
        EXPECT_EQ(QStringLiteral("\"%1/a_new.avi\"\n\"%1/b_new.avi\"\nwere created successfully!").arg(out),
                  m.prompt.messages.back().text);
        EXPECT_EQ(QStringLiteral("Ready"), m.prompt.messages.back().caption);
        EXPECT_EQ(1, m.jobEnds);
        // Neither file counts as refused, although the encoder failed on the first.
        EXPECT_EQ(0, m.dlg.RefusedCount());
    }
    {
        // A user stop while the encoder runs is no failure: nothing more is converted.
        SetEncoderPath(
            WriteScript(dir + QStringLiteral("/slow"),
                        QStringLiteral("while true; do printf 'frame=1 time=00:00:01.00 bitrate=1\\r' >&2; "
                                       "sleep 0.2; done")));
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        m.dlg.SetOutputFormat(kFormatAVI);
        ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/a.mp4")));
        bool stopped = false;
        // Stop only after a real progress report, not the initial 0.00%. A zero-delay timer makes
        // OnButtonStop run from the event loop after this status handler returns, rather than
        // inside it.
        QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, &m.dlg, [&](const QString& s) {
            if (!stopped && s.contains(QStringLiteral("Completed")) &&
                s != QStringLiteral("Completed: 0.00%")) {
                stopped = true;
                QTimer::singleShot(0, &m.dlg, [&] { m.dlg.OnButtonStop(); });
            }
        });
        ASSERT_TRUE(m.Convert());
        SetEncoderPath(QString());
        ASSERT_TRUE(stopped);
        // The engine flag still names the encoder: a stop is no failure, so no handover took
        // place.
        EXPECT_TRUE(m.dlg.IsFfmpegEngine());
        EXPECT_TRUE(Files(out).isEmpty());
        EXPECT_TRUE(m.prompt.successes.isEmpty());
        EXPECT_EQ(1, m.jobEnds);
    }
}

TEST(SecondEngine, EncoderFailingOnTheSecondFileHandsOverFromThatFile) {
    // The encoder converts good.mp4 and fails on bad.mp4: the second engine goes on from
    // bad.mp4 only, so each input has one output and the message names both.
    const QString dir = testenv::ScratchDir();
    const QString in = testenv::ScratchDir(QStringLiteral("in"));
    for (const char* name : {"/good.mp4", "/bad.mp4"})
        ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), in + QLatin1String(name)));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    // A wrapper script that exits with 1 when its arguments mention bad.mp4 and otherwise runs the
    // real ffmpeg with the same arguments. Adding good.mp4 first makes the failure hit the second
    // file.
    SetEncoderPath(WriteScript(dir + QStringLiteral("/half"),
                               QStringLiteral("case \"$*\" in *bad.mp4*) exit 1;; esac\nexec '%1' \"$@\"").arg(ffmpeg)));
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    Model m(out);
    m.dlg.SetOutputFormat(kFormatWMV);
    ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/good.mp4")));
    ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/bad.mp4")));
    ASSERT_TRUE(m.Convert());
    SetEncoderPath(QString());

    bool anyEmpty = false;
    // The names are sorted alphabetically here, while the message below keeps list order, good
    // then bad.
    EXPECT_EQ((QStringList{QStringLiteral("bad_new.wmv"), QStringLiteral("good_new.wmv")}), Files(out, &anyEmpty));
    EXPECT_FALSE(anyEmpty);
    // bad_new.wmv comes from the second engine and must still have the clip's full length.
    EXPECT_NEAR(3.0, Seconds(out + QStringLiteral("/bad_new.wmv")), 0.3);
    ASSERT_FALSE(m.prompt.messages.empty());
    EXPECT_EQ(QStringLiteral("\"%1/good_new.wmv\"\n\"%1/bad_new.wmv\"\nwere created successfully!").arg(out),
              m.prompt.messages.back().text);
    EXPECT_EQ(1, m.jobEnds);
    EXPECT_EQ(0, m.dlg.RefusedCount());
    EXPECT_FALSE(m.dlg.IsFfmpegEngine());
}

TEST(SecondEngine, DiscCountArithmetic) {
    // 70 minutes at "VCD Bitrate" 1150: 4,200,000 ms x 1374 / 8e6 / 600 = 1.20 -> 2 discs; at
    // the lowest quality 4,200,000 x 924 / 8e6 / 600 = 0.81 -> 1, so the question adds the hint.
    EXPECT_EQ(2, NctCdCount(4200000, 1150 + 224));
    EXPECT_EQ(1, NctLowestQualityCdCount(kFormatVCD, 4200000));
    EXPECT_EQ(QStringLiteral(
                  "To burn this movie using the VCD format, you need to use 2 blank CDs. To fit it on less "
                  "CDs, first select 'Cancel' and decrease the quality."),
              NctDiscCountText(kFormatVCD, 2, true));
    EXPECT_EQ(QStringLiteral("To burn this movie using the SVCD format, you need to use 3 blank CDs."),
              NctDiscCountText(kFormatSVCD, 3, false));
    // 4,200,000 ms over 2 discs is 2,100,000 ms each, and the expected value is 1000 ms more.
    EXPECT_EQ(2101000, NctPerDiscDuration(4200000, 2));
    // SVCD of 40 minutes at 2500: 2,400,000 x 2724 / 8e6 / 600 = 1.36 -> 2; lowest 1824 -> 0.91 -> 1.
    EXPECT_EQ(2, NctCdCount(2400000, 2500 + 224));
    EXPECT_EQ(1, NctLowestQualityCdCount(kFormatSVCD, 2400000));
    // A zero length still needs one disc: the count is never below 1.
    EXPECT_EQ(1, NctCdCount(0, 1374));
}

TEST(SecondEngine, VcdIsSplitIntoDiscsOrCancelled) {
    const NoEncoder noEncoder;
    // A CD of 0.3 MB: the 3 s clip at 1374 kbit/s (0.52 MB) needs two, at the lowest quality too.
    SetNctCdCapacityMB(0.3);
    const QString clip = testenv::ClipMp4();
    {
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        m.dlg.SetOutputFormat(kFormatVCD);
        ASSERT_TRUE(m.dlg.AddFile(clip));
        ASSERT_TRUE(m.Convert());
        // Both counts are 2 here, the normal one and the one at the lowest quality, so the
        // question carries no hint to lower the quality.
        EXPECT_TRUE(m.prompt.Saw(
            QStringLiteral("To burn this movie using the VCD format, you need to use 2 blank CDs. ")));
        EXPECT_FALSE(m.prompt.Saw(QStringLiteral("decrease the quality")));
        EXPECT_EQ((QStringList{QStringLiteral("clip_new_1.mpg"), QStringLiteral("clip_new_2.mpg")}),
                  Files(out));
        const double first = Seconds(out + QStringLiteral("/clip_new_1.mpg"));
        const double second = Seconds(out + QStringLiteral("/clip_new_2.mpg"));
        EXPECT_NEAR(2.5, first, 0.3); // 3000 / 2 + 1000 ms on the first disc
        // The two parts together must cover the whole clip.
        EXPECT_NEAR(Seconds(clip), first + second, 0.3);
        EXPECT_EQ(QStringLiteral("mpeg1video\nmp2"),
                  Probe(out + QStringLiteral("/clip_new_2.mpg"), QStringLiteral("stream=codec_name")));
        const QString size =
            Probe(out + QStringLiteral("/clip_new_1.mpg"), QStringLiteral("stream=width,height"))
                .split('\n')
                .value(0);
        // Either size is accepted: 352×240 is the NTSC VCD frame and 352×288 the PAL one.
        EXPECT_TRUE(size == QStringLiteral("352,240") || size == QStringLiteral("352,288"))
            << size.toStdString();
        EXPECT_TRUE(m.prompt.Saw(QStringLiteral("clip_new_2.mpg")));
        EXPECT_EQ(1, m.jobEnds);
        EXPECT_TRUE(m.dlg.ControlsEnabled());
    }
    {
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        m.dlg.SetOutputFormat(kFormatVCD);
        ASSERT_TRUE(m.dlg.AddFile(clip));
        // The disc-count question is answered with Cancel: nothing is converted, and the status
        // line tells so.
        m.prompt.answers = {PromptAnswer::Cancel};
        ASSERT_TRUE(m.Convert());
        EXPECT_EQ(QStringLiteral("Conversion Canceled."), m.dlg.StatusLine());
        EXPECT_TRUE(Files(out).isEmpty());
        EXPECT_TRUE(m.dlg.ControlsEnabled());
        EXPECT_FALSE(m.dlg.IsBusy());
        EXPECT_EQ(1, m.jobEnds);
    }
    // The disc capacity is set back to 600 MB for the tests that follow.
    SetNctCdCapacityMB(600);
}

TEST(SecondEngine, StopDuringTheFrameLoopDeletesTheOutput) {
    const NoEncoder noEncoder;
    const ScratchLog log;
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    Model m(out);
    m.dlg.SetOutputFormat(kFormatMPEG);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    bool stopped = false;
    QStringList statuses;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, &m.dlg, [&](const QString& s) {
        statuses << s;
        // The stop is pressed at the first progress line of the conversion, through the event loop
        // as in the test above, while frames are still being written.
        if (!stopped && s.startsWith(QStringLiteral("Converting to MPEG... Completed"))) {
            stopped = true;
            QTimer::singleShot(0, &m.dlg, [&] { m.dlg.OnButtonStop(); });
        }
    });
    ASSERT_TRUE(m.Convert());
    ASSERT_TRUE(stopped);
    // The partly written MPEG file is deleted, leaving the folder empty.
    EXPECT_TRUE(Files(out).isEmpty());
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("Conversion canceled by user!")));
    EXPECT_TRUE(m.prompt.successes.isEmpty());
    // Unlike a stopped Extract run, which returns to "Ready", this stop leaves a cancel notice on
    // the status line.
    EXPECT_EQ(QStringLiteral("Conversion canceled!"), m.dlg.StatusLine());
    EXPECT_EQ(0, m.dlg.ProgressBar());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_FALSE(m.dlg.IsBusy());
    EXPECT_EQ(1, m.jobEnds);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("ConvertFile: stopped by the user")));
}
