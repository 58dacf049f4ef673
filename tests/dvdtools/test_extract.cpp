/*
 * Checks the DVD extract path in layers: choosing a title set's VOB files or the cell pieces of
 * one title, merging them into one temporary file while progress fills the first half of the bar,
 * and an ExtractJob that plans, merges, then hands the merge file to a conversion built by a
 * factory. The conversion is a fake that records the path, size, checksum and probed length of the
 * merge file and then ends at once with a chosen outcome, so no encoding runs. Each job runs
 * inside a local event loop in RunToEnd, with a TestJobHost collecting statuses and progress.
 * Fixture discs, copied and altered where a case needs it, drive the refusals and the
 * damaged-source checks.
 */
#include "dvdtools/ExtractJob.h"
#include "dvdtools/ExtractMerge.h"
#include "dvdtools/ExtractPlanning.h"
#include "dvdtools/ExtractSelection.h"
#include "dvdtools/DvdSourceLists.h"
#include "dvdtools/DvdInfoReport.h"
#include "dvdtools/DvdToHd.h"
#include "support/DvdFixture.h"
#include "support/TestEnv.h"
#include "support/TestJobHost.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <tuple>

using namespace dvdtools;
using testenv::DvdFixture;

namespace {

// Binary units; the space cases build limits such as 12 GiB minus one byte from these.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

// Checksum of the files, one after the other, as if they were one file.
QByteArray Sha1Of(const QStringList& paths) {
    // A file that cannot be opened fails the test and adds nothing to the hash, so the checksum
    // then no longer matches the expected one.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& path : paths) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(hash.addData(&f));
    }
    return hash.result();
}

// Merge files left in the temp folder, hidden ones included, that match two underscores, eight
// characters and two underscores; a refusal must leave this list exactly as it found it.
QStringList TempMergeFiles() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("__????????__")}, QDir::Files | QDir::Hidden);
}

// A conversion that only looks at the merge file and ends at once with `end`.
class FakeConversion : public Job {
public:
    FakeConversion(IJobHost& host, JobEnd end) : Job(host), m_end(end) {}

protected:
    // Ends from inside OnStart with only the end set, so the job sees its conversion finish as
    // soon as it starts it.
    void OnStart() override {
        JobOutcome outcome;
        outcome.end = m_end;
        End(outcome);
    }

private:
    JobEnd m_end;
};

// What the factory saw on its last call, measured before the job deletes the merge file so that
// the checks can still run after the job has ended.
struct Conversion {
    int calls = 0;
    QString mergeFile;
    QString outputPath;
    QByteArray mergeSha1;
    qint64 mergeSize = -1;
    double mergeSeconds = -1; // what ffprobe says of the merge file
};

// Captures seen by reference, so the Conversion must outlive the job. Each call counts itself and
// measures the merge file when the conversion is made, because the file exists only at that
// moment.
ExtractConversionFactory FakeFactory(Conversion& seen, JobEnd end = JobEnd::Done) {
    return [&seen, end](IJobHost& host, const QString& mergeFile, const QString& outputPath) {
        ++seen.calls;
        seen.mergeFile = mergeFile;
        seen.outputPath = outputPath;
        seen.mergeSize = QFileInfo(mergeFile).size();
        seen.mergeSha1 = Sha1Of({mergeFile});
        seen.mergeSeconds = testenv::ProbeSeconds(mergeFile);
        return std::unique_ptr<Job>(new FakeConversion(host, end));
    };
}

// Space lookup for plans that must never be refused for room: 100 GiB free on /.
VolumeSpace Roomy(const QString&) { return {QStringLiteral("/"), 100 * kGiB}; }

// Returns the job's outcome, or nothing if the timeout (two minutes by default) quits the loop
// first. Start is queued on a zero timer so it runs only once exec is running; a quit sent before
// exec would be lost, and the wait would then last until the timeout.
std::optional<JobOutcome> RunToEnd(ExtractJob& job, int timeoutMs = 120000) {
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &job, [&] { job.Start(); });
    loop.exec();
    return outcome;
}

// File names in list order, the form the selection tests compare against.
QStringList Names(const AllMainDVDVideoFiles& files) {
    QStringList names;
    for (const MainDVDVideoFile& f : files.Files())
        names << f.file.name;
    return names;
}

} // namespace

// The number is the digit before the extension, in either case; names without one, like
// VIDEO_TS.VOB, .VOB or X, give 0, as does a _0 part.
TEST(ExtractSelection, PartNumbers) {
    const struct {
        const char* name;
        int number;
    } names[] = {{"VTS_01_3.VOB", 3}, {"VTS_02_0.VOB", 0}, {"VIDEO_TS.VOB", 0}, {"vts_01_9.vob", 9}, {"1.VOB", 1}, {".VOB", 0},
                 {"X", 0}};
    for (const auto& c : names)
        EXPECT_EQ(PartNumberOfName(QString::fromLatin1(c.name)), c.number) << c.name;
}

// Three files share number 1 and must keep the order they were added in (title sets 01, 02, 03),
// so Sort has to be stable; parts 2 and 3 follow them.
TEST(ExtractSelection, SortOrdersByNumberKeepingTheOrderOfEqualOnes) {
    AllMainDVDVideoFiles list;
    for (const char* name : {"VTS_01_3.VOB", "VTS_01_1.VOB", "VTS_02_1.VOB", "VTS_01_2.VOB", "VTS_03_1.VOB"}) {
        disc::VideoTsFile f;
        f.name = QString::fromLatin1(name);
        list.Add({f, PartNumberOfName(f.name)});
    }
    list.Sort();
    EXPECT_EQ(Names(list), (QStringList{"VTS_01_1.VOB", "VTS_02_1.VOB", "VTS_03_1.VOB", "VTS_01_2.VOB", "VTS_01_3.VOB"}));
}

// Only numbered title VOBs are kept: VTS_01_0.VOB exists on the big disc, as the assert shows, yet
// is left out. The small disc's 1 MiB file still counts, and a title set with no files gives an
// empty list.
TEST(ExtractSelection, TheTitleFilesOfOneTitleSetInNumberOrderWhateverTheirSize) {
    const auto& big = testenv::ExtractDvd();
    const auto& small = testenv::SmallDvd();
    ASSERT_TRUE(big.Ok() && small.Ok());
    ASSERT_TRUE(QFileInfo::exists(big.VideoTs() + QStringLiteral("/VTS_01_0.VOB")));
    const struct {
        QString folder;
        int titleSet;
        QStringList names;
    } cases[] = {
        {big.folder, 1, {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_3.VOB"}}, // no menu file
        {big.folder, 2, {"VTS_02_1.VOB"}},
        {small.folder, 2, {"VTS_02_1.VOB"}}, // about 1 MiB
        {small.folder, 3, {}},
    };
    for (const auto& c : cases) {
        QString error;
        const auto source = disc::DvdSource::Open(c.folder, error);
        ASSERT_TRUE(source) << error.toStdString();
        EXPECT_EQ(Names(SelectTitleSetVideoFiles(*source, c.titleSet)), c.names) << c.titleSet;
    }
}

// Expected values follow (index + done / size) / count × 50. For example, file 1 of 3 half done
// gives (1 + 0.5) / 3 × 50 = 25, and the last file done gives 50. A size of 0 gives 0 instead of
// dividing by zero.
TEST(ExtractMerge, ProgressFormulaAndThrottle) {
    const std::int64_t s = 1000;
    const struct {
        int index, count;
        std::int64_t done;
        double expected;
    } cases[] = {{0, 3, 0, 0.0}, {0, 3, s, 100.0 / 6}, {1, 3, s / 2, 25.0}, {2, 3, s, 50.0}, {0, 1, s / 4, 12.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(MergeProgress(c.index, c.count, c.done, s), c.expected, 1e-9) << c.index << " " << c.done;
    EXPECT_EQ(MergeProgress(0, 2, 0, 0), 0.0); // an empty file

    // A value is accepted only when it exceeds the last accepted one by more than 0.01, starting
    // from 0. So 0.01 is refused (a rise of exactly 0.01), 0.011 is accepted, 0.02 is refused
    // (only 0.009 above), 0.022 is accepted and a fall to 0 is refused.
    ProgressThrottle throttle;
    EXPECT_FALSE(throttle.Accept(0.01));
    EXPECT_TRUE(throttle.Accept(0.011));
    EXPECT_FALSE(throttle.Accept(0.02));
    EXPECT_TRUE(throttle.Accept(0.022));
    EXPECT_FALSE(throttle.Accept(0.0));
}

namespace {
// Never asks the merge to stop and keeps every progress value it is shown, in order.
struct CountingListener : MergeListener {
    std::vector<double> shown;
    bool MergeStopRequested() override { return false; }
    void OnMergeProgress(double p) override { shown.push_back(p); }
};

// Merges into a fresh scratch file, returns its SHA-1 and deletes it. O_EXCL makes the open fail
// if the path already exists. The merge must take over the descriptor and leave mergeFd at -1, and
// result receives its end, byte count and error.
QByteArray MergeToSha1(const QString& source, const AllMainDVDVideoFiles& files, CountingListener& listener,
                       MergeResult& result, bool plainCopy = true) {
    const QString path = testenv::ScratchDir(QStringLiteral("merge")) + QStringLiteral("/merged");
    MergeRequest request;
    request.source = source;
    request.files = files;
    request.mergePath = path;
    request.plainCopy = plainCopy;
    request.mergeFd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(request.mergeFd, 0);
    result = MergeInFirstFileThread(request, listener);
    EXPECT_EQ(request.mergeFd, -1);
    const QByteArray sha = Sha1Of({path});
    QFile::remove(path);
    return sha;
}
} // namespace

// The merged bytes must equal the three VOB files joined in number order, by either copy path, and
// the byte count reported must equal TotalBytes.
TEST(ExtractMerge, TheMergeFileIsTheTitleFilesInTheirOrder) {
    const auto& fx = testenv::ExtractDvd();
    ASSERT_TRUE(fx.Ok());
    QString error;
    const auto source = disc::DvdSource::Open(fx.folder, error);
    ASSERT_TRUE(source) << error.toStdString();
    const AllMainDVDVideoFiles titleOne = SelectTitleSetVideoFiles(*source, 1);
    ASSERT_EQ(Names(titleOne), (QStringList{"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_3.VOB"}));

    const QString v = fx.VideoTs() + QLatin1Char('/');
    const QByteArray expected = Sha1Of({v + "VTS_01_1.VOB", v + "VTS_01_2.VOB", v + "VTS_01_3.VOB"});
    for (const bool plainCopy : {true, false}) { // copied by the kernel, or read as from a drive
        CountingListener listener;
        MergeResult result;
        const QByteArray merged = MergeToSha1(fx.folder, titleOne, listener, result, plainCopy);
        ASSERT_EQ(result.end, MergeResult::End::Done) << result.error.toStdString();
        EXPECT_EQ(merged, expected) << plainCopy;
        EXPECT_EQ(result.bytes, titleOne.TotalBytes());
        // The progress rises to 50 in steps of more than 0.01.
        ASSERT_FALSE(listener.shown.empty());
        // Rises of more than 0.01 follow the throttle's rule; the last value must still be exactly
        // 50, the top of the merge's half of the bar.
        for (size_t i = 1; i < listener.shown.size(); ++i)
            EXPECT_GT(listener.shown[i] - listener.shown[i - 1], 0.01);
        EXPECT_DOUBLE_EQ(listener.shown.back(), 50.0);
    }
}

// An ISO image is opened as a source directly: its label must match the fixture's, and the merge
// of its title set 1 must equal the folder's own VTS_01_1.VOB byte for byte.
TEST(ExtractMerge, AnImageIsReadWithoutMounting) {
    const auto& fx = testenv::LargeDvd();
    const QString iso = testenv::LargeDvdIso();
    ASSERT_FALSE(iso.isEmpty());
    QString error;
    const auto source = disc::DvdSource::Open(iso, error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->Label(), fx.label);
    const AllMainDVDVideoFiles list = SelectTitleSetVideoFiles(*source, 1);
    ASSERT_EQ(Names(list), QStringList{"VTS_01_1.VOB"});
    CountingListener listener;
    MergeResult result;
    EXPECT_EQ(MergeToSha1(iso, list, listener, result), Sha1Of({fx.VideoTs() + QStringLiteral("/VTS_01_1.VOB")}));
    EXPECT_EQ(result.end, MergeResult::End::Done);
}

TEST(ExtractJob, MergesTheTitleSetTheListShowsThenHandsTheMergeFileToTheConversion) {
    const auto& fx = testenv::ExtractDvd();
    ASSERT_TRUE(fx.Ok());
    TestJobHost host;
    Conversion seen;
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    // The plan gives the source folder, output folder, format 0 (named .avi, as
    // OutputNamedAfterTheLabel shows) and the space lookup. No title is asked for, so the title
    // taken must be the list's main title.
    ExtractJob job(host, {fx.folder, out, 0, Roomy}, FakeFactory(seen));
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Done) << outcome->message.toStdString();
    ASSERT_EQ(seen.calls, 1);
    // The list's main movie (the longest title) and nothing of the other one.
    QString error;
    const auto entry = DescribeDvdSource(fx.folder, error);
    ASSERT_TRUE(entry) << error.toStdString();
    EXPECT_EQ(entry->mainTitleSet, 1);
    EXPECT_EQ(job.TitleSet(), 1);
    EXPECT_EQ(job.Title(), entry->mainTitle);
    const QString v = fx.VideoTs() + QLatin1Char('/');
    EXPECT_EQ(seen.mergeSha1, Sha1Of({v + "VTS_01_1.VOB", v + "VTS_01_2.VOB", v + "VTS_01_3.VOB"}));
    EXPECT_EQ(seen.outputPath, out + QStringLiteral("/TROVIK_EXTRACT.avi"));
    EXPECT_FALSE(QFileInfo::exists(seen.mergeFile)) << "the merge file is deleted at the end";
    EXPECT_TRUE(seen.mergeFile.startsWith(QDir::tempPath()));

    // Statuses run from recognition through merging to cleanup. The fake conversion adds no
    // progress, so the bar must never fall and must stop at exactly 50.
    EXPECT_EQ(host.statuses.value(0), QStringLiteral("Recognize DVD video files..."));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Merge DVD video files into one file...")));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Merge DVD video files into one file... Completed: 50.00%")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Clear temporary files..."));
    for (size_t i = 1; i < host.progress.size(); ++i)
        EXPECT_GE(host.progress[i], host.progress[i - 1]);
    EXPECT_DOUBLE_EQ(host.progress.back(), 50.0);
}

// The merge holds exactly the cells of the title asked for (numbered as a player numbers the
// disc's titles), the longest title when none is asked for, from VOB files of any size.
TEST(ExtractJob, TakesTheTitleTheListShowsOrTheTitleAskedFor) {
    // Each case runs a whole job with plan.title set to asked (0 for none) and checks the title
    // and title set taken. The merge's probed length must be within 1.5 s of the listed length for
    // that title and, where seconds is positive, within 1 s of it.
    const auto& big = testenv::ExtractDvd();
    const auto& small = testenv::SmallDvd();
    const auto& three = testenv::ThreeTitlesDvd();
    ASSERT_TRUE(big.Ok() && small.Ok() && three.Ok());
    const struct {
        const DvdFixture* disc;
        int asked;
        int taken;
        int titleSet;
        double seconds;
    } cases[] = {
        {&big, 2, 2, 2, -1},
        {&small, 0, 3, 2, 4}, // two titles of 2 and 4 s in one VOB file: the 4 s one
        {&small, 2, 2, 2, 2}, // the 2 s one alone
        {&three, 0, 3, 2, 8},
        {&three, 2, 2, 1, 4}, // the second title of title set 1, none of the first
        {&three, 1, 1, 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc->label.toStdString() + " " + std::to_string(c.asked));
        TestJobHost host;
        Conversion seen;
        ExtractPlan plan{c.disc->folder, testenv::ScratchDir(QStringLiteral("out")), 0, Roomy};
        plan.title = c.asked;
        ExtractJob job(host, plan, FakeFactory(seen));
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, JobEnd::Done) << outcome->message.toStdString();
        EXPECT_EQ(job.Title(), c.taken);
        EXPECT_EQ(job.TitleSet(), c.titleSet);
        QString error;
        const auto entry = DescribeDvdSource(c.disc->folder, error);
        ASSERT_TRUE(entry) << error.toStdString();
        const auto listed = std::find_if(entry->titles.begin(), entry->titles.end(),
                                         [&](const TitleChoice& t) { return t.title == c.taken; });
        ASSERT_NE(listed, entry->titles.end());
        EXPECT_NEAR(seen.mergeSeconds, listed->seconds, 1.5);
        if (c.seconds > 0) {
            EXPECT_NEAR(seen.mergeSeconds, c.seconds, 1.0);
        }
    }
}

// Cells are inclusive block ranges over the VOBs laid end to end: blocks 0–9, 10–19 and 20–24. For
// example, {5, 14} covers 10 blocks, 5 from block 5 of the first file and 5 from the start of the
// second. Pieces follow the cells' order, adjacent ranges in one file join, a range past block 24
// is cut there, and no cells give no pieces.
TEST(ExtractSelection, PiecesOfTheFilesThatTheCellsCover) {
    const auto vob = [](const char* name, qint64 blocks) {
        disc::VideoTsFile f;
        f.name = QString::fromLatin1(name);
        f.size = blocks * disc::kDvdBlockSize;
        f.kind = disc::VideoTsKind::Vob;
        return f;
    };
    const std::vector<disc::VideoTsFile> vobs{vob("VTS_01_1.VOB", 10), vob("VTS_01_2.VOB", 10), vob("VTS_01_3.VOB", 5)};
    const qint64 b = disc::kDvdBlockSize;
    const struct {
        std::vector<disc::SectorRange> cells;
        std::vector<std::tuple<const char*, qint64, qint64>> pieces; // file, offset, length
    } cases[] = {
        {{{0, 24}}, {{"VTS_01_1.VOB", 0, 10 * b}, {"VTS_01_2.VOB", 0, 10 * b}, {"VTS_01_3.VOB", 0, 5 * b}}},
        {{{5, 14}}, {{"VTS_01_1.VOB", 5 * b, 5 * b}, {"VTS_01_2.VOB", 0, 5 * b}}},
        {{{12, 13}, {2, 3}}, {{"VTS_01_2.VOB", 2 * b, 2 * b}, {"VTS_01_1.VOB", 2 * b, 2 * b}}}, // playing order
        {{{0, 1}, {2, 3}}, {{"VTS_01_1.VOB", 0, 4 * b}}},                                    // joined
        {{{22, 40}}, {{"VTS_01_3.VOB", 2 * b, 3 * b}}},                                      // beyond the end
        {{}, {}},
    };
    for (const auto& c : cases) {
        const AllMainDVDVideoFiles list = PiecesOfCells(vobs, c.cells);
        const auto& pieces = list.Files();
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].file.name, QLatin1String(std::get<0>(c.pieces[i]))) << i;
            EXPECT_EQ(pieces[i].offset, std::get<1>(c.pieces[i])) << i;
            EXPECT_EQ(pieces[i].Bytes(), std::get<2>(c.pieces[i])) << i;
        }
    }
}

// A conversion that fails says so of the title, not of the merge file, whose name means
// nothing to the user; the merge file goes.
TEST(ExtractJob, AFailedConversionIsSaidOfTheTitle) {
    // Title 2 of the three-title disc, with a conversion that fails. The message must name the
    // title and the output path made from the label, and the merge file must still be deleted.
    const auto& three = testenv::ThreeTitlesDvd();
    ASSERT_TRUE(three.Ok());
    TestJobHost host;
    Conversion seen;
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    ExtractJob job(host, {three.folder, out, 0, Roomy, 2}, FakeFactory(seen, JobEnd::Failed));
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Failed);
    EXPECT_EQ(outcome->message, QStringLiteral("Title 2 of the DVD was read, but it could not be converted into ") +
                                    out + QStringLiteral("/TROVIK_THREE.avi: the encoder failed on it."));
    EXPECT_FALSE(QFileInfo::exists(seen.mergeFile));
}

TEST(ExtractJob, StopWhileMergingStartsNoConversionAndDeletesTheMergeFile) {
    const auto& fx = testenv::ExtractDvd();
    ASSERT_TRUE(fx.Ok());
    TestJobHost host;
    Conversion seen;
    ExtractJob job(host, {fx.folder, testenv::ScratchDir(QStringLiteral("out")), 0, Roomy}, FakeFactory(seen));
    QString mergePath;
    // Once progress passes 5 the merge is under way; MergePath is recorded while the file still
    // exists, then the job is cancelled. It must end Stopped, never call the factory, remove that
    // file, stay below 50 and return the status to Ready.
    host.onProgress = [&](double p) {
        if (p > 5 && mergePath.isEmpty()) {
            mergePath = job.MergePath();
            EXPECT_TRUE(QFileInfo::exists(mergePath));
            job.Cancel();
        }
    };
    const auto outcome = RunToEnd(job);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, JobEnd::Stopped);
    EXPECT_EQ(seen.calls, 0);
    ASSERT_FALSE(mergePath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mergePath));
    EXPECT_LT(host.progress.back(), 50.0);
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Ready"));
}

TEST(ExtractJob, RefusalsBeforeAnyWorkLeaveNothingBehind) {
    const auto& large = testenv::LargeDvd();
    const auto& small = testenv::SmallDvd();
    ASSERT_TRUE(large.Ok() && small.Ok());
    // An encrypted copy of the large disc: its video packs marked as scrambled.
    const QString encrypted = testenv::CopyDvdFolder(large);
    {
        // Every whole 2048-byte block whose bytes 14 to 17 match the fixed pattern gets bit 0x10
        // set in its byte at offset 20. The byte is written in place, so the file size and other
        // blocks stay unchanged; a partial last block is skipped.
        QFile vob(encrypted + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
        ASSERT_TRUE(vob.open(QIODevice::ReadWrite));
        QByteArray block(2048, 0);
        for (qint64 at = 0; at + 2048 <= vob.size(); at += 2048) {
            vob.seek(at);
            vob.read(block.data(), 2048);
            auto* s = reinterpret_cast<unsigned char*>(block.data());
            if (s[14] == 0 && s[15] == 0 && s[16] == 1 && s[17] == 0xE0) {
                vob.seek(at + 20);
                const char flags = char(s[20] | 0x10);
                vob.write(&flags, 1);
            }
        }
    }
    // A copy of the small disc whose title VOB files are empty: no video at all.
    const QString noVideo = testenv::CopyDvdFolder(small);
    // Both title VOBs are cut to 0 bytes; the other files of the copy are left as they were.
    for (const char* name : {"VTS_01_1.VOB", "VTS_02_1.VOB"})
        ASSERT_TRUE(QFile(noVideo + QStringLiteral("/VIDEO_TS/") + QLatin1String(name)).resize(0));
    // An output folder that cannot be made: its parent is a file.
    const QString aFile = testenv::ScratchDir(QStringLiteral("file")) + QStringLiteral("/plain");
    ASSERT_TRUE(QFile(aFile).open(QIODevice::WriteOnly));
    // One byte short of 12 GiB on a named volume, which the large disc's plan must refuse with the
    // free 12 GB message.
    const auto tight = [](const QString&) { return VolumeSpace{QStringLiteral("/media/small"), 12 * kGiB - 1}; };
    const struct {
        const char* what;
        QString source;
        std::function<VolumeSpace(const QString&)> space;
        QString message;
        int title = 0;
        QString outputFolder = {}; // empty: a new folder in a scratch folder
    } cases[] = {
        {"too little room", large.folder, tight,
         "Not enough space! Please free 12 GB on your /media/small drive and then restart the conversion."},
        {"encrypted", encrypted, Roomy, disc::EncryptedDiscMessage()},
        {"no video", noVideo, Roomy, NoVideoMessage()},
        {"no such title", small.folder, Roomy, "This DVD has no title 7 to extract; its titles are 1, 2, 3.", 7},
        {"output folder not writable", small.folder, Roomy, "The output folder " + aFile + "/out cannot be created.", 0,
         aFile + "/out"},
        {"not a DVD", testenv::ScratchDir(QStringLiteral("empty")), Roomy, "DVD is corrupted or not inserted."},
    };
    // Every refusal must start no conversion, create no output folder, add or remove no temp merge
    // file and end with the status Ready. Only the start of the message is compared, so a refusal
    // may add detail after it.
    for (const auto& c : cases) {
        const QStringList before = TempMergeFiles();
        // An empty outputFolder means a folder not yet made under scratch, so a refusal that still
        // created it would be caught.
        const QString out =
            c.outputFolder.isEmpty() ? testenv::ScratchDir(QStringLiteral("out")) + QStringLiteral("/new") : c.outputFolder;
        TestJobHost host;
        Conversion seen;
        ExtractJob job(host, {c.source, out, 0, c.space, c.title}, FakeFactory(seen));
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->end, JobEnd::Refused) << c.what;
        EXPECT_TRUE(outcome->message.startsWith(c.message)) << c.what << ": " << outcome->message.toStdString();
        EXPECT_EQ(seen.calls, 0) << c.what;
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        EXPECT_EQ(TempMergeFiles(), before) << c.what;
        EXPECT_EQ(host.statuses.last(), QStringLiteral("Ready")) << c.what;
    }
}

TEST(ExtractPlanning, SpaceMessageNamesTheVolume) {
    // 12 GiB free is the least accepted: one byte less gives the free 12 GB text, exactly 12 GiB
    // gives an empty message, and an unknown volume (no root, -1 bytes) is not refused.
    EXPECT_EQ(ExtractSpaceMessage({QStringLiteral("/home"), 12 * kGiB - 1}),
              QStringLiteral("Not enough space! Please free 12 GB on your /home drive and then restart the conversion."));
    EXPECT_TRUE(ExtractSpaceMessage({QStringLiteral("/home"), 12 * kGiB}).isEmpty());
    EXPECT_TRUE(ExtractSpaceMessage({QString(), -1}).isEmpty()); // unknown: not refused

    // A folder not made yet is measured on the volume that would hold it.
    const QString scratch = testenv::ScratchDir(QStringLiteral("vol"));
    const VolumeSpace existing = VolumeSpaceOf(scratch);
    // No level below scratch exists here, so the lookup must climb back to scratch to find the
    // root, and the free size must not be negative.
    const VolumeSpace missing = VolumeSpaceOf(scratch + QStringLiteral("/a/b/c"));
    EXPECT_FALSE(existing.root.isEmpty());
    EXPECT_EQ(missing.root, existing.root);
    EXPECT_GE(missing.available, 0);
}

TEST(ExtractPlanning, OutputNamedAfterTheLabel) {
    // MY_MOVIE.avi as a file and TAKEN as a folder occupy names before the cases run. Format 0
    // gives .avi, 1 .mpg, 2 .wmv and 3 .rm. A name in use gains (1), slashes and backslashes
    // become underscores, a leading dot is dropped, and .. or only spaces fall back to DVD.
    const QString folder = testenv::ScratchDir(QStringLiteral("names"));
    QFile(folder + QStringLiteral("/MY_MOVIE.avi")).open(QIODevice::WriteOnly);
    QDir().mkpath(folder + QStringLiteral("/TAKEN"));
    const struct {
        const char* label;
        int format;
        const char* name;
    } cases[] = {
        {"MY_MOVIE", 0, "MY_MOVIE(1).avi"}, // the file is taken
        {"MY_MOVIE", 2, "MY_MOVIE.wmv"},    // another format's name is free
        {"TAKEN", 1, "TAKEN(1).mpg"},       // an entry named like the label, without extension
        {"A/B\\C", 3, "A_B_C.rm"},          // a label never leaves the folder
        {"..", 0, "DVD.avi"},
        {".hidden", 0, "hidden.avi"},       // named as Clone names its image: never hidden
        {"  ", 0, "DVD.avi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractOutputPath(folder, QString::fromLatin1(c.label), c.format),
                  folder + QLatin1Char('/') + QString::fromLatin1(c.name))
            << c.label;
}

TEST(ExtractPlanning, SourceIsTheSelectedEntryElseTheFirstDvdDrive) {
    // Drive sr0 holds no DVD video and sr1 does. With an entry selected the lookup is never asked:
    // a DVD-video entry gives its drive, and any other gives the corrupted message. With none
    // selected (-1) each call asks the lookup once, three times in all. Found maps to its path,
    // NoDvdVideo to the corrupted message, and NoDrive to the no-drive message with a log text and
    // no source.
    DriveList list;
    DriveEntry dvd;
    dvd.drive = QStringLiteral("/dev/sr1");
    dvd.dvdVideo = true;
    DriveEntry empty;
    empty.drive = QStringLiteral("/dev/sr0");
    list.entries = {empty, dvd};

    int asked = 0;
    DvdDriveLookup answer;
    const auto lookup = [&] {
        ++asked;
        return answer;
    };
    list.selected = 1;
    EXPECT_EQ(ChooseExtractSource(list, lookup).source, QStringLiteral("/dev/sr1"));
    list.selected = 0;
    EXPECT_EQ(ChooseExtractSource(list, lookup).message, QStringLiteral("DVD is corrupted or not inserted."));
    EXPECT_EQ(asked, 0);

    list.selected = -1;
    answer = {DvdDriveLookup::Found, QStringLiteral("/dev/sr3")};
    EXPECT_EQ(ChooseExtractSource(list, lookup).source, QStringLiteral("/dev/sr3"));
    answer = {DvdDriveLookup::NoDvdVideo, QString()};
    EXPECT_EQ(ChooseExtractSource(list, lookup).message, QStringLiteral("DVD is corrupted or not inserted."));
    answer = {DvdDriveLookup::NoDrive, QString()};
    const ExtractSourceChoice none = ChooseExtractSource(list, lookup);
    EXPECT_EQ(none.message, QStringLiteral("There is no DVD drive on your computer."));
    EXPECT_EQ(none.logText, QStringLiteral("No DVD Drive"));
    EXPECT_TRUE(none.source.isEmpty());
    EXPECT_EQ(asked, 3);
}

// A VIDEO_TS folder whose title video is shorter than its cells say (a copy cut short, a part
// missing) is damaged: dvd-info warns, Clone's copy and Extract refuse it before writing.
TEST(DamagedSource, AVobCutShortIsSaidAndRefused) {
    const auto& small = testenv::SmallDvd();
    const auto& three = testenv::ThreeTitlesDvd();
    ASSERT_TRUE(small.Ok() && three.Ok());
    // Copies a fixture folder and cuts one VOB to a fraction of its size, rounded down to whole
    // blocks; keeping 0.99 drops at least one block from a non-empty file.
    const auto cut = [](const DvdFixture& fx, const char* vob, double keep) {
        const QString folder = testenv::CopyDvdFolder(fx);
        QFile f(folder + QStringLiteral("/VIDEO_TS/") + QLatin1String(vob));
        const qint64 blocks = qint64(double(f.size()) * keep) / disc::kDvdBlockSize;
        EXPECT_TRUE(f.resize(blocks * disc::kDvdBlockSize));
        return folder;
    };
    const struct {
        const char* what;
        QString folder;
        const char* missing; // in the warning; empty: a whole disc
    } cases[] = {
        {"whole", testenv::CopyDvdFolder(three), ""},
        {"half of title set 2's video", cut(three, "VTS_02_1.VOB", 0.5), "Title set 2 is cut short"},
        {"the last block of title set 1", cut(small, "VTS_01_1.VOB", 0.99), "Title set 1 is cut short"},
    };
    // A case is damaged when its missing text is non-empty. The report, the copy and the Extract
    // job must agree. The whole disc gives no warning, a copy and a finished job. A cut disc must
    // have its title set named in the warning, the copy's error and the refusal, with nothing
    // copied and no conversion started.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool damaged = *c.missing != '\0';
        QString error;
        const auto report = DvdInfoReport(c.folder, error);
        ASSERT_TRUE(report) << error.toStdString();
        if (damaged) {
            EXPECT_TRUE(report->contains(QLatin1String("Warning")) && report->contains(QLatin1String(c.missing)))
                << report->toStdString();
        } else {
            EXPECT_FALSE(report->contains(QLatin1String("Warning"))) << report->toStdString();
        }

        const QString copy = testenv::ScratchDir(QStringLiteral("copy"));
        DVDtoHD toHd;
        // Free space is fixed at 100 GiB, so only the damage can make the copy fail.
        toHd.SetFreeSpaceProbe([](const QString&) { return 100 * kGiB; });
        QString label;
        const int copied = toHd.Run(c.folder, copy, label);
        EXPECT_EQ(copied, damaged ? kDvdToHdReadFailed : kDvdToHdCopied);
        EXPECT_TRUE(toHd.ErrorText().contains(QLatin1String(damaged ? c.missing : ""))) << toHd.ErrorText().toStdString();
        if (damaged)
            EXPECT_TRUE(QDir(copy).isEmpty()) << "nothing is copied";

        TestJobHost host;
        Conversion seen;
        ExtractJob job(host, {c.folder, testenv::ScratchDir(QStringLiteral("out")), 0, Roomy}, FakeFactory(seen));
        const auto outcome = RunToEnd(job);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, damaged ? JobEnd::Refused : JobEnd::Done) << outcome->message.toStdString();
        if (damaged) {
            EXPECT_TRUE(outcome->message.contains(QLatin1String(c.missing))) << outcome->message.toStdString();
            EXPECT_EQ(seen.calls, 0);
        }
    }
}
