// Stop at each step of every kind of job, through the window model: the run ends once, from
// the event loop, after its workers and child programs have ended; the user hears one cancel
// message, the one of the step that was running; nothing of the run is left behind.
#include "ModelTestSupport.h"

#include "disc/BurnerLibrary.h"
#include "dvdtools/DvdSourceLists.h"
#include "engine/EncoderLocation.h"
#include "formats/FormatTables.h"
#include "platform/OpticalDevices.h"
#include "support/DvdFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// One gibibyte, 1024 × 1024 × 1024 = 1073741824 bytes. The Extract cases use it to report 100 GiB
// free, so the job's space check does not stop the run before the step is reached.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// One stop scenario for RunStopCase. setUp runs before the temp snapshot is taken. start runs
// inside RunJob. at is tested on every status line. message is compared with every prompt text
// that contains "cancel".
struct StopCase {
    const char* name;
    std::function<void(TestModel&)> setUp;  // format, inputs, sources
    std::function<void(TestModel&)> start;  // the command
    std::function<bool(const QString&)> at; // the status line at which Stop is pressed
    QString message;                        // the one cancel message; empty: none (Extract)
};

// Wraps the prefix in QLatin1String, so each status predicate can pass a plain C string.
bool StartsWith(const QString& s, const char* prefix) { return s.startsWith(QLatin1String(prefix)); }

// An encoder that reports progress and never finishes: a stop is the only way out.
void UseEndlessEncoder() {
    // The script writes an encoder-style progress line to stderr every 0.2 s and never exits.
    // SetEncoderPath makes the model run it, so the conversion stays in its step until Stop ends
    // it.
    const QString dir = testenv::ScratchDir(QStringLiteral("encoder"));
    SetEncoderPath(WriteScript(dir + QStringLiteral("/encoder"),
                               QStringLiteral("while true; do printf 'frame=1 time=00:00:01.00 bitrate=1\\r' >&2; "
                                              "sleep 0.2; done")));
}

// dvdVideo is set only for Folder entries. Image-target and Drive entries get false.
dvdtools::DriveEntry Entry(dvdtools::EntryKind kind, const QString& drive) {
    dvdtools::DriveEntry e;
    e.kind = kind;
    e.drive = drive;
    e.dvdVideo = kind == dvdtools::EntryKind::Folder;
    return e;
}

// Runs one case on a fresh TestModel and output folder. Stop is pressed from a statusChanged
// handler, so it comes while the job is running. What the job leaves is checked only after RunJob
// returns and the event loop has run a little longer.
void RunStopCase(const StopCase& c) {
    SCOPED_TRACE(c.name);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    c.setUp(m);
    // Taken after setUp, so only entries that the run itself adds or removes make the comparison
    // fail.
    const QStringList tempBefore = testenv::TempEntries();

    // stopped makes Stop happen once per run. insideStop is true only during OnButtonStop, so a
    // jobEnded emitted synchronously from inside Stop is caught as endedInsideStop.
    bool stopped = false;
    bool insideStop = false;
    bool endedInsideStop = false;
    int workersAtEnd = -1;
    int childrenAtEnd = -1;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, &m.dlg, [&](const QString& s) {
        // A status line that matches after the job has already finished must not press Stop. The
        // run would then end normally and stopped would correctly stay false.
        if (stopped || !c.at(s) || !m.dlg.IsJobRunning())
            return;
        stopped = true;
        insideStop = true;
        m.dlg.OnButtonStop();
        insideStop = false;
    });
    // The counts are taken at the moment of ending, not after the run. Every worker thread and
    // child process must already be gone when jobEnded fires.
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::jobEnded, &m.dlg, [&] {
        // The OR keeps the flag true if any ending, not only the last one, came from inside Stop.
        endedInsideStop = endedInsideStop || insideStop;
        workersAtEnd = RunningBackgroundTasks();
        childrenAtEnd = testenv::LiveChildren();
    });
    // The whole case fails here if the job does not end within the limit of 300000 passed to
    // RunJob.
    ASSERT_TRUE(RunJob(m.dlg, [&] { c.start(m); }, 300000));
    // Ten passes of up to 20 ms each let a queued second jobEnded arrive, so m.jobEnds would show
    // 2.
    for (int i = 0; i < 10; ++i) // a second ending would come here
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Cleared before the ASSERTs below, so a failed case does not leave the endless encoder in
    // place for the next case.
    SetEncoderPath(QString());

    // Fails when no status line ever satisfied c.at while the job was running.
    ASSERT_TRUE(stopped) << "the step was never reached";
    EXPECT_EQ(1, m.jobEnds);
    EXPECT_EQ(JobEnd::Stopped, m.dlg.LastJobEnd());
    EXPECT_FALSE(endedInsideStop) << "the end came from inside Stop, not from the event loop";
    EXPECT_EQ(0, workersAtEnd);
    EXPECT_EQ(0, childrenAtEnd);
    QStringList cancelMessages;
    for (const auto& shown : m.prompt.messages)
        if (shown.text.contains(QLatin1String("cancel"), Qt::CaseInsensitive))
            cancelMessages << shown.text;
    // For the Extract cases, message is empty and no cancel text may appear. Otherwise exactly
    // that one text must appear. For example, a conversion cancel followed by a burning cancel
    // gives two entries and fails.
    EXPECT_EQ(c.message.isEmpty() ? QStringList{} : QStringList{c.message}, cancelMessages);
    EXPECT_TRUE(m.prompt.successes.isEmpty());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_EQ(0, m.dlg.ProgressBar());
    EXPECT_EQ(tempBefore, testenv::TempEntries()) << "a temporary file or work folder is left";
    // Hidden entries count too. The failure output lists the names that are left.
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
}

// Installs a fake device set with no drives for the scope of one test and restores nullptr when
// the scope ends. All cases of that test therefore see no recorder.
struct NoRecorder {
    platform::FakeOpticalDevices none;
    NoRecorder() { platform::SetOpticalDevices(&none); }
    ~NoRecorder() { platform::SetOpticalDevices(nullptr); }
};

// One clip converted to a disc format with the image target; `endless` holds the run in the
// conversion.
std::function<void(TestModel&)> DiscRunSetUp(int format, bool endless) {
    // Captures by value because the lambda is stored in a StopCase and runs after DiscRunSetUp has
    // returned.
    return [format, endless](TestModel& m) {
        if (endless)
            UseEndlessEncoder();
        m.dlg.InstallDiscJobs();
        // The image-file device is the target, so the burning step writes an image and needs no
        // drive.
        m.dlg.SetDiscDevice(disc::kImageFileDevice);
        m.dlg.SetOutputFormat(format);
        ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    };
}

} // namespace

// The status line that contains "Completed" is the encoder's progress. The endless encoder keeps
// the job in the conversion when Stop is pressed.
TEST(StopEachStep, Conversion) {
    RunStopCase({"converting to AVI",
                 [](TestModel& m) {
                     UseEndlessEncoder();
                     m.dlg.SetOutputFormat(kFormatAVI);
                     ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
                 },
                 [](TestModel& m) { m.dlg.OnButtonConvert(); },
                 [](const QString& s) { return StartsWith(s, "Converting to AVI... Completed"); },
                 QStringLiteral("Conversion canceled by user!")});
}

// Only the first case uses the endless encoder. setUp(false) keeps the real encoder, so the
// conversion finishes and the run reaches authoring or image writing, where Stop is pressed.
TEST(StopEachStep, ConversionThenDvd) {
    const NoRecorder noRecorder;
    const auto setUp = [](bool endless) { return DiscRunSetUp(kFormatDVD, endless); };
    const auto convert = [](TestModel& m) { m.dlg.OnButtonConvert(); };
    const StopCase cases[] = {
        {"converting", setUp(true), convert,
         [](const QString& s) { return StartsWith(s, "Converting to DVD compatible MPEG... Completed"); },
         QStringLiteral("Conversion canceled by user!")},
        {"authoring", setUp(false), convert,
         [](const QString& s) { return StartsWith(s, "Authoring in progress"); },
         QStringLiteral("DVD creation process canceled by user.")},
        {"writing the image", setUp(false), convert,
         [](const QString& s) { return s.contains(QLatin1String("Burning in progress")); },
         QStringLiteral("Burning process canceled by user")},
    };
    // Each case builds its own TestModel inside RunStopCase, and all of them run under the same
    // NoRecorder.
    for (const StopCase& c : cases)
        RunStopCase(c);
}

// For VCD, both the analysing step and the image-writing step expect the burning cancel message.
TEST(StopEachStep, ConversionThenCd) {
    const NoRecorder noRecorder;
    const auto setUp = [](bool endless) { return DiscRunSetUp(kFormatVCD, endless); };
    const auto convert = [](TestModel& m) { m.dlg.OnButtonConvert(); };
    const StopCase cases[] = {
        {"converting", setUp(true), convert,
         [](const QString& s) { return StartsWith(s, "Converting to VCD compatible MPEG... Completed"); },
         QStringLiteral("Conversion canceled by user!")},
        {"analysing", setUp(false), convert, [](const QString& s) { return StartsWith(s, "Analyzing file"); },
         QStringLiteral("Burning process canceled by user")},
        {"writing the image", setUp(false), convert, [](const QString& s) { return StartsWith(s, "Burning CD"); },
         QStringLiteral("Burning process canceled by user")},
    };
    for (const StopCase& c : cases)
        RunStopCase(c);
}

TEST(StopEachStep, Clone) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // A large first title file, so the copy is still running when Stop comes.
    const QString padded = testenv::CopyDvdFolder(fx);
    QFile vob(padded + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    // 64 << 20 = 67108864 bytes, a 64 MiB title file, so the copy is still in progress when its
    // status line names VTS_01_1.VOB.
    ASSERT_TRUE(vob.open(QIODevice::ReadWrite) && vob.resize(qint64(64) << 20));
    vob.close();
    platform::FakeOpticalDevices fake;
    fake.drives.emplace_back(platform::OpticalDriveId{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscDvdPlusR);
    // Slows each step of the fake drive, so the " Writing to disc..." status stays long enough for
    // Stop to reach the running burn.
    fake.stepDelayMs = 20;
    platform::SetOpticalDevices(&fake);
    struct Targets {
        dvdtools::DriveEntry source, target;
    };
    // The Targets live in a shared_ptr owned by the returned lambda. The pointers given to
    // OnButtonClone then stay valid however often the StopCase's std::function is copied. An empty
    // target selects the image target instead of a drive.
    const auto clone = [](const QString& source, const QString& target) {
        auto t = std::make_shared<Targets>(Targets{Entry(dvdtools::EntryKind::Folder, source),
                                                   Entry(target.isEmpty() ? dvdtools::EntryKind::ImageTarget
                                                                          : dvdtools::EntryKind::Drive,
                                                         target)});
        return [t](TestModel& m) { m.dlg.OnButtonClone(&t->source, &t->target); };
    };
    const auto cloneTab = [](TestModel& m) { m.dlg.OnRadioCloneTab(); };
    const StopCase cases[] = {
        {"copying", cloneTab, clone(padded, QString()),
         [](const QString& s) { return s.contains(QLatin1String("VTS_01_1.VOB")); },
         QStringLiteral("DVD copying canceled")},
        {"burning", cloneTab, clone(fx.folder, QStringLiteral("/dev/sr0")),
         [](const QString& s) { return s == QLatin1String(" Writing to disc..."); }, QStringLiteral("DVD copying canceled")},
    };
    for (const StopCase& c : cases)
        RunStopCase(c);
    // Clears the fake drive before `fake` goes out of scope at the end of the test.
    platform::SetOpticalDevices(nullptr);
}

TEST(StopEachStep, Extract) {
    const auto& big = testenv::ExtractDvd();
    const auto& large = testenv::LargeDvd();
    ASSERT_TRUE(big.Ok() && large.Ok());
    const auto from = [](const QString& source) {
        return [source](TestModel& m) {
            m.dlg.SetOutputFormat(kFormatAVI);
            // Every path gets 100 GiB free on "/", whatever folder it is asked about.
            m.dlg.SetExtractVolumeSpace([](const QString&) { return VolumeSpace{QStringLiteral("/"), 100 * kGiB}; });
            // The source provider hands Extract the fixture folder directly, with the other two
            // fields left empty.
            m.dlg.SetExtractSourceProvider([source] { return dvdtools::ExtractSourceChoice{source, {}, {}}; });
        };
    };
    const auto extract = [](TestModel& m) { m.dlg.OnButtonExtract(); };
    // The Extract tab's Stop says nothing (the job only cleans up).
    const StopCase cases[] = {
        {"merging", from(big.folder), extract,
         [](const QString& s) { return StartsWith(s, "Merge DVD video files into one file... Completed"); }, QString()},
        {"converting", from(large.folder), extract,
         [](const QString& s) { return StartsWith(s, "Converting to AVI... Completed"); }, QString()},
    };
    for (const StopCase& c : cases)
        RunStopCase(c);
}
