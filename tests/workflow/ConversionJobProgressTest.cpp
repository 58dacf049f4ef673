// The conversion job reports its own 0..100: the bar and the status line of a run come from
// the job through its host (its parent places them), while the window only hears the pings
// after the job, for the line beside the bar.
#include "engine/EngineTestSupport.h"
#include "support/TestJobHost.h"
#include "workflow/ConversionJob.h"
#include "workflow/videolib/VideoFile.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

using namespace enginetest;

namespace {

using ConversionJobProgress = EngineFixture;

// Runs `job` to its end (at most a minute) on this thread's event loop.
std::optional<JobOutcome> RunToEnd(Job& job) {
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    job.Start();
    if (!outcome)
        loop.exec();
    return outcome;
}

ConversionPlan TwoFiles(const QString& dir) {
    const QString clip = testenv::ClipMp4();
    ConversionPlan plan;
    plan.format = kFormatAVI;
    plan.inputs = {clip, clip};
    plan.outputs = {dir + "/one.avi", dir + "/two.avi"};
    plan.inputIndices = {0, 1};
    plan.parameters = AviParameters();
    plan.statusPrefix = QStringLiteral("Converting to AVI...");
    return plan;
}

TEST_F(ConversionJobProgress, TheJobsOwnReportFillsItsShareOfTheBar) {
    const QString dir = testenv::ScratchDir("job");
    // Half of the clip, then all of it, for each file (apart: one read sees one of them).
    SetEncoderPath(WriteScript(dir, "encoder",
                               QStringLiteral("printf 'size=1kB time=00:00:01.50 bitrate=1\\r' >&2; %1; "
                                              "printf 'size=1kB time=00:00:03.00 bitrate=1\\r' >&2; "
                                              "cat -- \"$2\" > \"$OUT\"")
                                   .arg(QLatin1String(kNap))));
    TestJobHost window;
    JobShareHost share(window, 0, 75); // the conversion of a run with a disc step after it
    RecordingReceiver receiver;
    videolib::VideoFile secondEngineInput;
    ConversionJob job(share, TwoFiles(dir), &receiver, secondEngineInput);
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Done) << outcome->message.toStdString();

    EXPECT_EQ(window.progress, (std::vector<double>{18.75, 37.5, 56.25, 75}));
    EXPECT_EQ(window.CompletedValues(), (std::vector<double>{18.75, 37.5, 56.25, 75}));
    EXPECT_EQ(window.statuses.value(0), QStringLiteral("Converting to AVI... Completed: 18.75%"));
    // The window still hears every ping, after the job.
    EXPECT_EQ("t2 p t3 t2 p t3 l0", receiver.Sequence());
}

TEST_F(ConversionJobProgress, NoPercentageAfterCancel) {
    const QString dir = testenv::ScratchDir("job");
    // Reports, then keeps reporting while it winds down after SIGTERM.
    SetEncoderPath(WriteScript(dir, "encoder",
                               QStringLiteral("trap 'printf \"size=1kB time=00:00:02.50 bitrate=1\\r\" >&2; exit 1' TERM; "
                                              "printf 'size=1kB time=00:00:01.50 bitrate=1\\r' >&2; "
                                              "while true; do %1; done")
                                   .arg(QLatin1String(kNap))));
    TestJobHost window;
    videolib::VideoFile secondEngineInput;
    ConversionJob job(window, TwoFiles(dir), nullptr, secondEngineInput);
    window.onProgress = [&](double) { job.Cancel(); };
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Stopped);
    EXPECT_EQ(window.progress, std::vector<double>{25});
}

} // namespace
