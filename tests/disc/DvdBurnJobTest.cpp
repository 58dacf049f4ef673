// The DVD burn job on a scripted recorder (prompts for a blank disc, the erase dialog, a
// disc found not blank while writing) and on the real image target, and the whole DVD job
// from converted files to an image.
#include "DiscFixtures.h"

#include "disc/DvdBurnJob.h"
#include "disc/DvdJob.h"
#include "disc/ImageReadBack.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

using platform::DiscState;

namespace {

// The path of the fixture's only recorder; a request that names any other path, such as /dev/sr7,
// finds no drive there.
const QString kRecorder = QStringLiteral("/dev/sr0");

// The questions are answered from a script, Cancel once it runs out.
struct RecordingHost : TestJobHost {
    RecordingHost() {
        handleEvents = true;
        prompt.otherwise = PromptAnswer::Cancel;
        // The erase choice is the prompt's extra button: the tests answer PromptAnswer::Extra to
        // the not-blank question to start an erase.
        prompt.expectedExtra = dvdburn::kEraseButton;
    }
};

// A recorder that takes every disc for blank until it writes: the write then finds out.
class LateNotBlankDevices : public platform::FakeOpticalDevices {
public:
    // Asks the base fake, then reports an Appendable disc as Blank, so the check before writing
    // lets the job go ahead and the not-blank state only comes out once the write runs. Other
    // states pass through unchanged, which is why a Full disc is questioned before any write
    // happens.
    platform::DiscInfo QueryDisc(const QString& device) override {
        platform::DiscInfo info = FakeOpticalDevices::QueryDisc(device);
        if (info.state == DiscState::Appendable)
            info.state = DiscState::Blank;
        return info;
    }
};

// Starts the job and runs a local event loop until finished arrives or 180000 ms (three minutes)
// pass. On a timeout the EXPECT_TRUE below records the failure, and a Failed outcome with the
// message "timeout" is returned so callers can still compare its fields.
JobOutcome RunToEnd(Job& job) {
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    // Stores the first outcome and quits the loop; a second finished signal is recorded as a
    // failure.
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        EXPECT_FALSE(outcome.has_value()) << "finished twice";
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    job.Start();
    // Start may emit finished before it returns. A quit() sent before exec() does not stop exec()
    // from blocking, so the loop would then sit until the timeout; skipping exec() when the
    // outcome is already in avoids that.
    if (!outcome)
        loop.exec();
    // Delivers any events still queued, so a second finished signal reaches the lambda's
    // EXPECT_FALSE before this returns.
    QCoreApplication::processEvents(); // a second finished would show here
    EXPECT_TRUE(outcome.has_value()) << "the job did not end";
    return outcome.value_or(JobOutcome{JobEnd::Failed, QStringLiteral("timeout"), {}, {}, {}});
}

class DvdBurnJobTest : public ::testing::Test {
protected:
    // Fake steps run without delay unless a test raises stepDelayMs, and the fake becomes the
    // optical-device backend the job queries. TearDown puts nullptr back so no later test reaches
    // this fixture's fake after it is destroyed.
    void SetUp() override {
        fake.stepDelayMs = 0;
        platform::SetOpticalDevices(&fake);
    }
    void TearDown() override { platform::SetOpticalDevices(nullptr); }

    // Changes drive 0 in place, so a test or a prompt callback can swap the disc while a job runs.
    // The default state is a blank disc.
    void InsertDisc(int type, DiscState state = DiscState::Blank) {
        fake.drives[0].discType = type;
        fake.drives[0].state = state;
    }
    // Index 0 is the fixture's recorder and index 1 the image-file target after it. The third
    // field is left empty here; the refusal test puts /dev/sr7 there. The label "Video DVD" gives
    // the image names "Video DVD.iso" and "Video DVD(1).iso".
    DvdBurnRequest Request(int deviceIndex = 0) {
        return {QDir(videoTs).filePath(QStringLiteral("VIDEO_TS")), deviceIndex, QString(), out,
                QStringLiteral("Video DVD")};
    }
    // Hidden files are listed too, so a partial image left behind by a stopped write would still
    // be seen. Names come sorted, which puts "Video DVD(1).iso" before "Video DVD.iso" because '('
    // sorts before '.'.
    QStringList FilesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Members are built in this order, and the constructor body then adds the single drive, so
    // drives[0] exists before SetUp and before every InsertDisc.
    LateNotBlankDevices fake;
    RecordingHost host;
    QString videoTs = discfixtures::MakeVideoTs(1, 2);
    QString out = testenv::ScratchDir(QStringLiteral("out"));

public:
    DvdBurnJobTest() {
        fake.drives.push_back({{kRecorder, QStringLiteral("FAKE"), QStringLiteral("DVDRW")}});
    }
};

TEST_F(DvdBurnJobTest, PromptsForAnotherDiscUntilItBurnsOrTheUserCancels) {
    const struct {
        const char* name;
        int discType;
        DiscState state;
        std::vector<PromptAnswer> answers;
        int insertBlankAfterAsking; // a blank DVD-R goes in when this many questions were asked
        JobEnd end;
        QString message;
        std::vector<QString> asked;
    } cases[] = {
        {"cancel at the first blank-disc prompt",
         platform::kDiscNone,
         DiscState::Blank,
         {PromptAnswer::Cancel},
         -1,
         JobEnd::Stopped,
         dvdburn::kBurnCanceled,
         {dvdburn::kInsertBlank}},
        {"three prompts, then a disc",
         platform::kDiscNone,
         DiscState::Blank,
         {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
         3,
         JobEnd::Done,
         dvdburn::kCreated,
         {dvdburn::kInsertBlank, dvdburn::kInsertBlank, dvdburn::kInsertBlank}},
        {"cancel at the second prompt",
         platform::kDiscNone,
         DiscState::Blank,
         {PromptAnswer::Ok, PromptAnswer::Cancel},
         -1,
         JobEnd::Stopped,
         dvdburn::kBurnCanceled,
         {dvdburn::kInsertBlank, dvdburn::kInsertBlank}},
        {"a full disc, cancelled",
         platform::kDiscDvdR,
         DiscState::Full,
         {PromptAnswer::Cancel},
         -1,
         JobEnd::Stopped,
         dvdburn::kBurnCanceled,
         {dvdburn::kNotBlank}},
        {"a full disc swapped for a blank one",
         platform::kDiscDvdR,
         DiscState::Full,
         {PromptAnswer::Ok},
         1,
         JobEnd::Done,
         dvdburn::kCreated,
         {dvdburn::kNotBlank}},
    };
    // Every case reuses the fixture's fake and host, so the drive's action log, the prompt's
    // script and its question log are reset first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InsertDisc(c.discType, c.state);
        fake.drives[0].actions.clear();
        host.prompt.Clear();
        host.prompt.answers.assign(c.answers.begin(), c.answers.end());
        // Runs as each question is asked, after it is recorded: the "full disc swapped" case
        // inserts at a count of 1, at its only question. When the count reaches
        // insertBlankAfterAsking, a blank DVD-R goes in, so the check after the OK answer finds
        // it. A value of -1 never matches, so in those cases the drive stays as it was. Example:
        // "three prompts, then a disc" inserts at the third question, and its third Ok leads to
        // the burn.
        host.prompt.onAsk = [&](const QString&) {
            if (host.prompt.Questions().size() == c.insertBlankAfterAsking)
                InsertDisc(platform::kDiscDvdR);
        };
        DvdBurnJob job(host, Request());
        const JobOutcome o = RunToEnd(job);
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(host.prompt.Questions(), QStringList(c.asked.begin(), c.asked.end()));
        // Exactly one "write" in the drive's log: a finished job must have written once, and a
        // stopped one never.
        const bool wrote = std::count(fake.drives[0].actions.begin(), fake.drives[0].actions.end(),
                                      QStringLiteral("write")) == 1;
        EXPECT_EQ(wrote, c.end == JobEnd::Done);
        // A stop by the user also shows as the status text "Canceled".
        if (c.end == JobEnd::Stopped) {
            EXPECT_EQ(o.status, QStringLiteral("Canceled"));
        }
    }
}

// The appendable disc is reported blank until the write, so the not-blank question only comes once
// writing has begun.
TEST_F(DvdBurnJobTest, DiscFoundNotBlankWhileWritingIsErasedAndBurnedAgain) {
    InsertDisc(platform::kDiscDvdRwSequential, DiscState::Appendable);
    // The erase dialog, erase (OK, quick), the dialog again, then OK to burn.
    host.prompt.answers = {PromptAnswer::Extra, PromptAnswer::Ok, PromptAnswer::Yes, PromptAnswer::Ok};
    DvdBurnJob job(host, Request());
    const JobOutcome o = RunToEnd(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_EQ(o.message, dvdburn::kCreated);
    ASSERT_EQ(host.prompt.Questions().size(), 4);
    EXPECT_EQ(host.prompt.Questions()[0], dvdburn::kNotBlank);
    EXPECT_EQ(host.prompt.Questions()[3], dvdburn::kNotBlank);
    // One write after the erase, on the project made at the start.
    EXPECT_EQ(fake.drives[0].actions,
              (std::vector<QString>{QStringLiteral("erase fast"), QStringLiteral("write"),
                                    QStringLiteral("close"), QStringLiteral("read"), QStringLiteral("eject")}));
    // Progress and status end at exactly 100 once the disc is written, read back and ejected.
    EXPECT_EQ(host.progress.back(), 100.0);
    EXPECT_EQ(host.statuses.back(), QStringLiteral("Completed 100.00%"));
}

// The erase runs beside the model's thread: that thread keeps handling its events while the
// recorder erases, and Stop ends the erase and the job (no write follows).
TEST_F(DvdBurnJobTest, EraseLeavesTheModelThreadFreeAndStopEndsIt) {
    // One pass lets the erase finish and burn; the other stops the job at the fifth tick seen
    // during the erase.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "erased");
        InsertDisc(platform::kDiscDvdRwSequential, DiscState::Appendable);
        fake.drives[0].actions.clear();
        fake.stepDelayMs = 100; // eleven steps: about a second
        host.prompt.Clear();
        host.prompt.answers = {PromptAnswer::Extra, PromptAnswer::Ok, PromptAnswer::Yes, PromptAnswer::Ok};
        DvdBurnJob job(host, Request());
        bool erasing = false;
        int ticks = 0;
        // The flag turns on when the job reports the erase status and turns off at the next
        // question, which comes once the erase is over. Only ticks between those two points count.
        host.onStatus = [&](const QString& text) { erasing = erasing || text == QLatin1String("Erasing the disc..."); };
        host.prompt.onAsk = [&](const QString&) { erasing = false; };
        // The 20 ms timer lives on this test's thread, the one the job was made on. Its ticks only
        // fire if that thread's event loop keeps running during the erase. Five ticks take about
        // 100 ms, well inside an erase of about a second.
        QTimer tick;
        tick.setInterval(20);
        QElapsedTimer sinceStop;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!erasing)
                return;
            // The stopwatch starts just before Cancel, so its elapsed time measures how quickly
            // the stop ends the job.
            if (++ticks == 5 && stop) {
                sinceStop.start();
                job.Cancel();
            }
        });
        tick.start();
        const JobOutcome o = RunToEnd(job);
        tick.stop();
        // Both callbacks capture this pass's locals by reference. Clearing them keeps the host,
        // which outlives the loop, from calling into them later.
        host.onStatus = {};
        host.prompt.onAsk = {};
        EXPECT_GE(ticks, 5) << "the model's thread was not free while the disc was erased";
        const auto& actions = fake.drives[0].actions;
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.front(), QStringLiteral("erase fast"));
        if (stop) {
            EXPECT_EQ(o.end, JobEnd::Stopped);
            // Under a second, which is before the roughly 1.1 s that the eleven delayed steps of a
            // full erase would take.
            EXPECT_LT(sinceStop.elapsed(), 1000);
            EXPECT_EQ(std::count(actions.begin(), actions.end(), QStringLiteral("write")), 0);
            // Three questions: the not-blank one, then the two erase answers. The not-blank
            // question that would follow a finished erase never comes.
            EXPECT_EQ(host.prompt.Questions().size(), 3) << "no question after the stop";
        } else {
            EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
            EXPECT_EQ(std::count(actions.begin(), actions.end(), QStringLiteral("write")), 1);
        }
    }
    // Makes the fake's steps instant again; SetUp does the same for the next test.
    fake.stepDelayMs = 0;
}

// Cancelling the not-blank question found during the write stops the job with the
// process-cancelled text, not the burn-cancelled text used for prompts before writing.
TEST_F(DvdBurnJobTest, DiscFoundNotBlankWhileWritingCanBeCancelled) {
    InsertDisc(platform::kDiscDvdRwSequential, DiscState::Appendable);
    host.prompt.answers = {PromptAnswer::Cancel};
    DvdBurnJob job(host, Request());
    const JobOutcome o = RunToEnd(job);
    EXPECT_EQ(o.end, JobEnd::Stopped);
    EXPECT_EQ(o.message, dvdburn::kProcessCanceled);
    EXPECT_EQ(host.prompt.Questions(), QStringList{dvdburn::kNotBlank});
}

// Index 1 is the image-file target. Using the same label twice gives the second image a "(1)"
// suffix instead of overwriting the first.
TEST_F(DvdBurnJobTest, ImageTargetWritesNamedImagesIntoTheOutputFolderWithBurnProgress) {
    const int imageIndex = 1; // after the one recorder
    for (const QString& expected : {QStringLiteral("Video DVD.iso"), QStringLiteral("Video DVD(1).iso")}) {
        // Only this pass's progress and success messages are checked, so both logs are emptied
        // first.
        host.progress.clear();
        host.prompt.successes.clear();
        DvdBurnJob job(host, Request(imageIndex));
        const JobOutcome o = RunToEnd(job);
        ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
        const QString iso = QDir(out).filePath(expected);
        EXPECT_EQ(o.createdFiles, QStringList{iso});
        EXPECT_EQ(host.prompt.successes, QStringList{iso});
        // The image is read back as a DVD-Video and must hold one title.
        EXPECT_EQ(disc::ReadDvdVideo(iso).titles, 1);
        ASSERT_GE(host.progress.size(), 2u);
        EXPECT_EQ(host.progress.back(), 100.0);
        // Each value must be at least the one before it; the last must be 100, as checked above.
        for (size_t i = 0; i + 1 < host.progress.size(); ++i) { // the burn's own 0..100, rising
            EXPECT_GE(host.progress[i], 0.0);
            EXPECT_LE(host.progress[i], host.progress[i + 1]);
        }
    }
    EXPECT_EQ(FilesIn(out),
              (QStringList{QStringLiteral("Video DVD(1).iso"), QStringLiteral("Video DVD.iso")}));
    // Writing an image never touches the recorder.
    EXPECT_TRUE(fake.drives[0].actions.empty());
}

TEST_F(DvdBurnJobTest, StopDuringTheImageWriteLeavesNoFile) {
    // Cancel comes from the first progress report. The pointer stays null until the job exists, so
    // a report before that does nothing.
    DvdBurnJob* running = nullptr;
    host.onProgress = [&](double) {
        if (running)
            running->Cancel();
    };
    DvdBurnJob job(host, Request(1));
    running = &job;
    const JobOutcome o = RunToEnd(job);
    EXPECT_EQ(o.end, JobEnd::Stopped);
    EXPECT_EQ(o.message, dvdburn::kProcessCanceled);
    EXPECT_TRUE(FilesIn(out).isEmpty()) << FilesIn(out).join(QLatin1Char(' ')).toStdString();
    // After the stop the burner library must no longer report itself busy.
    EXPECT_FALSE(disc::TheBurnerLibrary().IsBusy());
}

TEST_F(DvdBurnJobTest, RecorderNoLongerThereIsRefusedBeforeWriting) {
    // Index 5 lies past the recorder and the image target, and /dev/sr7 is a path no fake drive
    // has. Each must fail with "not connected" before anything is written.
    for (const DvdBurnRequest& r :
         {Request(5),
          DvdBurnRequest{Request().videoTsFolder, 0, QStringLiteral("/dev/sr7"), out, QStringLiteral("x")}}) {
        DvdBurnJob job(host, r);
        const JobOutcome o = RunToEnd(job);
        EXPECT_EQ(o.end, JobEnd::Failed);
        EXPECT_TRUE(o.message.contains(QStringLiteral("not connected"))) << o.message.toStdString();
    }
    EXPECT_TRUE(fake.drives[0].actions.empty());
    EXPECT_TRUE(FilesIn(out).isEmpty());
}

TEST_F(DvdBurnJobTest, BurnErrorEndsWithTheLibrarysText) {
    // The fake write fails at 30%. The job's message is kWithErrors followed, on a new line, by
    // the text the library reports.
    InsertDisc(platform::kDiscDvdR);
    fake.drives[0].failWriteAtPercent = 30;
    DvdBurnJob job(host, Request());
    const JobOutcome o = RunToEnd(job);
    EXPECT_EQ(o.end, JobEnd::Failed);
    EXPECT_EQ(o.message, dvdburn::kWithErrors + QStringLiteral("\nA write-error occured."));
}

TEST(DvdJob, ConvertedFilesBecomeAnImageNamedAfterTheJob) {
    // An empty fake with no drives is installed; the image target is named through
    // disc::kImageFileDevice rather than an index.
    platform::FakeOpticalDevices none;
    platform::SetOpticalDevices(&none);
    const QString out = testenv::ScratchDir(QStringLiteral("dvdjob-out"));
    const QString work = testenv::ScratchDir(QStringLiteral("dvdjob-work"));
    const QString clip = discfixtures::DvdMpeg(2);
    // With one entry the image takes the entry's file name without its extension ("holiday"); with
    // several it takes the label "Video DVD". titles is the title count read back, one per entry.
    const struct {
        QStringList entries;
        QString image;
        int titles;
    } cases[] = {
        {{QStringLiteral("/videos/holiday.mp4")}, QStringLiteral("holiday.iso"), 1},
        {{QStringLiteral("/videos/a.mp4"), QStringLiteral("/videos/b.mp4")},
         QStringLiteral("Video DVD.iso"),
         2},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        DvdJobRequest request;
        request.entries = c.entries;
        // Every entry gets the same converted clip, one clip per entry.
        for (int i = 0; i < c.entries.size(); ++i)
            request.convertedFiles << clip;
        request.workParent = work;
        request.burn.device = disc::kImageFileDevice;
        request.burn.outputFolder = out;
        JobShareHost lastQuarter(host, 75, 100); // where a conversion run places its DVD job
        DvdJob job(lastQuarter, request);
        const JobOutcome o = RunToEnd(job);
        ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
        const QString iso = QDir(out).filePath(c.image);
        EXPECT_EQ(o.createdFiles, QStringList{iso});
        EXPECT_EQ(disc::ReadDvdVideo(iso).titles, c.titles);
        EXPECT_TRUE(QDir(work).isEmpty()) << "the work folder is removed";
        // Every value the host saw lies in the run's last quarter (at or above 75), and the values
        // never go down.
        EXPECT_GE(*std::min_element(host.progress.begin(), host.progress.end()), 75.0);
        EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end()));
    }
    platform::SetOpticalDevices(nullptr);
}

} // namespace
