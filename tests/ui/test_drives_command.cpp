/*
 * Checks the text of the drive listing. A fake device set is installed globally, and DrivesListing
 * is asked for the lines for a scratch folder. The test expects one line per drive in the fake's
 * order, then a line for the disc image file in that folder.
 */
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "ui/DrivesCommand.h"

#include <gtest/gtest.h>

TEST(DrivesCommand, ListsEachRecorderThenTheImageTarget) {
    platform::FakeOpticalDevices fake;
    fake.drives = {{{QStringLiteral("/dev/sr0"), QStringLiteral("ACME"), QStringLiteral("DVDRW")}, platform::kDiscDvdPlusR},
                   {{QStringLiteral("/dev/sr1"), {}, {}}, platform::kDiscNone}};
    fake.drives[0].freeBlocks = 2295104;
    platform::SetOpticalDevices(&fake);
    const QString folder = testenv::ScratchDir();
    const QStringList lines = DrivesListing(folder).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The fake is uninstalled before any assertion, because a failing ASSERT returns from the test
    // and would leave a pointer to this local object installed for later tests.
    platform::SetOpticalDevices(nullptr);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("/dev/sr0 (ACME DVDRW): DVD+R, blank, 4700 MB free"));
    EXPECT_EQ(lines[1], QStringLiteral("/dev/sr1: Empty Disc Drive"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Disc image file: blank, "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" in ") + folder));
}
