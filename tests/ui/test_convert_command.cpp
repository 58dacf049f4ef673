#include "ModelTestSupport.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/EncoderLocation.h"
#include "shell/TempFolders.h"
#include "support/TestEnv.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/SecondEngineSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

using Model = TestModel;

QString Probe(const QString& file, const QString& entries) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(ConvertPlanning, OutputNamesAndDiscArithmetic) {
    struct Case {
        QString input;
        int format;
        int index;
        QString expected;
    };
    const Case cases[] = {
        {"/in/clip.mp4", kFormatAVI, 0, "/out/clip_new.avi"},
        {"/in/clip.mp4", kFormatRM, 0, "/out/clip_new.rm"},
        {"/in/noext", kFormatWMV, 0, "/out/_new.wmv"},
        {"/dir.x/file", kFormatMPEG, 0, "/out/dir_new.mpg"},
        {"/in/clip.mp4", kFormatDVD, 2, "/out/2.mpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, PlanOutputPath(QStringLiteral("/out"), c.input, c.format, c.index)) << c.input.toStdString();

    // two hours of DVD: 35e9 / 7.2e6 - 224 = 4637 kbit/s, 4374 MB, more than 13778 MB free needed
    EXPECT_EQ(4637, ComputeDvdBitRate(7200000, 5000));
    EXPECT_EQ(4374, EstimateDvdSizeMB(7200000, 4637));
    EXPECT_EQ(13778, qint64(DvdWorkSpaceNeededMB(4374)));
    EXPECT_EQ(3000, ComputeDvdBitRate(60000, 3000)); // capped by the setting
    EXPECT_EQ(9500, ComputeDvdBitRate(60000, 20000)); // and by the format's limit
    EXPECT_EQ(5000, ComputeDvdBitRate(0, 5000));     // no known duration: the setting
    // 70 minutes of VCD at 1150 kbit/s: 1374000 * 4200000 / 8e9 = 721 MB -> 2 CDs
    EXPECT_EQ(2, ComputeCdCount(1150000, 4200000));
    EXPECT_EQ(1, ComputeCdCount(1150000, 60000));
    // Both engines count CDs by the one rule.
    for (const qint64 ms : {60000LL, 2600000LL, 4200000LL, 9000000LL})
        EXPECT_EQ(ComputeCdCount(2500000, ms), NctCdCount(ms, 2500 + 224)) << ms;
    EXPECT_EQ(QStringLiteral("Converting to Real Media..."), StatusPrefixForFormat(kFormatRM));
}

TEST(ConvertCommand, EmptyListAndRefusedFiles) {
    Model m(testenv::ScratchDir());
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }));
    ASSERT_EQ(1u, m.prompt.messages.size());
    EXPECT_EQ(QStringLiteral("No input files added.\nPlease click 'Add File' to add files!"), m.prompt.messages[0].text);
    EXPECT_EQ(QStringLiteral("Trovik DVD Creator Pro"), m.prompt.messages[0].caption);
    EXPECT_TRUE(m.dlg.ControlsEnabled());

    const QString dir = testenv::ScratchDir();
    QFile text(dir + QStringLiteral("/notes.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("hello");
    text.close();
    QFile fake(dir + QStringLiteral("/fake.avi"));
    fake.open(QIODevice::WriteOnly);
    fake.write("this is not a video");
    fake.close();
    EXPECT_FALSE(m.dlg.AddFile(text.fileName()));
    EXPECT_FALSE(m.dlg.AddFile(fake.fileName()));
    EXPECT_EQ(0, m.dlg.Files().Count());
    EXPECT_EQ(0, int(m.dlg.Files().Records().size()));
    EXPECT_EQ(2, m.dlg.RefusedCount());
    EXPECT_EQ(3u, m.prompt.messages.size());
}

TEST(ConvertCommand, AviOutputsAreUniqueAndReported) {
    const QString clip = testenv::ClipMp4();
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    QFile existing(out + QStringLiteral("/clip_new.avi"));
    existing.open(QIODevice::WriteOnly);
    existing.write("keep me");
    existing.close();

    Model m(out);
    m.dlg.SetOutputFormat(kFormatAVI);
    ASSERT_TRUE(m.dlg.AddFile(clip));
    std::vector<int> bars;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::progressChanged, [&](int p) { bars.push_back(p); });
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }));

    const QString expected = out + QStringLiteral("/clip_new(1).avi");
    EXPECT_EQ(QStringList{expected}, m.prompt.successes);
    EXPECT_EQ(QStringLiteral("mpeg4,DIVX"), Probe(expected, QStringLiteral("stream=codec_name,codec_tag_string")).split('\n').first());
    EXPECT_EQ(QStringLiteral("keep me"), [&] {
        QFile f(existing.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }());
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(100, bars.back());
    EXPECT_EQ(QStringLiteral("Ready"), m.dlg.StatusLine());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_FALSE(m.dlg.IsBusy());

    // Two files: one message naming both, quoted, one per line.
    m.prompt.successes.clear();
    ASSERT_TRUE(m.dlg.AddFile(clip));
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }));
    const auto& last = m.prompt.messages.back();
    EXPECT_EQ(QStringLiteral("\"%1/clip_new(2).avi\"\n\"%1/clip_new(3).avi\"\nwere created successfully!").arg(out),
              last.text);
    EXPECT_EQ(QStringLiteral("Ready"), last.caption);
    EXPECT_TRUE(m.prompt.successes.isEmpty());
}

TEST(ConvertCommand, FailedEncoderIsNotReportedAsSuccess) {
    const QString dir = testenv::ScratchDir();
    // An encoder that reports success without writing anything (one that fails hands the
    // job to the second engine instead).
    SetEncoderPath(WriteScript(dir + QStringLiteral("/encoder"), QStringLiteral("exit 0")));
    Model m(dir);
    m.dlg.SetOutputFormat(kFormatMPEG);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }));
    SetEncoderPath(QString());
    EXPECT_TRUE(m.prompt.successes.isEmpty());
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("could not be created")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/clip_new.mpg")));
    EXPECT_TRUE(m.dlg.ControlsEnabled());
}

TEST(ConvertCommand, StopEndsTheEncoderWithoutSuccess) {
    const QString dir = testenv::ScratchDir();
    const QString pidFile = dir + QStringLiteral("/pid");
    // A slow encoder that reports progress and keeps running until it is ended.
    SetEncoderPath(WriteScript(dir + QStringLiteral("/encoder"),
                               QStringLiteral("echo $$ > '%1'\nwhile true; do printf 'frame=1 time=00:00:01.00 bitrate=1\\r' >&2; sleep 0.2; done")
                                   .arg(pidFile)));
    Model m(dir);
    m.dlg.SetOutputFormat(kFormatAVI);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    bool stopRequested = false;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, &m.dlg, [&](const QString& s) {
        if (!stopRequested && s.contains(QStringLiteral("Converting to AVI... Completed"))) {
            stopRequested = true;
            QTimer::singleShot(0, &m.dlg, [&] { m.dlg.OnButtonStop(); });
        }
    });
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }, 60000));
    ASSERT_TRUE(stopRequested);
    EXPECT_TRUE(WaitForBackgroundTasks(20000));
    SetEncoderPath(QString());

    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("Conversion canceled by user!")));
    EXPECT_TRUE(m.prompt.successes.isEmpty());
    EXPECT_FALSE(m.prompt.Saw(QStringLiteral("successfully")));
    EXPECT_EQ(QStringLiteral("Completed: 0.00%"), m.dlg.StatusLine());
    EXPECT_EQ(0, m.dlg.ProgressBar());
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = f.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(0, ::kill(pid, 0)) << "the encoder is still running";
}

// An encoder that goes on reporting while it winds down (it ignores 'q' and takes a second to
// end after SIGTERM): its late progress never comes back onto the status line or the bar.
TEST(ConvertCommand, StoppedRunKeepsTheCancelStatusWhileTheEncoderWindsDown) {
    const QString dir = testenv::ScratchDir();
    SetEncoderPath(WriteScript(
        dir + QStringLiteral("/encoder"),
        QStringLiteral("late() { for i in 1 2 3 4 5; do printf 'frame=9 time=00:00:02.00 bitrate=1\r' >&2; sleep 0.2; "
                       "done; exit 1; }\ntrap late TERM\n"
                       "while true; do printf 'frame=1 time=00:00:01.00 bitrate=1\r' >&2; sleep 0.2; done")));
    Model m(dir);
    m.dlg.SetOutputFormat(kFormatAVI);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    bool stopRequested = false;
    QStringList afterStop;
    QList<int> barsAfterStop;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, &m.dlg, [&](const QString& s) {
        if (stopRequested)
            afterStop << s;
        if (!stopRequested && s.contains(QStringLiteral("Completed: ")) && m.dlg.ProgressBar() > 0) {
            stopRequested = true;
            QTimer::singleShot(0, &m.dlg, [&] { m.dlg.OnButtonStop(); });
        }
    });
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::progressChanged, &m.dlg, [&](int position) {
        if (stopRequested)
            barsAfterStop << position;
    });
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonConvert(); }, 60000));
    EXPECT_TRUE(WaitForBackgroundTasks(20000));
    SetEncoderPath(QString());

    ASSERT_TRUE(stopRequested);
    EXPECT_EQ(QStringLiteral("Completed: 0.00%"), m.dlg.StatusLine());
    EXPECT_EQ(0, m.dlg.ProgressBar());
    for (const QString& s : afterStop)
        EXPECT_FALSE(s.contains(QStringLiteral("Converting to AVI"))) << s.toStdString();
    for (int position : barsAfterStop)
        EXPECT_EQ(0, position);
}

// Without disc creation the converted MPEG files of a disc job are kept in the output
// folder, each named after the input it was made from: the file selected for a VCD, and
// for a DVD the files left after a refused one.
TEST(ConvertCommand, DiscJobKeepsEachFileUnderItsInputsName) {
    const QString in = testenv::ScratchDir(QStringLiteral("in"));
    for (const char* name : {"/a.mp4", "/b.mp4"})
        ASSERT_TRUE(QFile::copy(testenv::ClipMp4(), in + QLatin1String(name)));
    struct Case {
        const char* name;
        int format;
        bool removeFirst; // the first file is gone by the time the job starts
    };
    const Case cases[] = {{"VCD of the second file", kFormatVCD, false}, {"DVD without the first file", kFormatDVD, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        Model m(out);
        m.dlg.SetOutputFormat(c.format);
        const QString first = testenv::ScratchDir(QStringLiteral("in")) + QStringLiteral("/a.mp4");
        ASSERT_TRUE(QFile::copy(in + QStringLiteral("/a.mp4"), first));
        ASSERT_TRUE(m.dlg.AddFile(first));
        ASSERT_TRUE(m.dlg.AddFile(in + QStringLiteral("/b.mp4")));
        m.dlg.OnSelchangeFileslist(1);
        if (c.removeFirst) {
            ASSERT_TRUE(QFile::remove(first));
        }
        m.prompt.answers = {PromptAnswer::Ok};
        ASSERT_TRUE(m.Convert());
        EXPECT_EQ(QStringList{QStringLiteral("b_new.mpg")}, QDir(out).entryList(QDir::Files));
        EXPECT_TRUE(m.prompt.Saw(out + QStringLiteral("/b_new.mpg")));
        EXPECT_EQ(1, m.jobEnds);
    }
}

// An output folder that cannot be written is said before anything is converted: no file is
// reported as kept, and nothing goes to another folder.
TEST(ConvertCommand, DiscJobSaysWhenItCannotKeepAFile) {
    const QString dir = testenv::ScratchDir();
    QFile blocker(dir + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Model m(blocker.fileName()); // an "output folder" that is a file: nothing can go there
    m.dlg.SetOutputFormat(kFormatVCD);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    ASSERT_TRUE(m.Convert());
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("\"%1\" cannot be written to.").arg(blocker.fileName())));
    EXPECT_FALSE(m.prompt.Saw(QStringLiteral("were kept")));
    EXPECT_GT(m.dlg.RefusedCount(), 0);
    EXPECT_TRUE(m.dlg.CreatedFiles().isEmpty());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
}

// A DVD holds 99 titles: a hundredth video is refused before anything is converted.
TEST(ConvertCommand, DvdOfTooManyVideosIsRefusedBeforeConverting) {
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    Model m(out);
    m.dlg.SetOutputFormat(kFormatDVD);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    ASSERT_TRUE(m.Convert());
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("A DVD can hold at most 99 videos, and 100 are in the list.")));
    EXPECT_TRUE(m.dlg.CreatedFiles().isEmpty());
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_TRUE(DvdTitleCountRefusal(99).isEmpty());
}

// Disc jobs put their intermediate files into a folder on another volume when the temporary
// folder is short of room, empty it first and delete the MPEG files in it afterwards: a
// user's own "temp" or "tempVCD" folder there must not be that folder.
TEST(ConvertCommand, DiscScratchFolderKeepsTheUsersFolders) {
    const QString volume = testenv::ScratchDir();
    QStringList mine;
    for (const QString& name : {QStringLiteral("temp"), QStringLiteral("tempVCD")}) {
        QDir().mkpath(volume + QLatin1Char('/') + name);
        QFile f(volume + QLatin1Char('/') + name + QStringLiteral("/holiday.mpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's film");
        mine << f.fileName();
    }
    for (const QString& drive : {volume, volume + QLatin1Char('/')}) {
        for (const QString& name : {QStringLiteral("temp"), QStringLiteral("tempVCD")}) {
            const QString folder = DiscScratchFolderOn(drive, name);
            EXPECT_TRUE(folder.startsWith(volume + QLatin1Char('/'))) << folder.toStdString();
            EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
            EXPECT_FALSE(folder.contains(QStringLiteral("//")));
            ASSERT_TRUE(QDir().mkpath(folder));
            EmptyDir(folder);
            CleanTempFiles({}, folder);
        }
    }
    for (const QString& f : mine)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST(MainWindowModel, FormatsTabsAndClosing) {
    Model m(testenv::ScratchDir());
    // With the external encoder every format puts the quality slider at 100.
    m.dlg.SetQualitySliderPos(33);
    m.dlg.SetOutputFormat(kFormatWMV);
    EXPECT_EQ(100, m.dlg.QualitySliderPos());
    // Only the file formats on the Extract tab.
    m.dlg.OnRadioExtractTab();
    m.dlg.SetOutputFormat(kFormatDVD);
    EXPECT_EQ(kFormatWMV, m.dlg.OutputFormatIndex());
    m.dlg.OnRadioConvertTab();
    m.dlg.SetOutputFormat(kFormatDVD);
    EXPECT_EQ(kFormatDVD, m.dlg.OutputFormatIndex());

    int exits = 0;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::exitRequested, [&] { ++exits; });
    EXPECT_TRUE(m.dlg.OnCancel()); // idle: closes at once
    EXPECT_EQ(1, exits);

    // The next start reads the settings back.
    TestPrompt p2;
    CTrovikVideoConverter1Dlg again(p2, m.dlg.Settings().StoreFile());
    again.SetDefaultSettings();
    again.LoadSettings();
    EXPECT_EQ(kFormatDVD, again.OutputFormatIndex());
}
