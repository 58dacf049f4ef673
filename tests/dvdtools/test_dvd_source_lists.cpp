/*
 * Tests DvdSourceLists, which builds the clone-source, clone-target and extract-source drive lists
 * from optical drives and from folders or images added by the user. FakeDrives supplies the drives
 * and maps each one to a fixture folder or image that plays its disc, through a lookup function
 * the lists call during OpenDVD and Rescan. The tests check entry titles, device names and
 * durations, which entry is selected, the main title, the scan state left behind, the status and
 * enable hooks, errors reported through the message sink, and the duration text helpers.
 */
#include "dvdtools/DvdSourceLists.h"
#include "media/MessageSink.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <tuple>

using namespace dvdtools;
using platform::FakeOpticalDevices;

namespace {

// Records each message as "caption: text", so a test can compare the whole list of messages at
// once.
struct RecordingSink : MessageSink {
    QStringList messages;
    void ShowMessage(const QString& text, const QString& caption, MessageIcon) override {
        messages << caption + QStringLiteral(": ") + text;
    }
};

// Fake drives whose discs are fixture folders or images: `discs` maps a device to its source.
struct FakeDrives {
    FakeOpticalDevices devices;
    std::map<QString, QString> discs;

    void Add(const QString& device, int discType, const QString& source = {}) {
        // The drive is given only a device name and a disc type; only a non-empty source is
        // entered in `discs`, so a drive without one has no readable disc.
        devices.drives.push_back({{device, {}, {}}, discType});
        if (!source.isEmpty())
            discs[device] = source;
    }
    DvdSourceLists::SourceOfDevice SourceOf() {
        // The lambda captures this, so the FakeDrives must outlive the lists that use it; in
        // return, later changes to `discs` are seen by a Rescan.
        return [this](const QString& device) {
            const auto it = discs.find(device);
            return it == discs.end() ? QString() : it->second;
        };
    }
};

// Entry titles in list order, with the leading space they carry.
QStringList Titles(const DriveList& list) {
    QStringList titles;
    for (const DriveEntry& e : list.entries)
        titles << e.title;
    return titles;
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The path is returned even when the file can't be opened; the EXPECT then records the
    // failure.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(DvdSourceLists, NoOpticalDrives) {
    FakeDrives fake;
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    lists.OpenDVD();
    EXPECT_TRUE(lists.CloneSource().entries.empty());
    EXPECT_TRUE(lists.ExtractSource().entries.empty());
    // -1 means that nothing is selected.
    EXPECT_EQ(lists.CloneSource().selected, -1);
    // The image file target is always there, and chosen when nothing else is.
    ASSERT_EQ(Titles(lists.CloneTarget()), QStringList{" Disc image file (ISO)"});
    EXPECT_EQ(lists.CloneTarget().Selected()->kind, EntryKind::ImageTarget);
    // With no drive at all the lookup reports NoDrive, unlike an empty drive, which reports
    // NoDvdVideo below.
    EXPECT_EQ(lists.GetDVDDriveLabel().result, DvdDriveLookup::NoDrive);
}

TEST(DvdSourceLists, OneEmptyDriveIsSelectedEverywhere) {
    FakeDrives fake;
    fake.Add(QStringLiteral("/dev/sr0"), platform::kDiscNone);
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    lists.OpenDVD();
    // With a single empty drive, that drive is selected in all three lists and has a zero duration
    // and no DVD-Video.
    for (const DriveList* list : {&lists.CloneSource(), &lists.CloneTarget(), &lists.ExtractSource()}) {
        ASSERT_EQ(list->selected, 0);
        const DriveEntry& e = *list->Selected();
        EXPECT_EQ(e.title, QStringLiteral(" Empty Disc Drive (/dev/sr0)"));
        EXPECT_EQ(e.duration, QStringLiteral("00:00:00"));
        EXPECT_EQ(e.device, QStringLiteral("Empty Disc Drive (/dev/sr0)"));
        EXPECT_EQ(e.drive, QStringLiteral("/dev/sr0"));
        EXPECT_FALSE(e.dvdVideo);
    }
    EXPECT_EQ(Titles(lists.CloneTarget()),
              (QStringList{" Empty Disc Drive (/dev/sr0)", " Disc image file (ISO)"}));
    const DvdDriveLookup lookup = lists.GetDVDDriveLabel();
    EXPECT_EQ(lookup.result, DvdDriveLookup::NoDvdVideo);
}

TEST(DvdSourceLists, SourcesSelectTheDvdVideoAndTheTargetTheBlankDisc) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives fake;
    fake.Add(QStringLiteral("/dev/sr0"), platform::kDiscDvdR);
    fake.Add(QStringLiteral("/dev/sr1"), platform::kDiscDvdRom, fx.iso);
    fake.Add(QStringLiteral("/dev/sr2"), platform::kDiscNone);
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    QStringList statuses;
    int disabled = 0;
    lists.SetStatusHook([&](const QString& s) { statuses << s; });
    // Counts +1 for every disable and -1 for every enable, so 0 afterwards means every disable was
    // undone.
    lists.SetEnableWindowHook([&](bool enable) { disabled += enable ? -1 : 1; });
    lists.OpenDVD();

    const QStringList drives{" DVD-R (/dev/sr0)", " TROVIK_TEST (/dev/sr1)", " Empty Disc Drive (/dev/sr2)"};
    EXPECT_EQ(Titles(lists.CloneSource()), drives);
    EXPECT_EQ(Titles(lists.ExtractSource()), drives);
    EXPECT_EQ(Titles(lists.CloneTarget()), drives + QStringList{" Disc image file (ISO)"});
    // The sources select the drive that holds a DVD-Video, at index 1, while the target selects
    // the blank DVD-R at index 0.
    EXPECT_EQ(lists.CloneSource().selected, 1);
    EXPECT_EQ(lists.ExtractSource().selected, 1);
    EXPECT_EQ(lists.CloneTarget().selected, 0);

    const DriveEntry& dvd = lists.CloneSource().entries[1];
    // The longest title (title 3, of 4 s, in title set 2) is the main movie.
    EXPECT_EQ(dvd.duration, QStringLiteral("00:00:04"));
    EXPECT_EQ(dvd.mainTitle, 3);
    EXPECT_EQ(dvd.mainTitleSet, 2);
    // The device text names the disc type, DVD-ROM here, together with the drive path.
    EXPECT_EQ(dvd.device, QStringLiteral("DVD-ROM Drive (/dev/sr1)"));
    EXPECT_EQ(dvd.drive, QStringLiteral("/dev/sr1"));
    EXPECT_TRUE(dvd.dvdVideo);
    EXPECT_FALSE(dvd.encrypted);
    EXPECT_EQ(lists.CloneSource().entries[0].device, QStringLiteral("DVD-R Drive (/dev/sr0)"));
    EXPECT_EQ(disabled, 0);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Ready")));

    // The scan leaves the last title set it read as the current one, with its VOB list.
    EXPECT_EQ(lists.ScanState().titleSet, 2);
    EXPECT_EQ(lists.ScanState().programChain, 1);
    ASSERT_EQ(lists.ScanState().vobs.size(), 1u);
    EXPECT_EQ(lists.ScanState().vobs[0].name, QStringLiteral("VTS_02_1.VOB"));
    EXPECT_TRUE(lists.ScanState().decoderReady);

    const DvdDriveLookup lookup = lists.GetDVDDriveLabel();
    EXPECT_EQ(lookup.result, DvdDriveLookup::Found);
    // The label lookup finds the drive with the DVD-Video disc, not the first drive in the list.
    EXPECT_EQ(lookup.device, QStringLiteral("/dev/sr1"));
}

TEST(DvdSourceLists, DiscTypesComeFromTheFirstScan) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives fake;
    fake.Add(QStringLiteral("/dev/sr0"), platform::kDiscNone);
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    lists.OpenDVD();
    // Disc types are known after the first OpenDVD.
    EXPECT_TRUE(lists.DiscTypesKnown());

    // A DVD-Video inserted later: listed with its label, but the type name of the first scan.
    fake.devices.drives[0].discType = platform::kDiscDvdRom;
    fake.discs[QStringLiteral("/dev/sr0")] = fx.folder;
    // The rescan sees the new disc through the captured `discs` map, so the label and duration
    // come from the fixture folder.
    lists.Rescan();
    ASSERT_EQ(lists.CloneSource().entries.size(), 1u);
    const DriveEntry& e = lists.CloneSource().entries[0];
    EXPECT_EQ(e.title, QStringLiteral(" TROVIK_TEST (/dev/sr0)"));
    // The device text still says "Empty Disc Drive", the type recorded at the first scan.
    EXPECT_EQ(e.device, QStringLiteral("Empty Disc Drive (/dev/sr0)"));
    EXPECT_EQ(e.duration, QStringLiteral("00:00:04")); // the longest title
}

TEST(DvdSourceLists, AddedFoldersAndImagesStayThroughRescans) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives fake;
    fake.Add(QStringLiteral("/dev/sr0"), platform::kDiscNone);
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    lists.OpenDVD();

    QString error;
    ASSERT_TRUE(lists.AddSource(fx.folder, error)) << error.toStdString();
    ASSERT_TRUE(lists.AddSource(fx.iso, error)) << error.toStdString();
    // The same folder again, by its VIDEO_TS folder: measured anew, not listed twice.
    ASSERT_TRUE(lists.AddSource(fx.VideoTs(), error)) << error.toStdString();
    // Added sources have to survive this rescan along with the drives.
    lists.Rescan();

    const QStringList expected{" Empty Disc Drive (/dev/sr0)", " TROVIK_TEST (" + fx.iso + ")",
                               " TROVIK_TEST (" + fx.folder + ")"};
    EXPECT_EQ(Titles(lists.CloneSource()), expected);
    EXPECT_EQ(Titles(lists.ExtractSource()), expected);
    // Added folders and images are never targets: only drives and the image-file entry appear
    // there.
    EXPECT_EQ(Titles(lists.CloneTarget()),
              (QStringList{" Empty Disc Drive (/dev/sr0)", " Disc image file (ISO)"}));
    // The folder was added before the image, yet after it is added again by its VIDEO_TS path it
    // is listed last and selected.
    EXPECT_EQ(lists.CloneSource().selected, 2);

    const DriveEntry& image = lists.CloneSource().entries[1];
    EXPECT_EQ(image.kind, EntryKind::Image);
    EXPECT_EQ(image.drive, fx.iso);
    EXPECT_EQ(image.duration, QStringLiteral("00:00:04"));
    EXPECT_EQ(image.device, "DVD Image File (" + fx.iso + ")");
    EXPECT_EQ(lists.CloneSource().entries[2].kind, EntryKind::Folder);

    const QString notDvd = WriteFile(testenv::ScratchDir() + QStringLiteral("/holiday.iso"), QByteArray(8192, 'z'));
    // A file that is not DVD-Video is refused with an error and is not added, so the list still
    // has three entries.
    EXPECT_FALSE(lists.AddSource(notDvd, error));
    EXPECT_TRUE(error.contains(QLatin1String("not a DVD-Video"))) << error.toStdString();
    EXPECT_EQ(lists.CloneSource().entries.size(), 3u);
}

TEST(DvdSourceLists, DamagedTitleSetsAreSkippedAndTheSourceStillListed) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives fake;
    DvdSourceLists lists(fake.devices, fake.SourceOf());
    RecordingSink sink;
    lists.SetMessageSink(&sink);
    QString error;

    // Only the video manager: a DVD-Video source without a title set to measure.
    const QString managerOnly = testenv::ScratchDir() + QStringLiteral("/ONLY_VMG");
    QDir().mkpath(managerOnly + QStringLiteral("/VIDEO_TS"));
    ASSERT_TRUE(QFile::copy(fx.VideoTs() + QStringLiteral("/VIDEO_TS.IFO"), managerOnly + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")));
    // A source with only VIDEO_TS.IFO is still accepted, listed with its folder name as label and
    // a zero duration.
    ASSERT_TRUE(lists.AddSource(managerOnly, error)) << error.toStdString();
    EXPECT_EQ(lists.CloneSource().Selected()->title, " ONLY_VMG (" + managerOnly + ")");
    EXPECT_EQ(lists.CloneSource().Selected()->duration, QStringLiteral("00:00:00"));

    // Title set 1 unreadable (IFO and its backup): title set 2 gives the duration.
    const QString badIfo = testenv::CopyDvdFolder(fx);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
        WriteFile(badIfo + QStringLiteral("/VIDEO_TS/") + QLatin1String(name), QByteArray(12288, '\0'));
    ASSERT_TRUE(lists.AddSource(badIfo, error)) << error.toStdString();
    EXPECT_EQ(lists.CloneSource().Selected()->duration, QStringLiteral("00:00:04"));
    EXPECT_EQ(lists.CloneSource().Selected()->mainTitleSet, 2);
    EXPECT_TRUE(sink.messages.isEmpty());

    // Title set 1 without its video files: told once, skipped; title set 2 measured.
    const QString noVob = testenv::CopyDvdFolder(fx);
    ASSERT_TRUE(QFile::remove(noVob + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")));
    ASSERT_TRUE(lists.AddSource(noVob, error)) << error.toStdString();
    EXPECT_EQ(lists.CloneSource().Selected()->duration, QStringLiteral("00:00:04"));
    // A title set without its VOB gives exactly one message through the sink, while title set 2 is
    // still measured.
    EXPECT_EQ(sink.messages, QStringList{"Error: No corresponding vob file found"});
}

// The disc's titles as a player numbers them, each with its title set and length; the longest
// is the main movie whatever the number of VOB files of its title set.
TEST(DvdSourceLists, TitlesAreTheDiscsTitlesAndTheLongestIsTheMainMovie) {
    const auto& three = testenv::ThreeTitlesDvd();
    const auto& small = testenv::SmallDvd();
    ASSERT_TRUE(three.Ok() && small.Ok());
    // Title set 1 of the small disc gets a second part: more VOB files than title set 2.
    const QString moreParts = testenv::CopyDvdFolder(small);
    ASSERT_TRUE(QFile::copy(moreParts + "/VIDEO_TS/VTS_01_1.VOB", moreParts + "/VIDEO_TS/VTS_01_2.VOB"));
    const struct {
        QString folder;
        // Each title is given as (number, title set, seconds), compared with the entry's titles in
        // order.
        std::vector<std::tuple<int, int, int>> titles; // number, title set, seconds
        int main;
        const char* duration;
    } cases[] = {
        {three.folder, {{1, 1, 6}, {2, 1, 4}, {3, 2, 8}}, 3, "00:00:08"},
        {moreParts, {{1, 1, 3}, {2, 2, 2}, {3, 2, 4}}, 3, "00:00:04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        FakeDrives fake;
        DvdSourceLists lists(fake.devices, fake.SourceOf());
        QString error;
        ASSERT_TRUE(lists.AddSource(c.folder, error)) << error.toStdString();
        // The titles are read from the selected extract-source entry, the source just added.
        const DriveEntry& entry = *lists.ExtractSource().Selected();
        std::vector<std::tuple<int, int, int>> titles;
        for (const TitleChoice& t : entry.titles)
            titles.emplace_back(t.title, t.titleSet, t.seconds);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(entry.mainTitle, c.main);
        EXPECT_EQ(entry.duration, QLatin1String(c.duration));
    }
}

TEST(DvdSourceLists, DurationText) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {5525, "01:32:05"}, {-1, "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.seconds), QString::fromLatin1(c.text));
    // The title text uses an en dash and hours without padding: 6607 s is 1:50:07.
    EXPECT_EQ(TitleChoiceText({2, 1, 6607}), QString::fromUtf8("Title 2 \u2013 1:50:07 (title set 1)"));
    EXPECT_EQ(TitleChoiceText({13, 4, 59}), QString::fromUtf8("Title 13 \u2013 0:00:59 (title set 4)"));
}
