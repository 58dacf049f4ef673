// The Extract command of the window model: a DVD's main movie into one video file.
#include "ModelTestSupport.h"
#include "support/DvdFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Bytes in a gibibyte. Roomy reports 100 of them, and the cramped case in RefusedBeforeAnyWork
// reports 11.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// Volume-space function that reports 100 GiB free on "/" whatever path it is asked about, so no
// extraction that uses it is refused for lack of room.
VolumeSpace Roomy(const QString&) { return {QStringLiteral("/"), 100 * kGiB}; }

// Merge files anywhere under the temporary folder: the run keeps its copy in a private work
// folder there.
QStringList TempMergeFiles() {
    QStringList found;
    // The pattern matches names of exactly eight characters between double underscores. Hidden
    // files are included, and the search descends into every subfolder of the temporary path, so a
    // merge file inside a private work folder is still found.
    QDirIterator it(QDir::tempPath(), {QStringLiteral("__????????__")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Asks ffprobe for the container name of path as a bare CSV value, waiting up to 60 s. If ffprobe
// fails or times out, whatever little it printed comes back trimmed, and that makes the comparison
// fail.
QString FormatName(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=format_name"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Makes the Extract command use source as its chosen folder. The second and third fields stay
// empty here; they are the ones the "no drive" case of RefusedBeforeAnyWork fills with a message
// and a title.
void UseSource(TestModel& m, const QString& source) {
    m.dlg.SetExtractSourceProvider([source] { return dvdtools::ExtractSourceChoice{source, {}, {}}; });
}

} // namespace

TEST(ExtractCommand, DvdSelectedGivesAnAviNamedAfterTheLabelAndDvdIsSelectedAgain) {
    const auto& large = testenv::LargeDvd();
    ASSERT_TRUE(large.Ok());
    // A disc labelled MY_MOVIE: a folder of that name holding the large disc's VIDEO_TS.
    const QString disc = testenv::ScratchDir(QStringLiteral("disc")) + QStringLiteral("/MY_MOVIE");
    ASSERT_TRUE(QDir().mkpath(disc));
    ASSERT_TRUE(QFile::link(large.VideoTs(), disc + QStringLiteral("/VIDEO_TS")));
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    // A file already holding the label's name: the run must pick MY_MOVIE(1).avi instead and leave
    // these 11 bytes alone, as checked after the run.
    QFile taken(out + QStringLiteral("/MY_MOVIE.avi"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("not a movie");
    taken.close();

    TestModel m(out);
    // DVD is the user's format here, so the test can show that Extract still makes an AVI without
    // ever switching the format control (formatsDuringRun stays empty).
    m.dlg.SetOutputFormat(kFormatDVD);
    m.dlg.SetExtractVolumeSpace(Roomy);
    UseSource(m, disc);
    std::vector<int> bar;
    QStringList statuses;
    // Every bar position and status line of the run is recorded for the ordering checks after it.
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::progressChanged, [&](int p) { bar.push_back(p); });
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& s) { statuses << s; });
    std::vector<int> formatsDuringRun;
    QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::outputFormatChanged,
                     [&](int f) { formatsDuringRun.push_back(f); });

    // The event loop is driven until the job ends, allowing up to 10 minutes for the large disc.
    // Background work then gets up to 30 s before the cleanup checks.
    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonExtract(); }, 600000));
    ASSERT_TRUE(WaitForBackgroundTasks(30000));

    const QString made = out + QStringLiteral("/MY_MOVIE(1).avi");
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Done);
    EXPECT_EQ(m.prompt.successes, QStringList{made});
    EXPECT_EQ(FormatName(made), QStringLiteral("avi"));
    // 11 is the length of "not a movie" written before the run.
    EXPECT_EQ(QFile(out + QStringLiteral("/MY_MOVIE.avi")).size(), 11) << "the user's file is untouched";
    EXPECT_TRUE(formatsDuringRun.empty()) << "the AVI of Extract is its plan's, not the user's choice";
    EXPECT_EQ(m.dlg.OutputFormatIndex(), kFormatDVD);
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_FALSE(m.dlg.IsBusy());
    EXPECT_FALSE(m.dlg.IsExtracting());
    // After a successful run, no merge file may remain anywhere under the temporary folder.
    EXPECT_TRUE(TempMergeFiles().isEmpty());
    EXPECT_EQ(m.dlg.StatusLine(), QStringLiteral("Ready"));

    // One bar: the merge up to 50, the conversion from 50 to 100.
    ASSERT_FALSE(bar.empty());
    // The bar must never move backwards, including at the handover from merge to conversion.
    for (size_t i = 1; i < bar.size(); ++i)
        EXPECT_GE(bar[i], bar[i - 1]) << "at " << i;
    EXPECT_EQ(bar.back(), 100);
    // A value strictly inside each half proves that both phases reported progress of their own;
    // the value 50 alone would only show the handover.
    EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int p) { return p > 0 && p < 50; }));
    EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int p) { return p > 50 && p < 100; }));
    // The merge ends at 50.00%, its share of the combined bar. The conversion's statuses then
    // begin with "Completed: 5", which covers 50 to 59.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Merge DVD video files into one file... Completed: 50.00%")));
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const QString& s) { return s.startsWith(QStringLiteral("Converting to AVI... Completed: 5")); }));
}

TEST(ExtractCommand, StopCleansUpWhileMergingAndWhileConverting) {
    const auto& big = testenv::ExtractDvd();
    const auto& large = testenv::LargeDvd();
    ASSERT_TRUE(big.Ok() && large.Ok());
    // Stopping at 5 lands inside the merge, and stopping at 51 lands just past the 50 handover, so
    // converting tells which phase was interrupted.
    const struct {
        const char* what;
        QString source;
        int stopAt; // the bar position at which Stop is pressed
        bool converting;
    } cases[] = {{"while merging", big.folder, 5, false}, {"while converting", large.folder, 51, true}};
    for (const auto& c : cases) {
        const QString out = testenv::ScratchDir(QStringLiteral("out"));
        TestModel m(out);
        m.dlg.SetOutputFormat(kFormatAVI);
        m.dlg.SetExtractVolumeSpace(Roomy);
        UseSource(m, c.source);
        QStringList statuses;
        QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& s) { statuses << s; });
        bool stopped = false;
        QStringList mergeFiles;
        QObject::connect(&m.dlg, &CTrovikVideoConverter1Dlg::progressChanged, [&](int p) {
            // stopped keeps later progress signals from pressing Stop a second time. The merge
            // files are listed before the stop, so the test can show the file existed and was
            // removed afterwards.
            if (p >= c.stopAt && !stopped) {
                stopped = true;
                mergeFiles = TempMergeFiles();
                m.dlg.OnButtonStop();
            }
        });

        ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonExtract(); }, 300000)) << c.what;
        ASSERT_TRUE(WaitForBackgroundTasks(30000)) << c.what;
        ASSERT_TRUE(stopped) << c.what;
        EXPECT_EQ(mergeFiles.size(), 1) << c.what << ": the merge file existed until the stop";
        EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Stopped) << c.what;
        EXPECT_TRUE(TempMergeFiles().isEmpty()) << c.what;
        // Nothing may be left in the output folder: any file there would be a partial result.
        EXPECT_TRUE(QDir(out).isEmpty()) << c.what << ": no unfinished output";
        // A "Converting" status must appear only in the case stopped at 51; the stop at 5 must
        // come before conversion begins.
        const bool converted = std::any_of(statuses.begin(), statuses.end(),
                                           [](const QString& s) { return s.startsWith(QStringLiteral("Converting")); });
        EXPECT_EQ(converted, c.converting) << c.what;
        EXPECT_TRUE(m.dlg.ControlsEnabled()) << c.what;
        EXPECT_FALSE(m.dlg.IsBusy()) << c.what;
        EXPECT_FALSE(m.dlg.IsConversionInProgress()) << c.what;
        // A stopped run puts the bar back to 0, whereas the finished run in the test above leaves
        // it at 100.
        EXPECT_EQ(m.dlg.ProgressBar(), 0) << c.what;
        EXPECT_EQ(m.dlg.StatusLine(), QStringLiteral("Ready")) << c.what;
        // A stop is silent: no message box and no success prompt.
        EXPECT_TRUE(m.prompt.messages.empty()) << c.what;
        EXPECT_TRUE(m.prompt.successes.isEmpty()) << c.what;
    }
}

TEST(ExtractCommand, RefusedBeforeAnyWork) {
    const auto& large = testenv::LargeDvd();
    ASSERT_TRUE(large.Ok());
    // Each case must be refused before any work: 11 GiB free is too little for the large disc, and
    // a source choice with no folder but a message is refused with that message.
    const struct {
        const char* what;
        dvdtools::ExtractSourceChoice source;
        std::function<VolumeSpace(const QString&)> space;
        QString message;
    } cases[] = {
        {"too little room", {large.folder, {}, {}},
         [](const QString&) { return VolumeSpace{QStringLiteral("/media/small"), 11 * kGiB}; },
         "Not enough space! Please free 12 GB on your /media/small drive and then restart the conversion."},
        {"no drive", {{}, QStringLiteral("There is no DVD drive on your computer."), QStringLiteral("No DVD Drive")},
         Roomy, "There is no DVD drive on your computer."},
    };
    for (const auto& c : cases) {
        // A subfolder that is removed right after the model is built, so the existence check below
        // shows that a refused run does not create the output folder.
        const QString out = testenv::ScratchDir(QStringLiteral("out")) + QStringLiteral("/new");
        TestModel m(out);
        QDir(out).removeRecursively();
        m.dlg.SetExtractVolumeSpace(c.space);
        // Captures c by reference; c lives in the cases array for the whole loop, longer than this
        // model.
        m.dlg.SetExtractSourceProvider([&c] { return c.source; });
        ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonExtract(); })) << c.what;
        // Exactly one message is shown: the refusal's own text.
        ASSERT_EQ(m.prompt.messages.size(), 1u) << c.what;
        EXPECT_EQ(m.prompt.messages[0].text, c.message) << c.what;
        EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Refused) << c.what;
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        EXPECT_TRUE(TempMergeFiles().isEmpty()) << c.what;
        EXPECT_TRUE(m.dlg.ControlsEnabled()) << c.what;
        EXPECT_FALSE(m.dlg.IsBusy()) << c.what;
        EXPECT_EQ(m.dlg.StatusLine(), QStringLiteral("Ready")) << c.what;
    }
}

// The Extract tab's choice of title: the selected source's title sets, the main movie first
// and preselected; the one picked is what comes out.
TEST(ExtractCommand, TheTitleChosenForTheSelectedSourceIsExtracted) {
    const auto& small = testenv::SmallDvd();
    ASSERT_TRUE(small.Ok());
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    m.dlg.SetOutputFormat(kFormatAVI);
    m.dlg.SetExtractVolumeSpace(Roomy);
    // Before any source is added there are no title entries and no selection (-1).
    EXPECT_TRUE(m.dlg.ExtractTitleTexts().isEmpty());
    EXPECT_EQ(m.dlg.ExtractTitleIndex(), -1);
    QString error;
    ASSERT_TRUE(m.dlg.AddDvdSource(small.folder, error)) << error.toStdString();
    // One entry per title set, giving its number, an en dash and its length as h:mm:ss; the first
    // entry is selected.
    EXPECT_EQ(m.dlg.ExtractTitleTexts(), (QStringList{QString::fromUtf8("Title 1 \u2013 0:00:03"),
                                                      QString::fromUtf8("Title 2 \u2013 0:00:04")}));
    EXPECT_EQ(m.dlg.ExtractTitleIndex(), 0);
    // The second entry is the 4-second title set, so an output near 4 s rather than 3 s proves the
    // chosen title was extracted.
    m.dlg.SelectExtractTitle(1);
    EXPECT_EQ(m.dlg.ExtractTitleIndex(), 1);

    ASSERT_TRUE(RunJob(m.dlg, [&] { m.dlg.OnButtonExtract(); }, 300000));
    ASSERT_TRUE(WaitForBackgroundTasks(30000));
    EXPECT_EQ(m.dlg.LastJobEnd(), JobEnd::Done);
    // No source provider is set in this test, so the DVD added above is the source and the output
    // takes its label as its name.
    const QString made = out + QStringLiteral("/") + small.label + QStringLiteral(".avi");
    EXPECT_EQ(m.prompt.successes, QStringList{made});
    // The tolerance of 1.5 s still separates the 3-second title from the 4-second one only on the
    // side that matters: 3 is outside 4 ± 1.5 only if probing is accurate, so the probe must
    // report close to 4.
    EXPECT_NEAR(testenv::ProbeSeconds(made), 4.0, 1.5) << "title set 2's longest title";
}
