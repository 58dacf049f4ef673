// The burning library end to end: DVD-Video and Video CD images on the real image target,
// and the disc paths (no disc, not blank, erase, write error, abort) on a scripted recorder.
#include "DiscFixtures.h"

#include "disc/BurningErrors.h"
#include "disc/ImageReadBack.h"
#include "platform/OpticalDevices.h"
#include "support/TestEnv.h"
#include "support/TestPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace disc;
using discfixtures::EventLog;

namespace {

// A fresh library per test, with the fake recorders installed while it lives.
class BurnerTest : public ::testing::Test {
protected:
    // The fake must be installed before any library call reaches the devices. TearDown clears the
    // pointer so no later test reaches a destroyed fake.
    void SetUp() override { platform::SetOpticalDevices(&fake); }
    void TearDown() override { platform::SetOpticalDevices(nullptr); }

    // Options are read, changed and written back, so defaults the project set are kept. The source
    // is the folder's VIDEO_TS subfolder, not the folder itself.
    void StartDvdProject(const QString& folder, const std::string& label) {
        ASSERT_EQ(library.CreateProject(BS_BURNER_VIDEODVD), 0);
        BurnerOptions options;
        ASSERT_EQ(library.GetOptions(options), 0);
        options.label = label;
        options.dvdVideo = 1;
        ASSERT_EQ(library.SetOptions(options), 0);
        BurnerFolderRecord record;
        record.source = QDir(folder).filePath(QStringLiteral("VIDEO_TS"));
        ASSERT_EQ(library.AddDir(record), 0);
    }

    // Hidden files are listed too, so a leftover temporary file would show. Sorting by name puts
    // "My Disc(1).iso" before "My Disc.iso", because '(' sorts before '.'.
    QStringList FilesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Members are destroyed in reverse order, so the library goes before the fake it may still
    // use.
    platform::FakeOpticalDevices fake;
    BurnerLibrary library;
};

// Returns a preset answer and counts how often it was asked.
struct ScriptedChooser : IEraseChooser {
    EraseChoice answer = EraseChoice::Fast;
    int asked = 0;
    EraseChoice ChooseErase(const QString&, const QString&, const QString&) override {
        ++asked;
        return answer;
    }
};

TEST_F(BurnerTest, DvdFolderBecomesAnIsoThatReadsBackWithItsTitlesAndLabel) {
    const QString folder = discfixtures::MakeVideoTs(2, 4);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    StartDvdProject(folder, "MY_DISC");
    std::vector<BurnerDevice> devices;
    ASSERT_EQ(library.GetDevices(devices), 0);
    ASSERT_FALSE(devices.empty());
    // The image-file target is always listed, as the last device, even with no drives.
    EXPECT_EQ(devices.back().device, kImageFileDevice);
    ASSERT_EQ(library.SetDevice(kImageFileDevice), 0);
    ASSERT_EQ(library.SetImageDestination(out, QStringLiteral("My Disc")), 0);
    ASSERT_EQ(library.Prepare(), 0);

    // The same prepared project is burned twice to one destination. The second burn must take the
    // next free name instead of overwriting the first.
    for (const QString& expected : {QStringLiteral("My Disc.iso"), QStringLiteral("My Disc(1).iso")}) {
        // A new log for each burn, so the event counts cover that burn only.
        EventLog events(library);
        ASSERT_EQ(library.Burn(), 0);
        ASSERT_TRUE(events.WaitBurnDone());
        // The streamed text is evaluated only when the expectation fails, that is, only when a
        // text is present to dereference.
        EXPECT_FALSE(events.burnDoneText.has_value()) << events.burnDoneText->toStdString();
        EXPECT_EQ(events.finalize, 1);
        ASSERT_FALSE(events.process.empty());
        EXPECT_FLOAT_EQ(events.process.back(), 100.0f);
        // Progress must end at exactly 100 and never go backwards.
        EXPECT_TRUE(std::is_sorted(events.process.begin(), events.process.end()));
        const QString iso = QDir(out).filePath(expected);
        EXPECT_EQ(library.ImageFiles(), QStringList{iso});
        const DvdReadBack back = ReadDvdVideo(iso);
        EXPECT_TRUE(back.opened);
        EXPECT_EQ(back.titles, 2);
        EXPECT_EQ(back.volumeId, QStringLiteral("MY_DISC"));
    }
    // The second burn took the next free name; nothing else (no partial file) is left.
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("My Disc(1).iso"), QStringLiteral("My Disc.iso")}));
}

TEST_F(BurnerTest, AbortDuringTheImageWriteLeavesNoFile) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    StartDvdProject(folder, "ABORTED");
    ASSERT_EQ(library.SetDevice(kImageFileDevice), 0);
    ASSERT_EQ(library.SetImageDestination(out, QStringLiteral("disc")), 0);
    EventLog events(library);
    // Aborts at the first progress report below 100, while genisoimage is still writing.
    events.onProcess = [&](float percent) {
        if (percent < 100)
            library.Abort();
    };
    ASSERT_EQ(library.Burn(), 0);
    ASSERT_TRUE(events.WaitBurnDone());
    ASSERT_FALSE(events.process.empty()) << "genisoimage reported no progress to abort at";
    ASSERT_TRUE(events.burnDoneText.has_value());
    EXPECT_EQ(*events.burnDoneText, BurningErrorToMessage(burnstatus::kAbortedByUser));
    EXPECT_EQ(events.finalize, 0);
    // Waits for the library's cleanup to finish before listing the folder, so the check sees its
    // result.
    library.WaitIdle(30000);
    EXPECT_TRUE(FilesIn(out).isEmpty()) << FilesIn(out).join(QLatin1Char(' ')).toStdString();
}

// For a Video CD, AddFile starts a scan that reports through scan events and ends without a
// burn-done event. The image is written only at Burn.
TEST_F(BurnerTest, VcdProjectScansIntoBinCueThenWritesTheImage) {
    const QString mpeg = discfixtures::VcdMpeg(6);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    ASSERT_EQ(library.CreateProject(BS_BURNER_VCD), 0);
    BurnerOptions options;
    library.GetOptions(options);
    options.label = "Video CD";
    library.SetOptions(options);
    EventLog events(library);
    BurnerFileRecord record;
    record.source = mpeg;
    ASSERT_EQ(library.AddFile(record), 0);
    ASSERT_TRUE(events.WaitScanDone());
    EXPECT_FALSE(events.scan.empty());
    EXPECT_FLOAT_EQ(events.scan.back(), 100.0f);
    EXPECT_EQ(events.burnDone, 0);

    ASSERT_EQ(library.SetDevice(kImageFileDevice), 0);
    ASSERT_EQ(library.SetImageDestination(out, QStringLiteral("clip")), 0);
    ASSERT_EQ(library.Burn(), 0);
    ASSERT_TRUE(events.WaitBurnDone());
    EXPECT_FALSE(events.burnDoneText.has_value()) << events.burnDoneText->toStdString();
    const QString cue = QDir(out).filePath(QStringLiteral("clip.cue"));
    // The cue sheet comes first, then its bin file.
    EXPECT_EQ(library.ImageFiles(), (QStringList{cue, QDir(out).filePath(QStringLiteral("clip.bin"))}));
    QFile sheet(cue);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // The cue refers to the bin by its bare name, not by a path.
    EXPECT_TRUE(sheet.readAll().startsWith("FILE \"clip.bin\" BINARY"));
    EXPECT_TRUE(ReadVideoCd(cue, platform::CancelToken()));
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("clip.bin"), QStringLiteral("clip.cue")}));
}

TEST_F(BurnerTest, RecorderWithoutDiscThenBlankDiscStreamsTheImageIntoTheTrack) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    const QString copy = QDir(testenv::ScratchDir()).filePath(QStringLiteral("track.iso"));
    // Only the drive's path, vendor and model are given, and no disc is inside. writtenCopy
    // collects the bytes streamed into the track.
    fake.drives = {{{QStringLiteral("/dev/sr0"), QStringLiteral("ACME"), QStringLiteral("Writer")}, platform::kDiscNone}};
    fake.drives[0].writtenCopy = copy;
    StartDvdProject(folder, "STREAMED");
    std::vector<BurnerDevice> devices;
    library.GetDevices(devices);
    // The drive plus the image-file target.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].displayName, QStringLiteral("/dev/sr0 ACME Writer"));
    ASSERT_EQ(library.SetDevice(QStringLiteral("/dev/sr0")), 0);

    // Without a disc, Burn refuses at once with kNoMedium, and again on a repeat, without starting
    // a job.
    EXPECT_EQ(library.Burn(), burnstatus::kNoMedium);
    EXPECT_EQ(library.Burn(), burnstatus::kNoMedium);
    fake.drives[0].discType = platform::kDiscDvdR; // the user inserts a blank DVD-R
    EventLog events(library);
    ASSERT_EQ(library.Burn(), 0);
    ASSERT_TRUE(events.WaitBurnDone());
    EXPECT_FALSE(events.burnDoneText.has_value()) << events.burnDoneText->toStdString();
    EXPECT_EQ(events.finalize, 1);
    // A good burn writes, closes the session, reads the disc back to compare it, then ejects.
    EXPECT_EQ(fake.drives[0].actions, (std::vector<QString>{"write", "close", "read", "eject"}));
    const DvdReadBack back = ReadDvdVideo(copy);
    EXPECT_TRUE(back.opened);
    EXPECT_EQ(back.titles, 1);
    EXPECT_EQ(back.volumeId, QStringLiteral("STREAMED"));
}

TEST_F(BurnerTest, NotBlankDiscIsRefusedUntilErased) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    fake.drives = {{{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscDvdPlusRw}};
    // A full rewritable disc counts as not writable until it is erased.
    fake.drives[0].state = platform::DiscState::Full;
    StartDvdProject(folder, "ERASED");
    ASSERT_EQ(library.SetDevice(QStringLiteral("/dev/sr0")), 0);
    EXPECT_EQ(library.Burn(), burnstatus::kDiscNotWritable);

    ScriptedChooser chooser;
    // Without a chooser, the dialog is refused.
    EXPECT_EQ(library.EraseDialog(QStringLiteral("Erase DVD")), burnstatus::kNotAllowed) << "no chooser installed";
    library.SetEraseChooser(&chooser);
    chooser.answer = EraseChoice::Cancel;
    // Cancel is no error, but the disc stays full, so Burn is still refused.
    EXPECT_EQ(library.EraseDialog(QStringLiteral("Erase DVD")), 0);
    EXPECT_EQ(library.Burn(), burnstatus::kDiscNotWritable);

    chooser.answer = EraseChoice::Fast;
    {
        EventLog erase(library);
        EXPECT_EQ(library.EraseDialog(QStringLiteral("Erase DVD")), 0);
        // Erase progress from 0 to 100 has already arrived when EraseDialog returns.
        EXPECT_EQ(erase.process.front(), 0.0f);
        EXPECT_EQ(erase.process.back(), 100.0f);
    }
    EXPECT_EQ(fake.drives[0].actions, std::vector<QString>{"erase fast"});
    EventLog events(library);
    ASSERT_EQ(library.Burn(), 0);
    ASSERT_TRUE(events.WaitBurnDone());
    EXPECT_FALSE(events.burnDoneText.has_value());
    // The chooser lives on this test's stack, so it is detached before it goes.
    library.SetEraseChooser(nullptr);
}

TEST_F(BurnerTest, DriveFailuresArriveAsBurnDoneTexts) {
    struct Case {
        const char* name;
        int failAt;     // write error at this percentage, or -1
        bool abort;     // Abort from the first progress event
        bool readFails; // the written disc cannot be read back
        int flipByte;   // the written disc reads back with this byte changed, or -1
        int code;
        std::vector<QString> actions;
    };
    const std::vector<QString> written{"write"}; // no session closed, no eject
    const std::vector<QString> readBack{"write", "close", "read"};
    // Failures during the write leave only "write" and no finalize event. Failures found in the
    // read-back come after the session was closed, so they give one finalize event and no eject.
    const Case cases[] = {
        {"write error", 30, false, false, -1, burnstatus::kWriteError, written},
        {"abort", -1, true, false, -1, burnstatus::kAbortedByUser, written},
        {"unreadable disc", -1, false, true, -1, burnstatus::kBurnedNotReadable, readBack},
        {"disc differs", -1, false, false, 40000, burnstatus::kBurnedDiffers, readBack},
    };
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.drives = {{{QStringLiteral("/dev/sr0"), {}, {}}, platform::kDiscDvdPlusR}};
        fake.drives[0].failWriteAtPercent = c.failAt;
        fake.drives[0].readBackFails = c.readFails;
        fake.drives[0].flipReadBackByte = c.flipByte;
        // Each case starts a new project on the same library, with the drive replaced.
        StartDvdProject(folder, "FAILS");
        ASSERT_EQ(library.SetDevice(QStringLiteral("/dev/sr0")), 0);
        EventLog events(library);
        if (c.abort)
            events.onProcess = [&](float) { library.Abort(); };
        ASSERT_EQ(library.Burn(), 0);
        ASSERT_TRUE(events.WaitBurnDone());
        ASSERT_TRUE(events.burnDoneText.has_value());
        EXPECT_EQ(*events.burnDoneText, BurningErrorToMessage(c.code));
        EXPECT_EQ(events.finalize, c.actions.size() > 1 ? 1 : 0);
        EXPECT_EQ(fake.drives[0].actions, c.actions) << "a failed disc is not ejected";
        // Lets the case's job finish before the next case replaces the drives.
        library.WaitIdle(30000);
    }
}

// Each refusal comes back at once with its code. Type 2 is no project kind, Burn needs a project,
// a DVD project takes no files, the scratch folder is refused as a source, /dev/sr9 is not a
// listed drive, and a file that does not exist is refused.
TEST_F(BurnerTest, WrongRequestsAreRefusedWithTheirCodes) {
    EXPECT_EQ(library.CreateProject(2), burnstatus::kBadParameter);
    EXPECT_EQ(library.Burn(), burnstatus::kBadRequest);
    ASSERT_EQ(library.CreateProject(BS_BURNER_VIDEODVD), 0);
    BurnerFileRecord file;
    file.source = discfixtures::VcdMpeg(6);
    EXPECT_EQ(library.AddFile(file), burnstatus::kNotAllowed);
    BurnerFolderRecord folder;
    folder.source = testenv::ScratchDir();
    EXPECT_EQ(library.AddDir(folder), burnstatus::kInvalidSourcePath);
    EXPECT_EQ(library.SetDevice(QStringLiteral("/dev/sr9")), burnstatus::kInvalidDevice);
    ASSERT_EQ(library.CreateProject(BS_BURNER_SVCD), 0);
    file.source = QStringLiteral("/nonexistent/file.mpg");
    EXPECT_EQ(library.AddFile(file), burnstatus::kFileNotFound);
}

} // namespace

namespace {

TEST_F(BurnerTest, MissingToolIsNamedWithItsPackage) {
    const QString folder = discfixtures::MakeVideoTs(1, 4);
    const QString mpeg = discfixtures::VcdMpeg(6);
    // No program can be found; PATH comes back however the test ends.
    struct PathBack {
        QByteArray path = qgetenv("PATH");
        ~PathBack() { qputenv("PATH", path); }
    } pathBack;
    qputenv("PATH", testenv::ScratchDir().toLocal8Bit());
    StartDvdProject(folder, "NOTOOL");
    library.SetDevice(kImageFileDevice);
    library.SetImageDestination(testenv::ScratchDir(), QStringLiteral("disc"));
    {
        EventLog events(library);
        ASSERT_EQ(library.Burn(), 0);
        ASSERT_TRUE(events.WaitBurnDone());
        ASSERT_TRUE(events.burnDoneText.has_value());
        // The DVD burn runs as a job, so the missing tool arrives as its burn-done text. The SVCD
        // AddFile below fails at once, with the text in LastErrorText.
        EXPECT_EQ(*events.burnDoneText, QStringLiteral("genisoimage is not installed (Debian package genisoimage)."));
    }
    ASSERT_EQ(library.CreateProject(BS_BURNER_SVCD), 0);
    BurnerFileRecord file;
    file.source = mpeg;
    EXPECT_EQ(library.AddFile(file), burnstatus::kCommandFailed);
    EXPECT_EQ(library.LastErrorText(), QStringLiteral("vcdimager is not installed (Debian package vcdimager)."));
}

} // namespace

namespace {

// Cancel at the first question ends with one question. Ok leads to a second question, where Yes
// means a fast erase and No a full one. The first question joins the title, disc kind and device.
TEST(PromptEraseChooser, AsksWhetherThenHow) {
    const struct {
        std::vector<PromptAnswer> answers;
        EraseChoice choice;
        int questions;
    } cases[] = {
        {{PromptAnswer::Cancel}, EraseChoice::Cancel, 1},
        {{PromptAnswer::Ok, PromptAnswer::Yes}, EraseChoice::Fast, 2},
        {{PromptAnswer::Ok, PromptAnswer::No}, EraseChoice::Full, 2},
    };
    for (const auto& c : cases) {
        TestPrompt prompt;
        prompt.answers.assign(c.answers.begin(), c.answers.end());
        PromptEraseChooser chooser(prompt);
        EXPECT_EQ(chooser.ChooseErase(QStringLiteral("Erase CD"), QStringLiteral("/dev/sr0"), QStringLiteral("CD-RW")),
                  c.choice);
        ASSERT_EQ(prompt.log.size(), c.questions);
        EXPECT_EQ(prompt.log[0], QStringLiteral("Erase CD? Erase the CD-RW disc in /dev/sr0? Everything on it will be lost."));
    }
}

} // namespace
