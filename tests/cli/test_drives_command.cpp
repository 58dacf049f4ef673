/*
 * Checks the text of two listings. DrivesListing reads the drives of a FakeOpticalDevices
 * installed through platform::SetOpticalDevices and prints one line per recorder, then a line for
 * the disc image file target in a given folder. DriveListsListing prints the clone source, clone
 * target and extract source lists of a DvdSourceLists under headings. It marks the selected entry
 * with " * " and lines up the duration column across entries.
 */
#include "dvdtools/DvdSourceLists.h"
#include "platform/OpticalDevices.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"
#include "cli/DrivesCommand.h"

#include <gtest/gtest.h>

TEST(DrivesCommand, ListsEachRecorderThenTheImageTarget) {
    platform::FakeOpticalDevices fake;
    fake.drives = {{{QStringLiteral("/dev/sr0"), QStringLiteral("ACME"), QStringLiteral("DVDRW")}, platform::kDiscDvdPlusR},
                   {{QStringLiteral("/dev/sr1"), {}, {}}, platform::kDiscNone}};
    // The expected line shows this count as 4700 MB, which is the count times 2048 bytes counted
    // in millions.
    fake.drives[0].freeBlocks = 2295104;
    platform::SetOpticalDevices(&fake);
    const QString folder = testenv::ScratchDir();
    const QStringList lines = DrivesListing(folder).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The global fake is removed before any assertion, so a failing ASSERT cannot leave it
    // installed for later tests.
    platform::SetOpticalDevices(nullptr);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("/dev/sr0 (ACME DVDRW): DVD+R, blank, 4700 MB free"));
    // A drive with no vendor or model gets no parentheses, and kDiscNone prints as "Empty Disc
    // Drive".
    EXPECT_EQ(lines[1], QStringLiteral("/dev/sr1: Empty Disc Drive"));
    // The middle of the image line depends on the free space in the folder, so only its start and
    // end are checked.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Disc image file: blank, "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" in ") + folder));
}

TEST(DrivesCommand, ListsTheCloneAndExtractListsInAlignedColumnsWithTheSelectionMarked) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    platform::FakeOpticalDevices fake;
    fake.drives = {{{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscNone}};
    // The lists read drives from the same fake. OpenDVD runs before AddSource, which adds the
    // fixture's ISO image.
    dvdtools::DvdSourceLists lists(fake);
    lists.OpenDVD();
    QString error;
    ASSERT_TRUE(lists.AddSource(fx.iso, error)) << error.toStdString();
    const QStringList lines = DriveListsListing(lists).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The headings must come in the order clone source, clone target, extract source, with the
    // clone heading on the first line.
    const int clone = int(lines.indexOf(QStringLiteral("Clone source:")));
    const int target = int(lines.indexOf(QStringLiteral("Clone target:")));
    const int extract = int(lines.indexOf(QStringLiteral("Extract source:")));
    ASSERT_TRUE(clone == 0 && clone < target && target < extract) << lines.join(QLatin1Char('|')).toStdString();
    // The image: selected in both source lists, with its duration in the column after the titles.
    for (int heading : {clone, extract}) {
        // The clone source list ends on the line before the clone target heading, and the extract
        // list ends on the last line of the text.
        const QString last = lines[(heading == clone ? target : int(lines.size())) - 1];
        EXPECT_TRUE(last.startsWith(QStringLiteral(" * ") + fx.label)) << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("  ") + lists.ExtractSource().Selected()->duration + QStringLiteral("  ")));
    }
    // The line above the extract heading is the last clone target entry, which is the image file
    // target.
    EXPECT_TRUE(lines[extract - 1].contains(QStringLiteral("Disc image file (ISO)")));
    // Columns line up: the empty recorder's duration starts where the image's does.
    const int column = int(lines.last().indexOf(lists.ExtractSource().entries.back().duration));
    EXPECT_EQ(lines[target + 1].indexOf(lists.CloneTarget().entries.front().duration), column)
        << lines.join(QLatin1Char('\n')).toStdString();
}
