/*
 * Exercises DvdSource and the IFO parsing of DvdReadingLibrary on fixture discs, each opened as a
 * folder and as an ISO image through the parameterised suite. The tests check the label, the title
 * sets, the VOB lists and the chain durations against probed clip lengths. They compare every
 * listed file, read whole or block by block, with the bytes on disk, and cover refused paths,
 * missing VOB parts and sectors marked as scrambled. Stand-alone tests pin down the BCD time
 * conversion, the pick of the longest chain and reading a title file of more than 100 MiB.
 */
#include "disc/DvdSource.h"
#include "dvdtools/DvdIfo.h"
#include "dvdtools/DvdSourceLists.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

using namespace disc;
using namespace dvdtools;

namespace {

// Gives an empty array when the file can't be opened, so a comparison with it then fails instead
// of stopping the test.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// All blocks of a VOB file, read in runs of `run` blocks.
QByteArray ReadAllBlocks(DvdSource& source, const VideoTsFile& file, int run) {
    QString error;
    // On failure the EXPECT records the error and an empty array is returned, so the caller's
    // comparison fails as well.
    const auto reader = source.OpenVobReader(file, error);
    EXPECT_TRUE(reader) << error.toStdString();
    if (!reader)
        return {};
    QByteArray all;
    std::vector<unsigned char> buffer(size_t(run) * kDvdBlockSize);
    int n = 0;
    // ReadBlocks returns the number of blocks it filled, at most `run`; only that many blocks of
    // the buffer are appended, which handles a short last run.
    while ((n = reader->ReadBlocks(buffer.data(), run)) > 0)
        all.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(n) * kDvdBlockSize);
    // The loop ends on a result of 0 or less, and only 0 means the end of the file; the scrambled
    // test shows -1 for a failed read.
    EXPECT_EQ(n, 0) << reader->Error().toStdString();
    return all;
}

class DvdSourceOnFixture : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the source: true opens the ISO image and false the folder of the same
    // fixture, so every test in the suite runs on both.
    QString SourcePath() const { return GetParam() ? testenv::SmallDvd().iso : testenv::SmallDvd().folder; }
};

} // namespace

TEST_P(DvdSourceOnFixture, ReadsLabelTitleSetsAndDurations) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    QString error;
    const auto source = DvdSource::Open(SourcePath(), error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->Label(), fx.label);
    EXPECT_TRUE(source->HasVideoManager());
    // Title sets come back as a sorted list of their numbers; the small fixture has exactly sets 1
    // and 2.
    ASSERT_EQ(source->TitleSets(), (std::vector<int>{1, 2}));

    DvdReadingLibrary library;
    for (const auto& ts : fx.titleSets) {
        SCOPED_TRACE(ts.number);
        QStringList vobs;
        for (const VideoTsFile& f : source->TitleVobs(ts.number))
            vobs << f.name;
        EXPECT_EQ(vobs, ts.vobs);

        // ParseIfo replaces the library's program chains with those of the given title set, so the
        // checks below see only this set's chains.
        ASSERT_TRUE(library.ParseIfo(*source, ts.number));
        ASSERT_EQ(library.ProgramChains().size(), ts.chainSeconds.size());
        EXPECT_EQ(LongestProgramChain(library.ProgramChains()), ts.longestChain);
        for (std::size_t i = 0; i < ts.chainSeconds.size(); ++i) {
            // Chain i is compared with the fixture clip i, measured by probing, within one second.
            const double probed = testenv::ProbeSeconds(ts.clips[qsizetype(i)]);
            EXPECT_NEAR(library.ProgramChains()[i].seconds, probed, 1.0);
            ASSERT_FALSE(library.ProgramChains()[i].audio.empty());
            EXPECT_EQ(library.ProgramChains()[i].audio[0].id, 0x80); // AC3, as -target pal-dvd encodes
            EXPECT_EQ(library.ProgramChains()[i].audio[0].format, QStringLiteral("AC3"));
        }
        // The title set's length must match its longest chain, found by index in the fixture, not
        // the sum of its chains.
        const double longest = testenv::ProbeSeconds(ts.clips[ts.longestChain]);
        EXPECT_LE(std::abs(DvdReadingLibrary::GetTitleSetSeconds(*source, ts.number) - longest), 1.0);
    }
}

TEST_P(DvdSourceOnFixture, FilesMatchTheFolderByteForByte) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    QString error;
    const auto source = DvdSource::Open(SourcePath(), error);
    ASSERT_TRUE(source) << error.toStdString();

    QStringList listed;
    for (const VideoTsFile& f : source->Files())
        listed << f.name;
    // Both lists are sorted by name, so the order in which Files() lists them does not matter.
    QStringList onDisk = QDir(fx.VideoTs()).entryList(QDir::Files, QDir::Name);
    listed.sort();
    EXPECT_EQ(listed, onDisk);

    for (const VideoTsFile& f : source->Files()) {
        SCOPED_TRACE(f.name.toStdString());
        const QByteArray expected = FileBytes(fx.VideoTs() + QLatin1Char('/') + f.name);
        EXPECT_EQ(f.size, expected.size());
        // VOBs are read through the block reader and all other files as whole info files, the two
        // paths a caller can take.
        if (f.kind == VideoTsKind::Vob) {
            // Runs that do not divide the file, and single blocks, give the same bytes.
            EXPECT_EQ(ReadAllBlocks(*source, f, 37), expected);
            EXPECT_EQ(ReadAllBlocks(*source, f, 1), expected);
        } else {
            const auto bytes = source->ReadInfoFile(f);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, expected);
        }
    }
    // The unaltered fixture has no scrambled title set; the scrambled test below shows the
    // opposite case.
    EXPECT_FALSE(source->TitleSetScrambled(1));
}

INSTANTIATE_TEST_SUITE_P(FolderAndIso, DvdSourceOnFixture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Iso" : "Folder"; });

TEST(DvdSource, OpensTheVideoTsFolderItselfOrOneOfItsFiles) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    // Opening by the VIDEO_TS folder or by its VIDEO_TS.IFO must give a folder source with the
    // same label and title sets as opening by the parent folder.
    for (const QString& path : {fx.VideoTs(), fx.VideoTs() + QStringLiteral("/VIDEO_TS.IFO")}) {
        QString error;
        const auto source = DvdSource::Open(path, error);
        ASSERT_TRUE(source) << error.toStdString();
        EXPECT_TRUE(source->IsFolder());
        EXPECT_EQ(source->Label(), fx.label);
        EXPECT_EQ(source->TitleSets(), (std::vector<int>{1, 2}));
    }
}

TEST(DvdSource, TitleVobsStopAtTheFirstMissingPart) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString folder = testenv::CopyDvdFolder(fx);
    const QString vts = folder + QStringLiteral("/VIDEO_TS/");
    // Parts 2 and 4 exist and part 3 does not, so the list must end after part 2 and ignore part
    // 4.
    ASSERT_TRUE(QFile::copy(vts + "VTS_02_1.VOB", vts + "VTS_02_2.VOB"));
    ASSERT_TRUE(QFile::copy(vts + "VTS_02_1.VOB", vts + "VTS_02_4.VOB"));
    QString error;
    const auto source = DvdSource::Open(folder, error);
    ASSERT_TRUE(source) << error.toStdString();
    QStringList names;
    for (const VideoTsFile& f : source->TitleVobs(2))
        names << f.name;
    EXPECT_EQ(names, (QStringList{"VTS_02_1.VOB", "VTS_02_2.VOB"}));

    // The second part is read from its own start.
    const auto parts = source->TitleVobs(2);
    EXPECT_EQ(ReadAllBlocks(*source, parts[1], 64), FileBytes(vts + "VTS_02_2.VOB"));
}

TEST(DvdSource, RefusesWhatIsNoDvdVideo) {
    const QString dir = testenv::ScratchDir(QStringLiteral("notdvd"));
    QFile text(dir + QStringLiteral("/film.iso"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 64 KiB of one repeated byte, under an image name, so the refusal comes from the content and
    // not from the extension.
    text.write(QByteArray(64 * 1024, 'x'));
    text.close();
    // A VIDEO_TS folder with no files in it, to test a folder that has the right layout but no
    // DVD-Video.
    QDir(dir).mkpath(QStringLiteral("empty/VIDEO_TS"));

    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {dir + QStringLiteral("/film.iso"), "is not a DVD-Video disc or image"},
        {dir + QStringLiteral("/empty"), "holds no DVD-Video folder"},
        {dir + QStringLiteral("/missing.iso"), "does not exist"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(DvdSource::Open(c.path, error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // Every error must name the path it was given, as well as the reason.
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    }
}

TEST(DvdSource, ScrambledSectorsStopTheReadWithAPlainMessage) {
    const auto& fx = testenv::SmallDvd();
    ASSERT_TRUE(fx.Ok());
    const QString folder = testenv::CopyDvdFolder(fx);
    const QString vob = folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB");
    QByteArray bytes = FileBytes(vob);
    // Mark the video packs of the file as scrambled, as a protected disc's are.
    int marked = 0;
    // Steps through whole blocks only; a partial block at the end of the file is left as it is.
    for (qsizetype at = 0; at + kDvdBlockSize <= bytes.size(); at += kDvdBlockSize) {
        auto* s = reinterpret_cast<unsigned char*>(bytes.data() + at);
        // Packs whose bytes 14 to 17 hold this pattern get bit 0x10 of byte 20 set, the same bit
        // that flips IsScrambledSector in the test further down.
        if (s[14] == 0 && s[15] == 0 && s[16] == 1 && s[17] == 0xE0) {
            s[20] |= 0x10;
            ++marked;
        }
    }
    // At least one pack must be marked, or the test would pass on an unchanged file.
    ASSERT_GT(marked, 0);
    QFile out(vob);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QString error;
    const auto source = DvdSource::Open(folder, error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_TRUE(source->TitleSetScrambled(1));
    EXPECT_FALSE(source->TitleSetScrambled(2));
    // Only title set 1 was altered, so the reader opens its first VOB, where the marked packs are.
    const auto reader = source->OpenVobReader(source->TitleVobs(1).at(0), error);
    ASSERT_TRUE(reader);
    std::vector<unsigned char> buffer(512 * kDvdBlockSize);
    int n = 0;
    // Reads in runs of 512 blocks until the reader reports the end or a failure; the body is empty
    // on purpose.
    while ((n = reader->ReadBlocks(buffer.data(), 512)) > 0) {
    }
    // The read must stop with -1 and not with 0, so a scrambled file can never look as if it had
    // been read to its end.
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(reader->Scrambled());
    EXPECT_TRUE(reader->Error().contains(QLatin1String("encrypted")));

    // The lists mark the source so that Clone and Extract can refuse it.
    platform::FakeOpticalDevices none;
    DvdSourceLists lists(none);
    ASSERT_TRUE(lists.AddSource(folder, error)) << error.toStdString();
    // The folder just added is the selected clone source, and its entry carries the encrypted
    // flag.
    EXPECT_TRUE(lists.CloneSource().Selected()->encrypted);
}

TEST(DvdSource, ScrambledSectorTest) {
    unsigned char pack[kDvdBlockSize] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8, 0, 0, 1, 0xE0,
                                         0x07, 0xEC, 0x81};
    // The unmarked pack does not count as scrambled; the rest of the block stays zero.
    EXPECT_FALSE(IsScrambledSector(pack));
    // 0x81 becomes 0x91, which sets bit 0x10 of byte 20, the bit the fixture test also sets.
    pack[20] = 0x91;
    EXPECT_TRUE(IsScrambledSector(pack));
    pack[17] = 0xBB; // system header of a navigation pack: never scrambled
    EXPECT_FALSE(IsScrambledSector(pack));
    pack[17] = 0xBD;
    EXPECT_TRUE(IsScrambledSector(pack));
    // With byte 3 changed the block no longer counts, even though byte 20 still has the bit set.
    pack[3] = 0xB9; // not a pack header
    EXPECT_FALSE(IsScrambledSector(pack));
}

TEST(DvdTime, BcdTimesWithTheFrameRateBits) {
    const struct {
        std::uint8_t h, m, s, f;
        double seconds;
    } cases[] = {
        {0x00, 0x00, 0x03, 0x40, 3.0},          // 25 fps, no frames
        {0x01, 0x32, 0x05, 0x40 | 0x12, 5525.48}, // 1:32:05 and 12 frames at 25 fps
        {0x00, 0x00, 0x01, 0xC0 | 0x15, 1.0 + 15 / 29.97},
        {0x00, 0x00, 0x02, 0x00 | 0x10, 2.0}, // illegal rate bits: frames ignored
        {0x12, 0x59, 0x59, 0x40, 12 * 3600 + 59 * 60 + 59.0},
    };
    // Hours, minutes, seconds and frames are BCD; for example 0x01 0x32 0x05 with 12 frames at 25
    // fps gives 3600 + 32·60 + 5 + 12/25 = 5525.48 s.
    for (const auto& c : cases)
        EXPECT_NEAR(DvdTimeSeconds(c.h, c.m, c.s, c.f), c.seconds, 1e-6) << int(c.h) << ":" << int(c.m) << ":" << int(c.s);
}

TEST(DvdTime, LongestProgramChainTakesTheFirstOfEqualOnes) {
    auto chains = [](std::initializer_list<double> secs) {
        std::vector<ProgramChainInfo> v;
        for (double s : secs)
            v.push_back({s, {}, {}});
        return v;
    };
    // An empty list gives index 0, and so do equal chains; for 2, 7, 7, 3 the first 7 wins at
    // index 1, and for 2, 3, 9 the last one does at index 2.
    EXPECT_EQ(LongestProgramChain(chains({})), 0);
    EXPECT_EQ(LongestProgramChain(chains({0, 0})), 0);
    EXPECT_EQ(LongestProgramChain(chains({2, 7, 7, 3})), 1);
    EXPECT_EQ(LongestProgramChain(chains({2, 3, 9})), 2);
}

TEST(DvdSource, ReadsALargeTitleFileInRuns) {
    const auto& fx = testenv::LargeDvd();
    ASSERT_TRUE(fx.Ok());
    QString error;
    const auto source = DvdSource::Open(fx.folder, error);
    ASSERT_TRUE(source) << error.toStdString();
    const auto vobs = source->TitleVobs(1);
    ASSERT_FALSE(vobs.empty());
    const VideoTsFile& main = vobs[0];
    // Over 100 MiB (100 << 20 bytes), so the reads go far past a small buffer and cover many runs.
    EXPECT_GT(main.size, 100LL << 20);

    const auto reader = source->OpenVobReader(main, error);
    ASSERT_TRUE(reader) << error.toStdString();
    // The file's size must be a whole number of blocks, with BlockCount covering all of them.
    EXPECT_EQ(reader->BlockCount() * kDvdBlockSize, main.size);
    QFile file(fx.VideoTs() + QLatin1Char('/') + main.name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<unsigned char> buffer(512 * kDvdBlockSize);
    std::int64_t total = 0;
    int n = 0;
    while ((n = reader->ReadBlocks(buffer.data(), 512)) > 0) {
        // Each run is compared with the same stretch of the file read straight from disk, so a
        // mismatch reports the block where it starts.
        const QByteArray expected = file.read(qint64(n) * kDvdBlockSize);
        ASSERT_EQ(QByteArray::fromRawData(reinterpret_cast<const char*>(buffer.data()), qsizetype(n) * kDvdBlockSize),
                  expected)
            << "at block " << total / kDvdBlockSize;
        total += qint64(n) * kDvdBlockSize;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(total, main.size);

    DvdReadingLibrary library;
    ASSERT_TRUE(library.ParseIfo(*source, 1));
    // The first chain's duration is checked against the fixture's own value, within one second.
    EXPECT_NEAR(library.ProgramChains().at(0).seconds, fx.titleSets[0].chainSeconds[0], 1.0);
}
