// Disc type codes from the recorders' profiles, and their names.
#include "platform/LibburnDevices.h"
#include "platform/OpticalDevices.h"

#include <csignal>

#include <gtest/gtest.h>

using namespace platform;

// Each row pairs a profile number with the kit code DiscTypeFromProfile must return and the name
// DiscTypeName must give for that code. 0x15 and 0x16 both map to kDiscDvdRDl, 0xffff maps to the
// file target, and 0x99, which has no entry, falls to kDiscUnknown.
TEST(DiscTypes, ProfilesMapToTheKitCodes) {
    const struct {
        int profile;
        int code;
        const char* name;
    } cases[] = {
        {0x00, kDiscNone, "Empty Disc Drive"},   {0x08, kDiscCdRom, "CD-ROM"},
        {0x09, kDiscCdR, "CD-R"},                {0x0a, kDiscCdRw, "CD-RW"},
        {0x10, kDiscDvdRom, "DVD-ROM"},          {0x11, kDiscDvdR, "DVD-R"},
        {0x12, kDiscDvdRam, "DVD-RAM"},          {0x13, kDiscDvdRwRestricted, "DVD-RW RO"},
        {0x14, kDiscDvdRwSequential, "DVD-RW SR"}, {0x15, kDiscDvdRDl, "DVD-R DL"},
        {0x16, kDiscDvdRDl, "DVD-R DL"},         {0x1a, kDiscDvdPlusRw, "DVD+RW"},
        {0x1b, kDiscDvdPlusR, "DVD+R"},          {0x2b, kDiscDvdPlusRDl, "DVD+R DL"},
        {0x40, kDiscBdRom, "Blu-Ray ROM"},       {0x41, kDiscBdR, "BD-R"},
        {0x43, kDiscBdRe, "BD-RE"},              {0x50, kDiscHdDvdRom, "HD-DVD ROM"},
        {0x51, kDiscHdDvdR, "HD-DVD R"},         {0x53, kDiscHdDvdRw, "HD-DVD RW"},
        {0xffff, kDiscStdioFile, "File"},        {0x99, kDiscUnknown, "Unknown disc type"},
    };
    for (const auto& c : cases) {
        // Tags any failure with the profile number, since one test walks every row.
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(DiscTypeFromProfile(c.profile), c.code);
        EXPECT_EQ(DiscTypeName(c.code), QLatin1String(c.name));
    }
    // Codes outside the kit's set get a fallback name whose capitals differ from the name
    // kDiscUnknown itself maps to.
    EXPECT_EQ(DiscTypeName(23), QStringLiteral("Unknown Disc Type"));
    EXPECT_EQ(DiscTypeName(-1), QStringLiteral("Unknown Disc Type"));
}

// The fake answers from its own drive list. A full DVD+RW reads, is erasable and has no free
// blocks, so a track write is refused as NotBlank. An erase with false records "erase full" and
// leaves the disc blank. A device not in the list reads as absent, and a DVD+R cannot be erased.
TEST(DiscTypes, FakeRecorderFollowsItsScript) {
    FakeOpticalDevices fake;
    fake.drives = {{{QStringLiteral("/dev/sr0"), QStringLiteral("V"), QStringLiteral("P")}, kDiscDvdPlusRw}};
    fake.drives[0].state = DiscState::Full;
    DiscInfo info = fake.QueryDisc(QStringLiteral("/dev/sr0"));
    EXPECT_TRUE(info.read);
    EXPECT_TRUE(info.erasable);
    EXPECT_EQ(info.freeBlocks, 0);
    const platform::CancelToken never;
    EXPECT_EQ(fake.WriteTrack(QStringLiteral("/dev/sr0"), {}, {}, never).status, DeviceStatus::NotBlank);
    EXPECT_TRUE(fake.Erase(QStringLiteral("/dev/sr0"), false, {}, never).ok());
    EXPECT_EQ(fake.QueryDisc(QStringLiteral("/dev/sr0")).state, DiscState::Blank);
    EXPECT_EQ(fake.drives[0].actions, std::vector<QString>{"erase full"});
    EXPECT_FALSE(fake.QueryDisc(QStringLiteral("/dev/sr1")).read);
    fake.drives[0].discType = kDiscDvdPlusR;
    EXPECT_EQ(fake.Erase(QStringLiteral("/dev/sr0"), true, {}, never).status, DeviceStatus::NotWritable);
}

// Setting up the recorder library leaves every signal as the program had it: a stop signal
// still reaches the program's own handler (or its default action).
TEST(LibburnSetUp, LeavesTheProgramsSignalHandlingAlone) {
    // The three stop signals' handlers are saved first, so each one can be compared after the
    // devices object is gone.
    struct sigaction before[3] = {};
    const int kinds[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::sigaction(kinds[i], nullptr, &before[i]), 0);
    {
        // The scope ends before the second reading, so whatever the destructor does is covered as
        // well.
        platform::LibburnDevices devices;
        devices.QueryDisc(QStringLiteral("stdio:/nonexistent-folder/disc.img"));
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction after {};
        ASSERT_EQ(::sigaction(kinds[i], nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << "signal " << kinds[i];
    }
}
