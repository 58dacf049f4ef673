// The DVD tools' disc layer on a scripted recorder: the suitability check, the folder burn
// with its stop, and the progress and message routing through the installed host.
#include "DiscFixtures.h"

#include "disc/BurningKit.h"
#include "disc/ImageReadBack.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Both the fake devices and the job host are installed for the test and removed in reverse order.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetOpticalDevices(&fake);
        SetBurningKitHost(&host);
    }
    void TearDown() override {
        SetBurningKitHost(nullptr);
        platform::SetOpticalDevices(nullptr);
    }
    // Every drive added is /dev/sr0 with no vendor or model. The returned reference holds only
    // until the next drive is added.
    platform::FakeOpticalDevices::Drive& AddDrive(int discType) {
        fake.drives.emplace_back(platform::OpticalDriveId{QStringLiteral("/dev/sr0"), {}, {}}, discType);
        return fake.drives.back();
    }
    platform::FakeOpticalDevices fake;
    TestJobHost host;
};

// The result is 0, with letter set to the device, when the device is suitable. Otherwise it is 2,
// with letter emptied.
TEST_F(KitTest, CheckDeviceWeighsMediaKindAndFreeSpace) {
    using namespace platform;
    struct Case {
        const char* name;
        int discType;
        std::vector<int> writes;
        qint64 freeBlocks;
        std::int64_t required;
        bool queryFails;
        bool suitable;
    };
    const std::vector<int> dvdPlus{kDiscDvdPlusR, kDiscDvdPlusRw};
    const Case cases[] = {
        {"4 GB on a blank DVD+R with 2,295,104 free blocks", kDiscDvdPlusR, dvdPlus, 2295104, 4000000000, false, true},
        {"recorder that does not write DVD+R", kDiscDvdPlusR, {kDiscDvdR}, 2295104, 4000000000, false, false},
        {"one block too few", kDiscDvdPlusR, dvdPlus, 2295104, 2295104LL * 2048 + 1, false, false},
        {"size 0 on a blank disc the recorder writes, any kind", kDiscCdR, {kDiscCdR}, 100, 0, false, true},
        {"same CD-R for real data is no DVD", kDiscCdR, {kDiscCdR}, 100, 1, false, false},
        {"no disc", kDiscNone, dvdPlus, 0, 0, false, false},
        {"drive cannot be asked", kDiscDvdPlusR, dvdPlus, 2295104, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.drives.clear();
        FakeOpticalDevices::Drive& drive = AddDrive(c.discType);
        drive.writes = c.writes;
        drive.freeBlocks = c.freeBlocks;
        drive.queryFails = c.queryFails;
        QString letter = QStringLiteral("unset");
        // The size goes in as low and high 32 bits. 2295104 × 2048 + 1 = 4,700,372,993 gives high
        // 1 and low 405,405,697, one byte more than the free blocks hold.
        const int result = hdtodvdCheckDevice(QStringLiteral("/dev/sr0"), std::uint32_t(c.required),
                                              std::uint32_t(std::uint64_t(c.required) >> 32), letter);
        EXPECT_EQ(result, c.suitable ? 0 : 2);
        EXPECT_EQ(letter, c.suitable ? QStringLiteral("/dev/sr0") : QString());
    }
    QString letter;
    // A path that is not among the fake's drives is unsuitable.
    EXPECT_EQ(hdtodvdCheckDevice(QStringLiteral("/dev/sr7"), 1, 0, letter), 2) << "not a drive of this machine";
}

TEST_F(KitTest, BurnFolderWritesClosesAndEjectsButAStopDoesNeither) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    std::int64_t size = 0;
    ASSERT_EQ(hdtodvdGetFolderSize(folder, QStringLiteral("CLONE"), {}, {}, size), 0);
    EXPECT_GT(size, 0);
    // The folder size is given in whole 2048-byte sectors.
    EXPECT_EQ(size % 2048, 0);

    platform::FakeOpticalDevices::Drive& drive = AddDrive(platform::kDiscDvdPlusR);
    drive.writtenCopy = QDir(testenv::ScratchDir()).filePath(QStringLiteral("disc.iso"));
    EXPECT_EQ(QueryInsertedDiscType(QStringLiteral("/dev/sr0")), platform::kDiscDvdPlusR);
    EXPECT_EQ(DiscTypeToString(QueryInsertedDiscType(QStringLiteral("/dev/sr0"))), QStringLiteral("DVD+R"));
    // On failure, the prompt log is printed to show what the kit reported.
    ASSERT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), {}, {}, QStringLiteral("/dev/sr0")), 0)
        << host.prompt.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fake.drives[0].actions, (std::vector<QString>{"write", "close", "read", "eject"}));
    EXPECT_EQ(disc::ReadDvdVideo(drive.writtenCopy).volumeId, QStringLiteral("CLONE"));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral(" Writing to disc...")));
    EXPECT_GT(host.pumps, 0);

    fake.drives.clear();
    AddDrive(platform::kDiscDvdPlusR);
    // A stop raised during the write returns 4. It closes no session, ejects nothing and raises no
    // error prompt.
    fake.onWriteStep = [](double percent) {
        if (percent > 20)
            hdtodvdBurnFolderStop();
    };
    host.prompt.Clear();
    EXPECT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), {}, {}, QStringLiteral("/dev/sr0")), 4);
    EXPECT_EQ(fake.drives[0].actions, std::vector<QString>{"write"}) << "no session closed, no eject";
    EXPECT_TRUE(host.prompt.log.isEmpty()) << "a stop is no failure";

    // The job's stop, raised before the burn began (no burn of its own to stop yet), is seen
    // at its first step: nothing is written.
    fake.onWriteStep = {};
    fake.drives.clear();
    AddDrive(platform::kDiscDvdPlusR);
    platform::CancelToken jobStop;
    jobStop.Cancel();
    EXPECT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), {}, {}, QStringLiteral("/dev/sr0"), &jobStop), 4);
    EXPECT_TRUE(fake.drives[0].actions.empty());

    // Without a disc the burn fails with 3 and reports exactly one error prompt.
    fake.drives[0].discType = platform::kDiscNone;
    EXPECT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), {}, {}, QStringLiteral("/dev/sr0")), 3);
    ASSERT_EQ(host.prompt.log.size(), 1);
    EXPECT_TRUE(host.prompt.log[0].startsWith(QStringLiteral("Error: DVDVideoTrackAtOnceFromTreeEx:main(): ")));
}

TEST_F(KitTest, BurnFolderToTheImageTargetNeverOverwrites) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    hdtodvdSetImageDestination(out, QStringLiteral("Clone"));
    QString letter;
    // The image-file target is always suitable, and its letter is the target name itself.
    EXPECT_EQ(hdtodvdCheckDevice(disc::kImageFileDevice, 1000, 0, letter), 0);
    EXPECT_EQ(letter, disc::kImageFileDevice);
    for (const char* name : {"Clone.iso", "Clone(1).iso"}) {
        ASSERT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), {}, {}, disc::kImageFileDevice), 0);
        EXPECT_EQ(hdtodvdLastImageFile(), QDir(out).filePath(QLatin1String(name)));
    }
    // Exactly two files, hidden ones included, so nothing temporary remains.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Percentages come from the second and third values: 20/200 = 10, 21/200 = 10.5 shows nothing new,
// and 22/200 = 11. Each new percentage posts its status again, and the padding step lands at 75.
TEST_F(KitTest, WriteProgressShowsEachPercentageOnceWithTheKitTexts) {
    BurnProgressCallback(4, 0, 0);
    BurnProgressCallback(12, 200, 20);
    BurnProgressCallback(12, 200, 21); // still 10 %
    BurnProgressCallback(12, 200, 22); // 11 %
    BurnProgressCallback(39, 100, 25);
    BurnProgressCallback(99, 0, 0);    // not a reason that is shown
    EXPECT_EQ(host.statuses, (QStringList{QStringLiteral(" Target file analyze started"),
                                          QStringLiteral(" Writing to disc..."), QStringLiteral(" Writing to disc..."),
                                          QStringLiteral(" Writing padding...")}));
    EXPECT_EQ(host.progress, (std::vector<double>{0, 10, 11, 75}));
}

// Each function prefixes its caption, and the question forms add "?". No answers are queued here,
// and the calls return No, Cancel and No.
TEST_F(KitTest, MessageFunctionsUseTheirCaptionsAndAnswers) {
    DisplayError(QStringLiteral("e"));
    DisplayWarning(QStringLiteral("w"));
    DisplayMessage(QStringLiteral("m"));
    EXPECT_EQ(AskWarning(QStringLiteral("a")), PromptAnswer::No);
    EXPECT_EQ(DisplayMessageOkCancel(QStringLiteral("o")), PromptAnswer::Cancel);
    EXPECT_EQ(DisplayMessageYesNo(QStringLiteral("y")), PromptAnswer::No);
    EXPECT_EQ(host.prompt.log, (QStringList{"Error: e", "Warning: w", "Information: m", "Warning? a",
                                          "Information? o", "Information? y"}));
    DisplayScanProgress(QStringLiteral("Scanning"));
    HideScanProgress();
    // Hiding the scan progress posts an empty status.
    EXPECT_EQ(host.statuses, (QStringList{QStringLiteral("Scanning"), QString()}));
}

} // namespace
