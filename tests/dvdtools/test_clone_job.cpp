// Clone: the copy into a private work folder, the wait for a disc, the burn or the image, and
// the clean-up after every ending.
#include "CopyTestSupport.h"

#include "disc/BurnerLibrary.h"
#include "disc/DvdSource.h"
#include "dvdtools/CloneJob.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <optional>

using namespace dvdtools;

namespace {

// The wait for a disc asks once (one scripted step), then is cancelled.
struct CloneHost : TestJobHost {
    CloneHost() { prompt.waitSteps.emplace(1); }
};

// Starts the job and runs the event loop until it has ended.
std::optional<JobOutcome> RunToEnd(CloneJob& job) {
    // finished is connected and the timeout set before Start, so an end during Start skips exec.
    // If only the 120-second timer ends the loop, nullopt comes back and callers ASSERT against
    // it.
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    job.Start();
    if (!outcome)
        loop.exec();
    return outcome;
}

// What the user is told: the host's messages, then the end message the window shows.
QStringList Said(const CloneHost& host, const JobOutcome& outcome) {
    // Prompt messages come in the order shown, and the end message goes last only when there is
    // one.
    QStringList said = host.prompt.log;
    if (!outcome.message.isEmpty())
        said << outcome.message;
    return said;
}

// Hidden entries count as content; "." and ".." do not.
bool IsEmptyFolder(const QString& folder) { return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

class CloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetOpticalDevices(&fake);
        // workA and workB become the request's work parents in that order, so the copy tries workA
        // first.
        workA = testenv::ScratchDir(QStringLiteral("workA"));
        workB = testenv::ScratchDir(QStringLiteral("workB"));
        output = testenv::ScratchDir(QStringLiteral("out"));
    }
    void TearDown() override { platform::SetOpticalDevices(nullptr); }

    // The default target, kImageFileDevice, makes the clone write an image instead of burning.
    CloneRequest Request(const QString& source, const QString& target = disc::kImageFileDevice) const {
        CloneRequest r;
        r.source = source;
        r.target = target;
        r.outputFolder = output;
        r.workParents = {workA, workB};
        return r;
    }
    platform::FakeOpticalDevices::Drive& AddDrive(const char* device, int discType) {
        fake.drives.emplace_back(platform::OpticalDriveId{QLatin1String(device), {}, {}}, discType);
        return fake.drives.back();
    }

    platform::FakeOpticalDevices fake;
    CloneHost host;
    QString workA, workB, output;
};

// The parameter picks the source: true for the fixture's ISO, false for its folder.
class CloneToImage : public CloneTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(CloneToImage, WritesTheLabelledImageBesideEarlierOnesAndLeavesNoWorkFolder) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString source = GetParam() ? fx.iso : fx.folder;
    // Both runs use the same output folder. The second must not replace the first image, so it
    // gets "(1)" after the label.
    for (const QString name : {fx.label + QStringLiteral(".iso"), fx.label + QStringLiteral("(1).iso")}) {
        SCOPED_TRACE(name.toStdString());
        host.prompt.Clear();
        CloneJob job(host, Request(source));
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, JobEnd::Done);
        const QString image = QDir(output).filePath(name);
        // The success dialog names the image (and can open its folder).
        EXPECT_EQ(host.prompt.log, QStringList{QStringLiteral("Success: ") + image});
        EXPECT_EQ(outcome->createdFiles, QStringList{image});
        EXPECT_TRUE(host.prompt.waitTexts.isEmpty()) << "nothing to wait for with the image target";
        EXPECT_TRUE(IsEmptyFolder(workA));
        EXPECT_TRUE(IsEmptyFolder(workB));

        // The image holds the source's files, byte for byte, under the source's label.
        QString error;
        // The written image is read back, its label checked, and its VIDEO_TS extracted with
        // DVDtoHD and compared with the fixture folder.
        const auto written = disc::DvdSource::Open(image, error);
        ASSERT_TRUE(written) << error.toStdString();
        EXPECT_EQ(written->Label(), fx.label);
        const QString extracted = testenv::ScratchDir(QStringLiteral("extracted"));
        QDir().mkpath(extracted + QStringLiteral("/VIDEO_TS"));
        DVDtoHD copy;
        QString label;
        ASSERT_EQ(copy.Run(image, extracted + QStringLiteral("/VIDEO_TS"), label), kDvdToHdCopied);
        QString difference;
        EXPECT_TRUE(copytest::SameVideoTs(extracted, fx.folder, &difference)) << difference.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, CloneToImage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromImage" : "FromFolder"; });

TEST_F(CloneTest, FailuresBeforeTheBurnSayWhatWentWrongAndRemoveTheWorkFolder) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString plain = testenv::ScratchDir(QStringLiteral("plain"));
    struct Case {
        const char* name;
        QString source;
        QString target;
        std::int64_t freeBytes;
        JobEnd end;
        QString message;
    };
    // The cases are a plain folder that is no DVD-Video, a freeSpace hook reporting 1000 bytes for
    // every folder, and an empty target, which is refused instead of failed. Each must say exactly
    // its one message and leave the work parents and output empty.
    const Case cases[] = {
        {"not a DVD-Video", plain, disc::kImageFileDevice, 1LL << 40, JobEnd::Failed,
         QStringLiteral("Couldn't find any DVD Video discs")},
        {"no room on any volume", fx.folder, disc::kImageFileDevice, 1000, JobEnd::Failed,
         QStringLiteral("Not enough free space on target disk")},
        {"no target chosen", fx.folder, QString(), 1LL << 40, JobEnd::Refused,
         QStringLiteral("No target drive is selected for the copy.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.prompt.Clear();
        CloneRequest request = Request(c.source, c.target);
        // c is captured by reference and stays valid while this iteration's job runs.
        request.freeSpace = [&](const QString&) { return c.freeBytes; };
        CloneJob job(host, request);
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, c.end);
        EXPECT_EQ(Said(host, *outcome), QStringList{c.message});
        EXPECT_TRUE(IsEmptyFolder(workA));
        EXPECT_TRUE(IsEmptyFolder(workB));
        EXPECT_TRUE(IsEmptyFolder(output));
    }
}

TEST_F(CloneTest, StopDuringTheSecondVideoFileCancelsTheCopy) {
    // Each padded VOB is 64 MiB. The check below expects one status per MiB of the first file, so
    // a Stop on the second file's first status leaves fewer than 64 for it.
    const QString source = copytest::PaddedDvdFolder(64);
    CloneJob job(host, Request(source));
    host.onStatus = [&](const QString& status) {
        if (status.endsWith(QLatin1String("VTS_02_1.VOB")) && job.Copying())
            job.Cancel();
    };
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Stopped);
    EXPECT_EQ(Said(host, *outcome), QStringList{QStringLiteral("DVD copying canceled")});
    EXPECT_TRUE(host.statuses.filter(QLatin1String("VTS_01_1.VOB")).size() == 64) << "the first file was whole";
    EXPECT_LT(host.statuses.filter(QLatin1String("VTS_02_1.VOB")).size(), 64);
    EXPECT_TRUE(IsEmptyFolder(workA));
    EXPECT_TRUE(IsEmptyFolder(output));
}

TEST_F(CloneTest, WaitsForASuitableDiscInTheTargetDriveOnly) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // 4,700,000,000 bytes is the boundary: an image of exactly that size still fits any blank DVD,
    // and one byte more needs a DL disc.
    constexpr std::int64_t kSingleLayer = 4700000000LL;
    struct Case {
        const char* name;
        std::int64_t imageBytes;
        QString waitText;
        bool insertIntoTarget; // the last step puts a blank DVD+R into the target drive
        JobEnd end;
        QStringList messages;
    };
    const Case cases[] = {
        {"exactly 4,700,000,000 bytes: any blank DVD", kSingleLayer,
         QStringLiteral("Waiting for disc...\nYou need a blank DVD R/RW, DVD DL or DVD-RAM disc"), true, JobEnd::Done,
         {QStringLiteral("DVD copying completed successfully")}},
        {"one byte more: a DL disc, and the user cancels", kSingleLayer + 1,
         QStringLiteral("Waiting for disc...\nYou need a blank DVD DL disc"), false, JobEnd::Stopped, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.drives.clear();
        AddDrive("/dev/sr0", platform::kDiscNone);
        AddDrive("/dev/sr1", platform::kDiscNone);
        host.prompt.Clear();
        host.prompt.waitTexts.clear();
        host.prompt.waitChecks = 0;
        CloneRequest request = Request(fx.folder, QStringLiteral("/dev/sr0"));
        // The imageSize hook replaces the measured size so each case can sit on the boundary.
        request.imageSize = [&](const QString&, const QString&) { return c.imageBytes; };
        CloneJob job(host, request);
        QString workFolderWhileWaiting;
        bool copiedWhileWaiting = false;
        // Each wait check runs the next step. Step 1 shows the work folder is under workA and
        // already holds VIDEO_TS.IFO, so the copy is done before the wait starts. Step 2 puts a
        // blank disc in the other drive, which must not end the wait. Step 3 fills the target only
        // in the first case. In the second case the wait is cancelled after step 3.
        host.prompt.waitSteps = std::vector<std::function<void()>>{
            [&] {
                workFolderWhileWaiting = job.WorkFolder();
                copiedWhileWaiting = QFileInfo::exists(workFolderWhileWaiting + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
            },
            [&] { fake.drives[1].discType = platform::kDiscDvdPlusR; }, // the other drive: still waiting
            [&] {
                if (c.insertIntoTarget)
                    fake.drives[0].discType = platform::kDiscDvdPlusR;
            },
        };
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, c.end);
        EXPECT_EQ(host.prompt.waitTexts, QStringList{c.waitText});
        EXPECT_EQ(host.prompt.waitChecks, 3);
        EXPECT_EQ(Said(host, *outcome), c.messages);
        EXPECT_TRUE(workFolderWhileWaiting.startsWith(workA + QLatin1Char('/')));
        EXPECT_TRUE(copiedWhileWaiting);
        // SkipRescan holds exactly when no disc went into the target.
        EXPECT_EQ(job.SkipRescan(), !c.insertIntoTarget);
        EXPECT_TRUE(IsEmptyFolder(workA));
        // A finished burn leaves write, close, read and eject on the target drive, and the other
        // drive is never touched.
        const std::vector<QString> burned{"write", "close", "read", "eject"};
        EXPECT_EQ(fake.drives[0].actions, c.insertIntoTarget ? burned : std::vector<QString>{});
        EXPECT_TRUE(fake.drives[1].actions.empty());
    }
}

TEST_F(CloneTest, TooLittleRoomOnTheFirstVolumeMovesTheCopyToTheNext) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    AddDrive("/dev/sr0", platform::kDiscNone);
    CloneRequest request = Request(fx.folder, QStringLiteral("/dev/sr0"));
    // The hook reports 1000 bytes for folders under workA, so the work folder must be made under
    // workB. The one wait step records it, and the cancelled wait then ends the job Stopped with
    // nothing said.
    request.freeSpace = [&](const QString& folder) { return folder.startsWith(workA) ? 1000 : 1LL << 40; };
    CloneJob job(host, request);
    QString workFolderWhileWaiting;
    host.prompt.waitSteps = std::vector<std::function<void()>>{[&] { workFolderWhileWaiting = job.WorkFolder(); }};
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Stopped);
    EXPECT_TRUE(Said(host, *outcome).isEmpty());
    EXPECT_TRUE(workFolderWhileWaiting.startsWith(workB + QLatin1Char('/'))) << workFolderWhileWaiting.toStdString();
    EXPECT_TRUE(IsEmptyFolder(workA));
    EXPECT_TRUE(IsEmptyFolder(workB));
}

TEST_F(CloneTest, StopWhileBurningCancelsTheBurn) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    AddDrive("/dev/sr0", platform::kDiscDvdPlusR);
    // The 20 ms per fake step keeps the write running long enough for the Cancel made on its
    // status. Only "write" is recorded, with no close.
    fake.stepDelayMs = 20;
    CloneJob job(host, Request(fx.folder, QStringLiteral("/dev/sr0")));
    host.onStatus = [&](const QString& status) {
        if (status == QLatin1String(" Writing to disc...") && job.Burning())
            job.Cancel();
    };
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Stopped);
    EXPECT_EQ(Said(host, *outcome), QStringList{QStringLiteral("DVD copying canceled")});
    EXPECT_EQ(fake.drives[0].actions, std::vector<QString>{"write"});
    EXPECT_TRUE(IsEmptyFolder(workA));
}

// A Stop in the moment after the burn's worker was started, before the burn itself began,
// is not lost: the burn ends stopped, with nothing written and no success.
TEST_F(CloneTest, StopAsTheBurnWorkerStartsIsNotLost) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // Both targets are tried, each with a fresh output folder and drive list.
    for (const bool image : {true, false}) {
        SCOPED_TRACE(image ? "image" : "recorder");
        fake.drives.clear();
        AddDrive("/dev/sr0", platform::kDiscDvdPlusR);
        const QString out = testenv::ScratchDir(QStringLiteral("stopped-out"));
        CloneRequest request = Request(fx.folder, image ? disc::kImageFileDevice : QStringLiteral("/dev/sr0"));
        request.outputFolder = out;
        CloneJob job(host, request);
        host.prompt.Clear();
        // The copy's end clears the status line on the job's thread; the burn's worker is
        // started right after, and the Stop comes as the next event.
        host.onStatus = [&](const QString& status) {
            // An empty status while not yet burning is the copy's end. A zero-time timer on the
            // job defers the Cancel to the next event, after the burn's worker starts, and the
            // Cancel is sent only if Burning() by then.
            if (status.isEmpty() && !job.Burning())
                QTimer::singleShot(0, &job, [&] {
                    if (job.Burning())
                        job.Cancel();
                });
        };
        const auto outcome = RunToEnd(job);
        // The hook is cleared before the job, which it captures by reference, goes out of scope.
        host.onStatus = {};
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, JobEnd::Stopped);
        EXPECT_TRUE(outcome->createdFiles.isEmpty());
        EXPECT_FALSE(host.prompt.log.join(QLatin1Char('\n')).contains(QLatin1String("Success")));
        EXPECT_TRUE(IsEmptyFolder(out));
        EXPECT_TRUE(fake.drives[0].actions.empty());
        EXPECT_TRUE(IsEmptyFolder(workA));
    }
}

// A TMPDIR that names nothing, or names a plain file, is passed over for /tmp: the copy never
// tries to make its work folder in a folder that cannot hold one.
TEST(CloneWorkParentsTest, AnUnusableTemporaryFolderGivesWayToTmp) {
    // The helper calls the lambda once for each unusable TMPDIR it sets. value(0) yields an empty
    // string rather than failing if no work parent is returned.
    testenv::ForEachUnusableTmpdir([](const QString& tmpdir) {
        EXPECT_EQ(CloneWorkParents().value(0), QStringLiteral("/tmp")) << tmpdir.toStdString();
    });
}
