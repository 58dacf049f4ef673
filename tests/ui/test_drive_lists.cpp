// The Clone and Extract drive lists as the window model keeps them: when they are scanned, the
// user's own sources, and the Clone command on the selected entries.
#include "ModelTestSupport.h"

#include "dvdtools/DvdSourceLists.h"
#include "platform/OpticalDevices.h"
#include "support/DvdFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Installs one empty recorder, /dev/sr0, while it lives and uninstalls it on destruction.
struct FakeDrives {
    platform::FakeOpticalDevices fake;
    FakeDrives() {
        fake.drives.emplace_back(platform::OpticalDriveId{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscNone);
        platform::SetOpticalDevices(&fake);
    }
    ~FakeDrives() { platform::SetOpticalDevices(nullptr); }
};

// Collects the display titles in list order, so the tests can check which entry comes last and
// search all titles as one joined string.
QStringList Titles(const dvdtools::DriveList& list) {
    QStringList titles;
    for (const dvdtools::DriveEntry& e : list.entries)
        titles << e.title;
    return titles;
}

} // namespace

// Each case builds its own drives and model, so exactly one of the three triggers performs the
// first scan.
TEST(DriveLists, ScannedAtTheFirstPaintOrAnEarlierTabClickAndNotAgainUntilAJobEnds) {
    const struct {
        const char* name;
        std::function<void(CTrovikVideoConverter1Dlg&)> first;
    } cases[] = {
        {"first paint", [](CTrovikVideoConverter1Dlg& d) { d.OnFirstPaint(); }},
        {"Clone tab", [](CTrovikVideoConverter1Dlg& d) { d.OnRadioCloneTab(); }},
        {"Extract tab", [](CTrovikVideoConverter1Dlg& d) { d.OnRadioExtractTab(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrives drives;
        TestModel m(testenv::ScratchDir(QStringLiteral("out")));
        int changes = 0;
        QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::driveListsChanged, [&] { ++changes; });
        // Reading the lists alone must not start a scan.
        m.dlg.DriveLists(); // the window shows them
        EXPECT_TRUE(m.dlg.DriveLists().CloneTarget().entries.empty()) << "nothing before the scan";
        c.first(m.dlg);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(m.dlg.DrivesScanned());
        // The image target comes after the drives; its title starts with a space, exactly as the
        // list holds it.
        EXPECT_EQ(Titles(m.dlg.DriveLists().CloneTarget()).last(), QStringLiteral(" Disc image file (ISO)"));
        EXPECT_TRUE(Titles(m.dlg.DriveLists().CloneTarget()).join(QLatin1Char('|')).contains(QLatin1String("/dev/sr0")));
        // Later paints and tab clicks leave the lists alone.
        m.dlg.OnFirstPaint();
        m.dlg.OnRadioCloneTab();
        m.dlg.OnRadioExtractTab();
        EXPECT_EQ(changes, 1);
    }
}

TEST(DriveLists, AddedSourceIsClonedFromTheSelectionAndStaysThroughTheRescanAfterTheJob) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives drives;
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    m.dlg.OnFirstPaint();
    int changes = 0;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::driveListsChanged, [&] { ++changes; });

    QString error;
    // The output folder is no DVD-Video source: it is refused with an error text, and no change
    // signal is sent.
    EXPECT_FALSE(m.dlg.AddDvdSource(out, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(changes, 0);
    // An accepted source sends one change and becomes the selection in both the Clone and the
    // Extract source list.
    ASSERT_TRUE(m.dlg.AddDvdSource(fx.folder, error)) << error.toStdString();
    EXPECT_EQ(changes, 1);
    // The reference is kept across the job, so the check after the rescan reads the new contents
    // through it.
    const dvdtools::DvdSourceLists& lists = m.dlg.DriveLists();
    ASSERT_NE(lists.CloneSource().Selected(), nullptr);
    EXPECT_EQ(lists.CloneSource().Selected()->drive, fx.folder);
    ASSERT_NE(lists.ExtractSource().Selected(), nullptr);
    EXPECT_TRUE(lists.ExtractSource().Selected()->title.contains(fx.label));

    // The last target entry is the image file, as the first test shows.
    m.dlg.DriveLists().SelectCloneTarget(int(lists.CloneTarget().entries.size()) - 1);
    // With no arguments the Clone command uses the entries selected in the lists.
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(); }));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Done);
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(fx.label + QStringLiteral(".iso"))));
    // The second change is the rescan when the job's controls come back.
    EXPECT_EQ(changes, 2) << "rescanned when the controls came back";
    EXPECT_TRUE(Titles(lists.CloneSource()).join(QLatin1Char('|')).contains(fx.label));
}

TEST(DriveLists, ACancelledWaitForADiscSkipsOneRescanOnly) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    FakeDrives drives;
    TestModel m(testenv::ScratchDir(QStringLiteral("out")));
    m.dlg.OnFirstPaint();
    int changes = 0;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::driveListsChanged, [&] { ++changes; });
    QString error;
    ASSERT_TRUE(m.dlg.AddDvdSource(fx.folder, error));
    // Index 0 is the only fake drive, which has no disc; the next line confirms it.
    m.dlg.DriveLists().SelectCloneTarget(0); // the empty recorder /dev/sr0
    ASSERT_EQ(m.dlg.DriveLists().CloneTarget().Selected()->drive, QStringLiteral("/dev/sr0"));
    m.prompt.answers = {PromptAnswer::Cancel};
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(); }));
    EXPECT_TRUE(m.dlg.SkipRescan());
    // The cancelled wait skipped the rescan at the job's end, so the count still holds only the
    // source added above.
    EXPECT_EQ(changes, 1) << "only the added source";

    // The next job's end rescans again: nothing selected in the source list this time.
    m.dlg.DriveLists().SelectCloneSource(-1);
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(); }));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Refused);
    EXPECT_EQ(changes, 2);
}
