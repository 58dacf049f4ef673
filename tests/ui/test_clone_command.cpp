// The Clone button and the Stop button on the Clone tab, through the window model.
#include "ModelTestSupport.h"

#include "dvdtools/DvdSourceLists.h"
#include "platform/OpticalDevices.h"
#include "support/DvdFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Builds a source entry for a folder already known to be DVD-Video, as a user-added folder would
// appear in the Clone source list.
dvdtools::DriveEntry SourceEntry(const QString& folder) {
    dvdtools::DriveEntry e;
    e.kind = dvdtools::EntryKind::Folder;
    e.drive = folder;
    e.dvdVideo = true;
    return e;
}

// An empty device name makes the image target; any other name makes a drive entry for that device.
dvdtools::DriveEntry TargetEntry(const QString& device) {
    dvdtools::DriveEntry e;
    e.kind = device.isEmpty() ? dvdtools::EntryKind::ImageTarget : dvdtools::EntryKind::Drive;
    e.drive = device;
    return e;
}

} // namespace

TEST(CloneCommand, CopiesToTheImageTargetAndEndsThroughTheModel) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    m.dlg.OnRadioCloneTab();
    // TargetEntry({}) passes an empty string, so the target is the disc image file.
    const dvdtools::DriveEntry source = SourceEntry(fx.folder), target = TargetEntry({});
    // The entries are passed by pointer, as the selected list items would be, and live on the
    // stack until RunJob returns.
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(&source, &target); }));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Done);
    // The success dialog names the image, as after a DVD run to the image target.
    EXPECT_EQ(m.prompt.successes, QStringList{QDir(out).filePath(fx.label + QStringLiteral(".iso"))});
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(fx.label + QStringLiteral(".iso"))));
    EXPECT_FALSE(m.dlg.IsBusy());
    EXPECT_TRUE(m.dlg.ControlsEnabled());

    // Nothing selected in the source list: refused with the Clone message.
    m.prompt.messages.clear();
    // A null source pointer stands for an empty selection in the source list.
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(nullptr, &target); }));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Refused);
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("Couldn't find any DVD Video discs")));
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("right-click the list"))) << "says how to add a folder or image";
}

TEST(CloneCommand, StopOnTheCloneTabStopsTheCopyAndACancelledWaitSkipsTheRescan) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString folder = testenv::CopyDvdFolder(fx);
    QFile vob(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    // Growing the VOB to 64 MiB (64 << 20 bytes) makes its copy take long enough for Stop to land
    // while that file is being copied.
    ASSERT_TRUE(vob.open(QIODevice::ReadWrite) && vob.resize(qint64(64) << 20));
    vob.close();
    TestModel m(testenv::ScratchDir(QStringLiteral("out")));
    m.dlg.OnRadioCloneTab();
    const dvdtools::DriveEntry source = SourceEntry(folder), image = TargetEntry({});
    // Stop is sent when the status first names the enlarged VOB; the IsJobRunning check keeps a
    // later status that mentions it from sending Stop after the job has ended.
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& status) {
        if (status.contains(QLatin1String("VTS_01_1.VOB")) && m.dlg.IsJobRunning())
            m.dlg.OnButtonStop();
    });
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonClone(&source, &image); }));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Stopped);
    EXPECT_TRUE(m.prompt.Saw(QStringLiteral("DVD copying canceled")));
    // A stopped copy reports the copying message, never the conversion one.
    EXPECT_FALSE(m.prompt.Saw(QStringLiteral("Conversion canceled by user!")));
    // A stopped copy still leaves the rescan to happen; only a cancelled wait for a disc skips it.
    EXPECT_FALSE(m.dlg.SkipRescan());

    // A recorder without a disc: the user cancels the wait.
    platform::FakeOpticalDevices fake;
    // One recorder at /dev/sr0 with no disc in it, so cloning to it has to wait for a disc.
    fake.drives.emplace_back(platform::OpticalDriveId{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscNone);
    platform::SetOpticalDevices(&fake);
    m.prompt.messages.clear();
    // The single scripted answer cancels the wait prompt.
    m.prompt.answers = {PromptAnswer::Cancel};
    const dvdtools::DriveEntry small = SourceEntry(fx.folder), recorder = TargetEntry(QStringLiteral("/dev/sr0"));
    const bool ended = RunJob(m.dlg, [&] { m.dlg.OnButtonClone(&small, &recorder); });
    // Uninstalled before the ASSERT, because an early return would destroy fake while it is still
    // installed.
    platform::SetOpticalDevices(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Stopped);
    // Cancelling the wait must bring no further message, such as a stop or failure notice.
    ASSERT_EQ(m.prompt.messages.size(), 1u) << "only the wait itself";
    EXPECT_TRUE(m.prompt.messages[0].text.startsWith(QLatin1String("Waiting for disc...")));
    EXPECT_TRUE(m.dlg.SkipRescan());
}
