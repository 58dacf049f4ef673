// The real recorder code (libburn) on its pseudo drive "stdio:FILE": a DVD project and a
// disc copy written into a file as onto a blank DVD, read back, and holding the bytes the
// image target writes for the same folder; a stop in mid-write leaves no file.
#include "DiscFixtures.h"

#include "disc/BurningErrors.h"
#include "disc/BurningKit.h"
#include "disc/ImageReadBack.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace disc;
using discfixtures::EventLog;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text field of the ISO 9660 primary volume descriptor (sector 16).
QString VolumeField(const QByteArray& image, int offset, int size) {
    return QString::fromLatin1(image.mid(16 * 2048 + offset, size)).trimmed();
}
QString Publisher(const QByteArray& image) { return VolumeField(image, 318, 128); }
QString Application(const QByteArray& image) { return VolumeField(image, 574, 128); }

// `written` holds `image` and, after it, zeros only.
::testing::AssertionResult HoldsImage(const QByteArray& written, const QByteArray& image) {
    if (image.isEmpty() || written.size() < image.size())
        return ::testing::AssertionFailure() << "written " << written.size() << " bytes, image " << image.size();
    for (qsizetype i = 0; i < image.size(); ++i)
        if (written[i] != image[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i << " (sector " << i / 2048 << ")";
    if (written.mid(image.size()).count('\0') != written.size() - image.size())
        return ::testing::AssertionFailure() << "the padding after the image is not zeros";
    return ::testing::AssertionSuccess();
}

// The log's text (UTF-16LE after a byte-order mark).
QString ReadLog(const QString& path) {
    const QByteArray bytes = ReadFile(path).mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".trovik-part*")}, QDir::Files | QDir::Hidden);
}

class FileRecorder : public ::testing::Test {
protected:
    void StartDvdProject(const QString& folder) {
        ASSERT_EQ(library.CreateProject(BS_BURNER_VIDEODVD), 0);
        BurnerOptions options;
        library.GetOptions(options);
        options.label = "Video DVD";
        ASSERT_EQ(library.SetOptions(options), 0);
        BurnerFolderRecord record;
        record.source = folder;
        ASSERT_EQ(library.AddDir(record), 0);
    }
    // Burns the project to `device`; the burn-done text, empty on success.
    QString Burn(const QString& device) {
        EventLog events(library);
        if (library.SetDevice(device) != 0 || library.Burn() != 0)
            return QStringLiteral("refused");
        if (!events.WaitBurnDone())
            return QStringLiteral("no end");
        library.WaitIdle(30000);
        return events.burnDoneText.value_or(QString());
    }
    BurnerLibrary library;
};

TEST_F(FileRecorder, DvdProjectIsWrittenReadBackAndHoldsTheImageTargetsBytes) {
    const QString folder = discfixtures::MakeVideoTs(2, 3);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    StartDvdProject(folder);
    ASSERT_EQ(library.SetImageDestination(out, QStringLiteral("Video DVD")), 0);
    ASSERT_EQ(Burn(kImageFileDevice), QString());
    const QByteArray image = ReadFile(QDir(out).filePath(QStringLiteral("Video DVD.iso")));

    // Files of other dates (and a later second, another process) make the same bytes.
    for (const QFileInfo& file : QDir(folder + QStringLiteral("/VIDEO_TS")).entryInfoList(QDir::Files)) {
        QFile touched(file.filePath());
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        touched.setFileTime(QDateTime::currentDateTimeUtc().addDays(-400), QFileDevice::FileModificationTime);
    }
    const QString disc = QDir(out).filePath(QStringLiteral("disc.img"));
    const QString recorder = platform::kFileRecorderPrefix + disc;
    const platform::DiscInfo blank = platform::OpticalDevices().QueryDisc(recorder);
    EXPECT_TRUE(blank.read && blank.writable);
    EXPECT_EQ(blank.state, platform::DiscState::Blank);
    EXPECT_EQ(blank.discType, platform::kDiscStdioFile);
    ASSERT_EQ(Burn(recorder), QString());
    EXPECT_EQ(library.ImageFiles(), QStringList{disc});
    const QByteArray written = ReadFile(disc);
    EXPECT_TRUE(HoldsImage(written, image));
    EXPECT_EQ(Application(written), QStringLiteral("Trovik DVD Creator Pro"));
    EXPECT_EQ(ReadDvdVideo(disc).titles, 2);
    EXPECT_TRUE(Leftovers(out).isEmpty());

    // The file now holds a disc: it is no blank one any more, and nothing is written over it.
    EXPECT_EQ(platform::OpticalDevices().QueryDisc(recorder).state, platform::DiscState::Full);
    EXPECT_EQ(library.SetDevice(recorder), 0);
    EXPECT_EQ(library.Burn(), burnstatus::kDiscNotWritable);
    EXPECT_EQ(ReadFile(disc), written);
}

// In a folder anyone can write, the recorder writes the file we created through its descriptor
// (libburn gets "/dev/fd/N", not the file's name): the result is whole and nothing is left.
TEST_F(FileRecorder, FileInAFolderOpenToAllIsWholeAndLeavesNothing) {
    const QString folder = discfixtures::MakeVideoTs(1, 3);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::Permissions(0x7777)));
    StartDvdProject(folder);
    ASSERT_EQ(library.SetImageDestination(out, QStringLiteral("Video DVD")), 0);
    ASSERT_EQ(Burn(kImageFileDevice), QString());
    const QByteArray image = ReadFile(QDir(out).filePath(QStringLiteral("Video DVD.iso")));
    const QString disc = QDir(out).filePath(QStringLiteral("disc.img"));
    ASSERT_EQ(Burn(platform::kFileRecorderPrefix + disc), QString());
    EXPECT_TRUE(HoldsImage(ReadFile(disc), image));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u' ').toStdString();
}

TEST_F(FileRecorder, DiscCopyCarriesTheProgramsIdentificationTexts) {
    const QString folder = discfixtures::MakeVideoTs(1, 3);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    const QString id = QStringLiteral("Trovik DVD Creator Pro");
    const QString recorder = platform::kFileRecorderPrefix + QDir(out).filePath(QStringLiteral("copy.img"));
    std::int64_t size = 0;
    ASSERT_EQ(hdtodvdGetFolderSize(folder, QStringLiteral("CLONE"), id, id, size), 0);
    QString accepted;
    ASSERT_EQ(hdtodvdCheckDevice(recorder, std::uint32_t(size), std::uint32_t(size >> 32), accepted), 0);
    ASSERT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), id, id, accepted), 0);
    hdtodvdSetImageDestination(out, QStringLiteral("CLONE"));
    ASSERT_EQ(hdtodvdBurnFolder(folder, QStringLiteral("CLONE"), id, id, kImageFileDevice), 0);

    const QByteArray image = ReadFile(hdtodvdLastImageFile());
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(Publisher(image), id);
    EXPECT_EQ(Application(image), id);
    EXPECT_EQ(VolumeField(image, 40, 32), QStringLiteral("CLONE"));
    EXPECT_TRUE(HoldsImage(ReadFile(platform::FileRecorderPath(recorder)), image));
}

TEST_F(FileRecorder, StopInMidWriteLeavesNoFile) {
    const QString folder = discfixtures::MakeVideoTs(3, 20);
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    const QString disc = QDir(out).filePath(QStringLiteral("disc.img"));
    StartDvdProject(folder);
    // Stopped as soon as the recorder has begun to write its file.
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && Leftovers(out).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        library.Abort();
    });
    const QString text = Burn(platform::kFileRecorderPrefix + disc);
    done = true;
    stopper.join();
    EXPECT_EQ(text, BurningErrorToMessage(burnstatus::kAbortedByUser));
    EXPECT_FALSE(QFile::exists(disc));
    EXPECT_TRUE(Leftovers(out).isEmpty());
}

// A track that ends before its announced length makes libburn complain: the complaint goes to
// the log, and nothing of the library's reaches the terminal.
TEST(FileRecorderMessages, LibraryComplaintsGoToTheLogNotTheTerminal) {
    const QString folder = testenv::ScratchDir();
    const QString log = QDir(folder).filePath(QStringLiteral("log.txt"));
    const QString track = QDir(folder).filePath(QStringLiteral("short.iso"));
    {
        QFile file(track);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 2048, 'x'));
    }
    ASSERT_TRUE(OpenLog(log));
    ::testing::internal::CaptureStderr();
    const platform::DeviceResult result = platform::OpticalDevices().WriteTrack(
        platform::kFileRecorderPrefix + QDir(folder).filePath(QStringLiteral("disc.img")),
        {track, 4096 * 2048}, {}, platform::CancelToken());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(result.status, platform::DeviceStatus::Ok);
    EXPECT_EQ(err.find("libburn"), std::string::npos) << err;
    EXPECT_TRUE(ReadLog(log).contains(QStringLiteral("libburn: "))) << ReadLog(log).toStdString();
}

TEST(FileRecorderAddress, OnlyAFileInAnExistingFolderIsARecorder) {
    const QString folder = testenv::ScratchDir();
    EXPECT_TRUE(platform::IsRecorder(platform::kFileRecorderPrefix + QDir(folder).filePath(QStringLiteral("a.img"))));
    EXPECT_FALSE(platform::IsRecorder(platform::kFileRecorderPrefix + folder));
    EXPECT_FALSE(platform::IsRecorder(platform::kFileRecorderPrefix + folder + QStringLiteral("/missing/a.img")));
    EXPECT_FALSE(platform::IsRecorder(platform::kFileRecorderPrefix + QStringLiteral("relative.img")));
}

} // namespace
