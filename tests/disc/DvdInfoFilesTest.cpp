// What a DVD-Video's information files say, and the sources that cannot be played.
#include "disc/DvdInfoFiles.h"
#include "disc/ImageReadBack.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace disc;

namespace {

// Truncates and rewrites the file. On a failed open, ASSERT_TRUE records a fatal failure and
// returns from this helper only, not from the test.
void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(DvdInfoFiles, ReadsTheVideoManagerAndCellsOfTheFixture) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // The fixture's folder and its ISO image must read alike.
    for (const QString& path : {fx.folder, fx.iso}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        const auto source = DvdSource::Open(path, error);
        ASSERT_TRUE(source) << error.toStdString();
        EXPECT_EQ(ReadVideoManagerTitles(*source), 3); // one title in set 1, two in set 2
        // Title set 2 holds the two titles counted above, so two program chains come back.
        const auto chains = ReadProgramChains(*source, 2);
        ASSERT_TRUE(chains);
        ASSERT_EQ(chains->size(), 2u);
        EXPECT_GT(chains->at(0).cells, 0);
        EXPECT_TRUE(UnplayableReason(*source).isEmpty());
    }
    // ReadDvdVideo on the image gives the same title count and the fixture's volume label.
    EXPECT_EQ(ReadDvdVideo(fx.iso).titles, 3);
    EXPECT_EQ(ReadDvdVideo(fx.iso).volumeId, fx.label);
}

TEST(DvdInfoFiles, ASourceWithoutVideoOrManagerCannotBePlayed) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const struct {
        const char* what;
        std::function<void(const QString& videoTs)> damage;
        const char* says;
    } cases[] = {
        {"title video removed", [](const QString& v) { QFile::remove(v + "/VTS_02_1.VOB"); }, "VTS_02_1.VOB is missing or empty"},
        {"title video empty", [](const QString& v) { Overwrite(v + "/VTS_01_1.VOB", {}); }, "VTS_01_1.VOB is missing or empty"},
        {"manager and backup unreadable",
         [](const QString& v) {
             // The manager file becomes 4096 bytes of junk and its backup becomes empty, so
             // neither can be read.
             Overwrite(v + "/VIDEO_TS.IFO", QByteArray(4096, 'x'));
             Overwrite(v + "/VIDEO_TS.BUP", {});
         },
         "neither VIDEO_TS.IFO nor VIDEO_TS.BUP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each damage gets a fresh copy of the fixture, so one case's damage never reaches the
        // next. Opening still succeeds; UnplayableReason reports the problem, and its text must
        // name both the file and the folder.
        const QString folder = testenv::CopyDvdFolder(fx);
        c.damage(folder + QStringLiteral("/VIDEO_TS"));
        QString error;
        const auto source = DvdSource::Open(folder, error);
        ASSERT_TRUE(source) << error.toStdString();
        const QString reason = UnplayableReason(*source);
        EXPECT_TRUE(reason.contains(QLatin1String(c.says))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(folder)) << reason.toStdString();
    }
}
