// Copying a DVD-Video source's VIDEO_TS files to a hard disk folder.
#include "CopyTestSupport.h"

#include "disc/DvdSource.h"
#include "dvdtools/DvdToHd.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"
#include "workflow/Job.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace dvdtools;

namespace {

// The destination: a folder that holds VIDEO_TS, so the result compares with the source.
QString NewDestination(QString* videoTs) {
    const QString root = testenv::ScratchDir(QStringLiteral("copy"));
    *videoTs = root + QStringLiteral("/VIDEO_TS");
    QDir().mkpath(*videoTs);
    return root;
}

std::int64_t VideoTsBytes(const QString& folder) {
    std::int64_t total = 0;
    for (const QFileInfo& f : QDir(folder + QStringLiteral("/VIDEO_TS")).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

} // namespace

class DvdToHdOnFixture : public ::testing::TestWithParam<bool> {};

TEST_P(DvdToHdOnFixture, CopiesEveryFileWholeWithTheLabel) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    QString videoTs;
    const QString dest = NewDestination(&videoTs);
    // Built without a job host or cancel token, unlike the tests below.
    DVDtoHD copy;
    QString label;
    // The image and the folder of one fixture must both give a copy equal to the fixture folder,
    // and the disc label is returned through `label`.
    ASSERT_EQ(copy.Run(GetParam() ? fx.iso : fx.folder, videoTs, label), kDvdToHdCopied) << copy.ErrorText().toStdString();
    EXPECT_EQ(label, fx.label);
    QString difference;
    EXPECT_TRUE(copytest::SameVideoTs(dest, fx.folder, &difference)) << difference.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, DvdToHdOnFixture, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Image" : "Folder"; });

TEST(DvdToHd, ReportsEachMebibyteOfAVideoFile) {
    const QString source = copytest::PaddedDvdFolder(3);
    QString videoTs;
    NewDestination(&videoTs);
    TestJobHost host;
    DVDtoHD copy(&host);
    QString label;
    ASSERT_EQ(copy.Run(source, videoTs, label), kDvdToHdCopied);
    // Three mebibytes in each of the two title files; nothing for the small files.
    const QString first = QLatin1Char(' ') + QDir(source).filePath(QStringLiteral("VIDEO_TS/VTS_01_1.VOB"));
    const QString second = QLatin1Char(' ') + QDir(source).filePath(QStringLiteral("VIDEO_TS/VTS_02_1.VOB"));
    // One status per mebibyte copied, each a space followed by the source file's path; the small
    // IFO files, under a mebibyte, add none.
    EXPECT_EQ(host.statuses, (QStringList{first, first, first, second, second, second}));
    // Progress goes in whole percent per file, restarting for each file: 1 of 3 MiB gives 33, then
    // 66 and 100.
    EXPECT_EQ(host.progress, (std::vector<double>{33, 66, 100, 33, 66, 100}));
    // The host is pumped once per reported mebibyte, six times in all.
    EXPECT_EQ(host.pumps, 6);
}

TEST(DvdToHd, StopOrTheJobsCancelEndsTheFileInHand) {
    struct Case {
        const char* stopIn;
        QStringList whole;   // copied completely
        QString partial;     // one mebibyte of it
        QStringList missing; // not written at all
    };
    const Case cases[] = {
        {"VTS_01_1.VOB", {"VIDEO_TS.IFO", "VTS_01_0.IFO"}, "VTS_01_1.VOB", {"VTS_02_0.IFO", "VTS_02_1.VOB"}},
        {"VTS_02_1.VOB", {"VTS_01_1.VOB", "VTS_02_0.IFO"}, "VTS_02_1.VOB", {}},
    };
    const QString source = copytest::PaddedDvdFolder(3);
    // Stopped by Stop, and by the cancel token of the job that runs the copy.
    for (const bool byToken : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stopIn) + (byToken ? " by the job's token" : " by Stop"));
        QString videoTs;
        NewDestination(&videoTs);
        TestJobHost host;
        platform::CancelToken jobToken;
        DVDtoHD copy(&host, &jobToken);
        // The pump follows each status, so a stop in the first pump of the named file leaves
        // exactly its first mebibyte written.
        host.onPump = [&] {
            if (host.statuses.last().endsWith(QLatin1String(c.stopIn))) {
                if (byToken)
                    jobToken.Cancel();
                else
                    copy.Stop();
            }
        };
        QString label;
        EXPECT_EQ(copy.Run(source, videoTs, label), kDvdToHdStopped);
        for (const QString& name : c.whole)
            EXPECT_EQ(copytest::FileBytes(videoTs + QLatin1Char('/') + name),
                      copytest::FileBytes(source + QStringLiteral("/VIDEO_TS/") + name))
                << name.toStdString();
        // The file in hand is kept at the one mebibyte written before the stop, not deleted.
        EXPECT_EQ(QFileInfo(videoTs + QLatin1Char('/') + c.partial).size(), 1 << 20);
        for (const QString& name : c.missing)
            EXPECT_FALSE(QFile::exists(videoTs + QLatin1Char('/') + name)) << name.toStdString();
    }
}

TEST(DvdToHd, RefusesBeforeWritingAnything) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // The free space the copy needs is the total size of the fixture's VIDEO_TS files.
    const std::int64_t needed = VideoTsBytes(fx.folder);
    const QString plainFolder = testenv::ScratchDir(QStringLiteral("plain"));
    QFile(plainFolder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    const QString scrambled = testenv::CopyDvdFolder(fx);
    ASSERT_GT(copytest::ScrambleVideoPacks(scrambled + QStringLiteral("/VIDEO_TS/VTS_02_1.VOB")), 0);

    struct Case {
        const char* name;
        QString source;
        bool destinationExists;
        std::int64_t freeBytes;
        int result;
        const char* says; // in ErrorText
    };
    const Case cases[] = {
        {"a folder without VIDEO_TS", plainFolder, true, needed, kDvdToHdNoDvdVideo, ""},
        {"a missing source", plainFolder + QStringLiteral("/none.iso"), true, needed, kDvdToHdNoDvdVideo, ""},
        {"a missing destination", fx.folder, false, needed, kDvdToHdNoDestination, ""},
        {"one byte too little room", fx.folder, true, needed - 1, kDvdToHdNoRoom, ""},
        {"free space not known", fx.folder, true, -1, kDvdToHdNoRoom, ""},
        {"scrambled video", scrambled, true, needed, kDvdToHdEncrypted, "encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString videoTs;
        NewDestination(&videoTs);
        if (!c.destinationExists)
            QDir(videoTs).removeRecursively();
        DVDtoHD copy;
        copy.SetFreeSpaceProbe([&](const QString&) { return c.freeBytes; });
        QString label;
        EXPECT_EQ(copy.Run(c.source, videoTs, label), c.result);
        EXPECT_TRUE(copy.ErrorText().contains(QLatin1String(c.says))) << copy.ErrorText().toStdString();
        // Every refusal must come before any file is written to the destination.
        EXPECT_TRUE(QDir(videoTs).isEmpty());
    }

    // Free space exactly the size of the files is enough.
    QString videoTs;
    NewDestination(&videoTs);
    DVDtoHD copy;
    copy.SetFreeSpaceProbe([&](const QString&) { return needed; });
    QString label;
    // Free space equal to the total is enough, and a trailing slash on the destination is
    // accepted.
    EXPECT_EQ(copy.Run(fx.folder, videoTs + QLatin1Char('/'), label), kDvdToHdCopied);
}

TEST(DvdToHd, AFileThatCannotBeCreatedIsAFailureOfItsOwn) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    QString videoTs;
    NewDestination(&videoTs);
    // A folder where the copy wants to write VTS_01_1.VOB.
    QDir().mkpath(videoTs + QStringLiteral("/VTS_01_1.VOB"));
    DVDtoHD copy;
    QString label;
    EXPECT_EQ(copy.Run(fx.folder, videoTs, label), kDvdToHdWriteFailed);
    EXPECT_TRUE(copy.ErrorText().startsWith(QLatin1String("Couldn't create the file"))) << copy.ErrorText().toStdString();
    EXPECT_TRUE(copy.ErrorText().contains(QLatin1String("VTS_01_1.VOB")));
    // The copy ends at the file that failed, so title set 2's IFO, copied later, is never written.
    EXPECT_FALSE(QFile::exists(videoTs + QStringLiteral("/VTS_02_0.IFO")));
}
