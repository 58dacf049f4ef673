// The CD burn job over the real burning library: Video CD analysis with vcdimager, a
// scripted recorder for the discs and a stand-in cdrdao on PATH that writes nothing.
#include "DiscFixtures.h"

#include "disc/CdBurnJob.h"
#include "disc/CdBurnSteps.h"
#include "disc/ImageReadBack.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

using namespace cdburn;

namespace {

// ---------------------------------------------------------------- the pure rules

TEST(CdBurnSteps, FileOfEachCd) {
    // Each case gives the first file, the CD number n, the CD count and appendMpg, with the name
    // CdFileName must give. As the rows show, a count of 1 keeps the file as given. Otherwise the
    // number after the last underscore becomes n: "a_b_1" with n 12 gives "a_b_12", and
    // "clip_new_9" with n 10 gives "clip_new_10". ".mpg" is added only when appendMpg is set and
    // the name lacks it.
    const struct {
        const char* first;
        int n, count;
        bool appendMpg;
        const char* expected;
    } cases[] = {
        {"/t/0.mpg", 1, 1, true, "/t/0.mpg"},        // one CD: the file as made
        {"/t/0_1.mpg", 2, 3, false, "/t/0_2.mpg"},   // the fifth character from the end
        {"/t/0_1.mpg", 3, 3, true, "/t/0_3.mpg"},    // ".mpg" is there already
        {"/t/0_1", 2, 2, true, "/t/0_2.mpg"},        // the encoder's name without extension
        {"/t/a_b_1.mpg", 12, 12, false, "/t/a_b_12.mpg"},
        {"/t/clip_new_9.mpg", 10, 10, false, "/t/clip_new_10.mpg"},
    };
    // The streamed first name and CD number label whichever case fails.
    for (const auto& c : cases)
        EXPECT_EQ(CdFileName(QString::fromLatin1(c.first), c.n, c.count, c.appendMpg), QString::fromLatin1(c.expected))
            << c.first << " CD " << c.n;
    // CdPartName puts "_n" before the extension. IsCdPartName holds for a name ending in "_1" and
    // not for the plain encoder name.
    EXPECT_EQ(CdPartName(QStringLiteral("/t/0.mpg"), 2), QStringLiteral("/t/0_2.mpg"));
    EXPECT_TRUE(IsCdPartName(QStringLiteral("/t/0_1.mpg")));
    EXPECT_FALSE(IsCdPartName(QStringLiteral("/t/0.mpg")));
    // CdImageBaseName keeps the input's base name without its extension for a single CD and adds
    // "_n" when there are several. An empty input falls back to "VideoCD".
    EXPECT_EQ(CdImageBaseName(QStringLiteral("/v/my clip.mp4"), 1, 1), QStringLiteral("my clip"));
    EXPECT_EQ(CdImageBaseName(QStringLiteral("/v/my clip.mp4"), 2, 3), QStringLiteral("my clip_2"));
    EXPECT_EQ(CdImageBaseName(QString(), 1, 1), QStringLiteral("VideoCD"));
}

// ---------------------------------------------------------------- the job

// A model's thread in miniature: records the bar and status line; the CD question (OK,
// Cancel, Extra: erase) and the other questions are answered OK unless scripted.
struct TestHost : TestJobHost {
    // Questions with no script are answered Ok, and expectedExtra is the extra button the CD
    // question is expected to carry.
    TestHost() {
        prompt.otherwise = PromptAnswer::Ok;
        prompt.expectedExtra = QStringLiteral("Erase Rewritable CD");
    }
};

// The job's own 0..100, placed by the run in the quarter after the conversion, gives the
// bar of each CD: 75 to 83.33 for CD 1 of 3, and so on.
TEST(CdBurnSteps, BandOfEachCdSplitsIntoScanWriteAndClose) {
    // JobShareHost(parent, 75, 100) maps the job's own 0..100 onto 75..100, so own 20 lands at 75
    // + 20 / 4 = 80. The placed values show each CD's band splits 20% scan, 70% write and 10%
    // close. Write at 50 is own 20 + 35 = 55, which is 88.75 on the bar. Finalize starts at own
    // 90, which is 97.5.
    TestHost parent;
    const auto placed = [&](double own) { return JobShareHost(parent, 75, 100).Place(own); };
    EXPECT_DOUBLE_EQ(placed(CdBandValue(1, 1, CdPhase::Scan, 0)), 75.0);
    EXPECT_DOUBLE_EQ(placed(CdBandValue(1, 1, CdPhase::Scan, 100)), 80.0);
    EXPECT_DOUBLE_EQ(placed(CdBandValue(1, 1, CdPhase::Write, 50)), 88.75);
    EXPECT_DOUBLE_EQ(placed(CdBandValue(1, 1, CdPhase::Finalize)), 97.5);
    EXPECT_DOUBLE_EQ(placed(CdBandValue(1, 1, CdPhase::Done)), 100.0);
    // With three CDs, CD 1 done is own 33.33, which is 75 + 8.33 = 83.33. CompletedStatus appends
    // " Completed: " and the value with two decimals, so an empty status leaves a leading space.
    EXPECT_EQ(CompletedStatus(QStringLiteral("Burning CD #1..."), placed(CdBandValue(1, 3, CdPhase::Done))),
              QStringLiteral("Burning CD #1... Completed: 83.33%"));
    EXPECT_EQ(CompletedStatus(QString(), placed(CdBandValue(2, 3, CdPhase::Done))), QStringLiteral(" Completed: 91.67%"));
    // The last CD's scan starts exactly where the previous CD is done, so the bands abut with no
    // gap or overlap.
    EXPECT_DOUBLE_EQ(CdBandValue(3, 3, CdPhase::Scan, 0), CdBandValue(2, 3, CdPhase::Done));
}

// The fixture installs fake optical devices with one CD-R drive at /dev/sr0. It also puts a shell
// script named cdrdao first on PATH so the job runs it instead of any installed one.
class CdBurnJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake is installed before its drive list is filled, and TearDown removes it again
        // with nullptr.
        platform::SetOpticalDevices(&fake);
        fake.drives = {{{QStringLiteral("/dev/sr0"), QStringLiteral("ACME"), QStringLiteral("CD Writer")},
                        platform::kDiscCdR}};
        // cdrdao stands in: it logs its cue sheet and fails where the script says so.
        tools = testenv::ScratchDir(QStringLiteral("tools"));
        // writes.log gains one line per cdrdao run. fail-on lists the run numbers that must fail.
        writes = QDir(tools).filePath(QStringLiteral("writes.log"));
        failOn = QDir(tools).filePath(QStringLiteral("fail-on"));
        QFile script(QDir(tools).filePath(QStringLiteral("cdrdao")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script appends its last argument to writes.log and takes the line count as this
        // run's 1-based number n. It prints one progress line, then exits 1 with "Write error" if
        // n matches a whole line of fail-on. A missing fail-on only makes grep fail quietly, so
        // every run succeeds.
        script.write(("#!/bin/sh\n"
                      "for a; do last=$a; done\n"
                      "echo \"$last\" >> '" + writes.toStdString() + "'\n"
                      "n=$(wc -l < '" + writes.toStdString() + "')\n"
                      "echo 'Wrote 1 of 2 MB (Buffers 100%  98%).'\n"
                      "if grep -qx \"$n\" '" + failOn.toStdString() + "' 2>/dev/null; then echo 'Write error'; exit 1; fi\n"
                      "echo 'Wrote 2 of 2 MB (Buffers 100%  98%).'\n")
                         .c_str());
        script.close();
        // Without the owner execute bit the PATH lookup could not run the script.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // The old PATH is kept so TearDown can restore it for later tests.
        path = qgetenv("PATH");
        qputenv("PATH", tools.toLocal8Bit() + ":" + path);
    }
    void TearDown() override {
        qputenv("PATH", path);
        platform::SetOpticalDevices(nullptr);
    }

    // CD parts "0_1.mpg".. in a folder of their own.
    QString MakeParts(int count, int seconds = 2) {
        // The same Video CD MPEG fixture is copied count times as 0_1.mpg.. in a new folder. Only
        // the first path is returned, because the request names the first file and the job finds
        // the others by their numbers.
        const QString folder = testenv::ScratchDir(QStringLiteral("parts"));
        for (int n = 1; n <= count; ++n)
            QFile::copy(discfixtures::VcdMpeg(seconds), QDir(folder).filePath(QStringLiteral("0_%1.mpg").arg(n)));
        return QDir(folder).filePath(QStringLiteral("0_1.mpg"));
    }

    // Device index 0 is the first fake drive. The input "/videos/clip.mp4" is what gives images
    // the base name "clip", and each request gets a fresh output folder.
    CdBurnRequest Request(const QString& first, int count, int device = 0) {
        CdBurnRequest r;
        r.cdCount = count;
        r.files = {first};
        r.input = QStringLiteral("/videos/clip.mp4");
        r.deviceIndex = device;
        r.outputFolder = testenv::ScratchDir(QStringLiteral("out"));
        return r;
    }

    // The number of cdrdao runs so far, counted as newline-ended lines. It is 0 before any run has
    // created the log.
    int Writes() {
        QFile f(writes);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }

    // finished is connected before Start so an end emitted during Start is still caught, and ended
    // then skips exec. A quit() made before exec() would not stop that exec. The 120-second timer
    // keeps a job that never ends from hanging the suite. In that case the outcome is
    // default-built and the EXPECT reports it.
    JobOutcome Run(CdBurnJob& job, const std::function<void()>& afterStart = nullptr) {
        JobOutcome outcome;
        bool ended = false;
        QEventLoop loop;
        QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
            outcome = o;
            ended = true;
            loop.quit();
        });
        job.Start();
        if (afterStart)
            afterStart();
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        if (!ended)
            loop.exec();
        EXPECT_TRUE(ended) << "the job did not end";
        return outcome;
    }

    platform::FakeOpticalDevices fake;
    disc::BurnerLibrary library;
    TestHost host;
    QString tools, writes, failOn;
    QByteArray path;
};

TEST_F(CdBurnJobTest, ThreeCdsAskForEachAndRunTheBarThroughTheirBands) {
    // The burn reports through a share host, so the bar it drives spans 75..100 on the host.
    JobShareHost lastQuarter(host, 75, 100); // where a conversion run places its CD burn
    CdBurnJob job(lastQuarter, Request(MakeParts(3), 3), library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_EQ(o.message, QStringLiteral("CDs created successfully!"));
    // One numbered question per CD, asked in order.
    EXPECT_EQ(host.prompt.Questions(), (QStringList{QStringLiteral("Please insert empty CD #1 to burn."),
                                           QStringLiteral("Please insert empty CD #2 to burn."),
                                           QStringLiteral("Please insert empty CD #3 to burn.")}));
    const QStringList burned = job.BurnedFiles();
    ASSERT_EQ(burned.size(), 3);
    EXPECT_TRUE(burned[1].endsWith(QLatin1String("/0_2.mpg"))) << burned[1].toStdString();
    EXPECT_EQ(Writes(), 3);

    // A sorted list means the bar never moved back. Each CD's end value from the band test must
    // appear, and nothing may fall below the quarter's start.
    const std::vector<double> values = host.CompletedValues();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    for (double end : {83.33, 91.67, 100.0})
        EXPECT_NE(std::find(values.begin(), values.end(), end), values.end()) << end;
    EXPECT_GE(values.front(), 75.0);
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Analyzing file #2...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Burning CD #3...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Finalizing CD #3...")));
    // "Done!" is joined straight onto CD 1's completed status, with no space.
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Burning CD #1... Completed: 83.33%Done!")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Completed 100.00%"));
    EXPECT_EQ(host.progress.back(), 100);
}

// With a single CD the texts drop the "#n" and the final message is singular.
TEST_F(CdBurnJobTest, OneCdUsesTheFormsWithoutNumbers) {
    CdBurnJob job(host, Request(discfixtures::VcdMpeg(2), 1), library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done);
    EXPECT_EQ(o.message, QStringLiteral("CD created successfully!"));
    EXPECT_EQ(host.prompt.Questions(), QStringList{QStringLiteral("Please insert an empty CD to burn.")});
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Analyzing file...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Burning CD...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Finalizing CD...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Burning CD... Completed: 100.00%Done!")));
}

// With no disc the job asks to insert a blank CD. The third answer also puts a CD-R in the drive,
// so exactly three such questions come before the one write.
TEST_F(CdBurnJobTest, NoDiscThreeTimesThenTheDiscBurns) {
    fake.drives[0].discType = platform::kDiscNone;
    int asked = 0;
    host.prompt.answer = [&](const QString&) {
        if (++asked == 3)
            fake.drives[0].discType = platform::kDiscCdR; // the user inserts the disc
        return PromptAnswer::Ok;
    };
    CdBurnJob job(host, Request(discfixtures::VcdMpeg(2), 1), library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_EQ(host.prompt.Questions().count(QStringLiteral("Please insert a blank CD and press OK!")), 3);
    EXPECT_EQ(Writes(), 1);
}

// cdAnswers answer, in order, the CD questions that carry the extra button, and ask answers all
// the others. In the full-disc case the first CD question is answered Ok and the second Cancel.
// Every case must stop with the cancel message and status and must never reach cdrdao.
TEST_F(CdBurnJobTest, CancelAtAnyPromptEndsAsCancelled) {
    const struct {
        const char* name;
        int discType;
        platform::DiscState state;
        std::deque<PromptAnswer> cdAnswers;
        PromptAnswer ask;
    } cases[] = {
        {"insert empty CD", platform::kDiscCdR, platform::DiscState::Blank, {PromptAnswer::Cancel}, PromptAnswer::Ok},
        {"no disc", platform::kDiscNone, platform::DiscState::Blank, {}, PromptAnswer::Cancel},
        {"not blank", platform::kDiscCdR, platform::DiscState::Full,
         {PromptAnswer::Ok, PromptAnswer::Cancel}, PromptAnswer::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.drives[0].discType = c.discType;
        fake.drives[0].state = c.state;
        TestHost h;
        h.prompt.extraAnswers = c.cdAnswers;
        // c is captured by reference. It stays valid because the job runs and ends inside this
        // iteration.
        h.prompt.answer = [&](const QString&) { return c.ask; };
        CdBurnJob job(h, Request(MakeParts(2), 2), library);
        const JobOutcome o = Run(job);
        EXPECT_EQ(o.end, JobEnd::Stopped);
        EXPECT_EQ(o.message, QStringLiteral("Burning process canceled by user"));
        EXPECT_EQ(o.status, QStringLiteral("Cancel"));
        EXPECT_EQ(Writes(), 0);
    }
}

// fail-on "1" makes only the first cdrdao run fail. The job still asks for and writes CD 2, then
// ends Failed with a message naming CD #1.
TEST_F(CdBurnJobTest, FailedFirstCdStillBurnsTheSecond) {
    QFile fail(failOn);
    ASSERT_TRUE(fail.open(QIODevice::WriteOnly));
    fail.write("1\n");
    fail.close();
    CdBurnJob job(host, Request(MakeParts(2), 2), library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Failed);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("CDs have been burnt with errors!\n\nCD #1: ")))
        << o.message.toStdString();
    EXPECT_EQ(Writes(), 2);
    EXPECT_EQ(host.prompt.Questions().size(), 2);
}

// A full CD-RW: the first CD question is answered Extra to erase, the "Quick erase" question Yes,
// and the second CD question Ok. barsAtQuestion stores how many bar updates had been made at each
// CD question. Equal counts mean the erase sent none.
TEST_F(CdBurnJobTest, EraseKeepsTheQuestionOpenAndLeavesTheBarAlone) {
    fake.drives[0].discType = platform::kDiscCdRw;
    fake.drives[0].state = platform::DiscState::Full;
    std::vector<size_t> barsAtQuestion; // the bar values so far, at each CD question
    host.prompt.onAsk = [&](const QString&) {
        // Only the CD question carries an extra button, so other questions are not recorded.
        if (!host.prompt.messages.back().extra.isEmpty())
            barsAtQuestion.push_back(host.progress.size());
    };
    host.prompt.extraAnswers = {PromptAnswer::Extra, PromptAnswer::Ok};
    host.prompt.answer = [](const QString& text) {
        return text.startsWith(QLatin1String("Quick erase")) ? PromptAnswer::Yes : PromptAnswer::Ok;
    };
    CdBurnJob job(host, Request(discfixtures::VcdMpeg(2), 1), library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_EQ(fake.drives[0].actions.front(), QStringLiteral("erase fast"));
    ASSERT_EQ(barsAtQuestion.size(), 2u);
    EXPECT_EQ(barsAtQuestion[0], barsAtQuestion[1]) << "the erase moved the bar";
    EXPECT_EQ(host.prompt.Questions().count(QStringLiteral("Please insert an empty CD to burn.")), 2);
}

// A 20-second clip keeps the analysis running long enough for the Cancel made from its status. The
// job must still stop cleanly and leave the library idle.
TEST_F(CdBurnJobTest, StopDuringTheAnalysisEndsWithoutHanging) {
    CdBurnJob job(host, Request(discfixtures::VcdMpeg(20), 1), library);
    host.onStatus = [&](const QString& text) {
        if (text == QLatin1String("Analyzing file..."))
            job.Cancel();
    };
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Stopped);
    EXPECT_EQ(o.message, QStringLiteral("Burning process canceled by user"));
    EXPECT_EQ(Writes(), 0);
    EXPECT_FALSE(library.IsBusy());
}

// With the drive list empty, the run asks nothing and writes one cue/bin pair per CD into the
// output folder. clip_1.cue already exists and is empty, so CD 1 gets "clip_1(1)" and the taken
// file keeps its zero size.
TEST_F(CdBurnJobTest, ImageTargetWritesOneBinCuePerCdWithoutPrompts) {
    fake.drives.clear();
    CdBurnRequest request = Request(MakeParts(2), 2);
    QFile taken(QDir(request.outputFolder).filePath(QStringLiteral("clip_1.cue")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly)); // never overwritten
    taken.close();
    CdBurnJob job(host, request, library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_TRUE(host.prompt.Questions().isEmpty());
    const QDir out(request.outputFolder);
    // createdFiles lists each CD's cue before its bin, CD by CD.
    EXPECT_EQ(o.createdFiles,
              (QStringList{out.filePath(QStringLiteral("clip_1(1).cue")), out.filePath(QStringLiteral("clip_1(1).bin")),
                           out.filePath(QStringLiteral("clip_2.cue")), out.filePath(QStringLiteral("clip_2.bin"))}));
    EXPECT_TRUE(o.message.contains(out.filePath(QStringLiteral("clip_2.bin"))));
    EXPECT_TRUE(disc::ReadVideoCd(out.filePath(QStringLiteral("clip_2.cue")), platform::CancelToken()));
    EXPECT_EQ(QFileInfo(out.filePath(QStringLiteral("clip_1.cue"))).size(), 0);
}

// The whole encoder file 0.mpg has no "_n" part number. Given 2 CDs and its 6000 ms length, the
// job splits it into CdPartName(whole, 1) and CdPartName(whole, 2), then writes two images, four
// files in all.
TEST_F(CdBurnJobTest, WholeFileOfTheEncoderIsDividedIntoTheCds) {
    fake.drives.clear();
    const QString whole = QDir(testenv::ScratchDir(QStringLiteral("whole"))).filePath(QStringLiteral("0.mpg"));
    ASSERT_TRUE(QFile::copy(discfixtures::VcdMpeg(6), whole));
    CdBurnRequest request = Request(whole, 2);
    request.durationMs = 6000;
    CdBurnJob job(host, request, library);
    const JobOutcome o = Run(job);
    EXPECT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_EQ(job.BurnedFiles(), (QStringList{CdPartName(whole, 1), CdPartName(whole, 2)}));
    EXPECT_EQ(o.createdFiles.size(), 4);
}

TEST_F(CdBurnJobTest, RecorderThatIsNotThereIsRefusedBeforeAnyPrompt) {
    for (const bool named : {false, true}) {
        // Index 5 lies past the single fake drive. In the named pass, "/dev/sr7" is not listed
        // either, and both must fail as "not connected" before any question.
        CdBurnRequest request = Request(discfixtures::VcdMpeg(2), 1, 5); // past the list
        if (named)
            request.device = QStringLiteral("/dev/sr7");
        CdBurnJob job(host, request, library);
        const JobOutcome o = Run(job);
        EXPECT_EQ(o.end, JobEnd::Failed);
        EXPECT_TRUE(o.message.contains(QStringLiteral("not connected"))) << o.message.toStdString();
        EXPECT_TRUE(host.prompt.Questions().isEmpty());
    }
}

} // namespace
