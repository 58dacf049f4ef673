// A disc project saved and opened again: the same titles, choices and plan; sources kept
// relative to a project folder that moves; bad files refused with nothing lost.
#include "formats/AppSettings.h"
#include "formats/OutputFormats.h"
#include "support/TestEnv.h"
#include "workflow/DiscPlanning.h"
#include "workflow/ProjectFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Makes the parent folders first, because QFile::copy does not create them. The check is EXPECT
// rather than ASSERT because gtest's ASSERT cannot be used in a function that returns a value. It
// returns the target path, so a title's source can be set from it in one step.
QString CopyClip(const QString& to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    EXPECT_TRUE(QFile::copy(testenv::ClipMp4(), to)) << to.toStdString();
    return to;
}

// Gives an empty array when the file cannot be opened, so a comparison against expected bytes
// fails instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening WriteOnly replaces any earlier contents. A failed ASSERT here returns only from this
// helper, not from the calling test.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Three titles below the project's folder, each with its own choices, on an NTSC 16:9 DVD.
DiscProject ThreeTitles(const QString& folder) {
    // Each setting differs from a default, so the equality check after the round trip covers it.
    // With pal false the plan's command reads -target ntsc-dvd, and this aspect gives -aspect
    // 16:9, as the first test checks.
    DiscProject p;
    p.disc.format = kFormatDVD;
    p.disc.pal = false;
    p.disc.aspect = 2;
    p.disc.quality = 4;
    p.disc.size = DiscSize::Dvd9;
    p.disc.encoding = EncodingMode::Best;
    p.menu.heading = QStringLiteral("Summer");
    // The background is never created on disk. Its path is still expected to follow the folder
    // when it moves, so menu paths are made relative like the sources.
    p.menu.background = folder + QStringLiteral("/art/back.png");
    p.menu.playAll = false;
    p.menu.afterTitle = AfterTitle::NextTitle;
    for (int i = 0; i < 3; ++i) {
        ProjectTitle t;
        // The blank in "part 0.mp4" reaches the saved file unchanged as "clips/part 0.mp4".
        t.source = CopyClip(folder + QStringLiteral("/clips/part %1.mp4").arg(i));
        t.durationMs = 3000;
        t.label = QStringLiteral("Part %1").arg(i + 1);
        p.titles << t;
    }
    p.titles[0].chapterPointsMs = {0, 1000, 2000};
    p.titles[1].chapterMinutes = 0;
    p.titles[1].autoSubtitles = false;
    // One subtitle is an outside file (stream -1, not created on disk) and one is source stream 2
    // with no file. Both must come back unchanged.
    p.titles[1].subtitles = {{folder + QStringLiteral("/clips/part 1.de.srt"), -1, QStringLiteral("de"), true, false},
                             {QString(), 2, QStringLiteral("en"), false, true}};
    p.titles[2].audio = {{1, QStringLiteral("fr"), true}, {2, QString(), false}};
    p.titles[2].sceneMenu = true;
    return p;
}

// A fresh OutputFormats is made on each call, so the plans before and after the round trip start
// from the same format defaults. context.formats points at it only for the length of the PlanDisc
// call.
DiscPlan Plan(const DiscProject& project) {
    OutputFormats formats;
    PlanningContext context;
    context.formats = &formats;
    context.encoder = QStringLiteral("ffmpeg");
    return PlanDisc(project, context);
}

} // namespace

TEST(ProjectFile, SavedOpenedAndMovedGivesTheSamePlan) {
    const QString root = testenv::ScratchDir(QStringLiteral("project"));
    const QString folder = root + QStringLiteral("/Summer");
    const DiscProject project = ThreeTitles(folder);
    const QString file = folder + QStringLiteral("/summer.tdvd");
    QString error;
    ASSERT_TRUE(SaveProject(project, file, &error)) << error.toStdString();
    const QByteArray json = ReadAll(file);
    EXPECT_TRUE(json.contains("\"version\": 1")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"source\": \"clips/part 0.mp4\"")) << "sources below the project are relative";
    // The scratch root appears nowhere in the JSON, so every path below the project folder was
    // stored relative to it.
    EXPECT_FALSE(json.contains(root.toUtf8()));

    const ProjectOpenResult opened = OpenProject(file);
    ASSERT_TRUE(opened.project) << opened.error.toStdString();
    EXPECT_TRUE(opened.problems.isEmpty());
    EXPECT_EQ(*opened.project, project);
    const DiscPlan before = Plan(project);
    const DiscPlan after = Plan(*opened.project);
    ASSERT_FALSE(before.Refused()) << before.refusal.toStdString();
    ASSERT_EQ(before.titles.size(), 3);
    // The whole command lines are compared, not just the layout, so every choice that reaches the
    // encoder survived the save.
    EXPECT_EQ(after.CommandLines(), before.CommandLines());
    EXPECT_TRUE(before.CommandLines().first().contains(QStringLiteral("-target ntsc-dvd")));
    EXPECT_TRUE(before.CommandLines().first().contains(QStringLiteral("-aspect 16:9")));
    ASSERT_EQ(after.layout.titles.size(), 3);
    EXPECT_EQ(after.layout.titles[0].chapterPointsMs, (QList<qint64>{0, 1000, 2000}));
    EXPECT_EQ(after.layout.titles[1].chapterMinutes, 0);
    EXPECT_EQ(after.layout.titles[2].label, QStringLiteral("Part 3"));

    // The folder moved with its videos: the project opens with them where they are now.
    const QString moved = root + QStringLiteral("/Elsewhere");
    // The whole folder, project file and clips together, is renamed. Relative paths must now
    // resolve against the file's new place; the old absolute paths no longer exist.
    ASSERT_TRUE(QDir().rename(folder, moved));
    const ProjectOpenResult reopened = OpenProject(moved + QStringLiteral("/summer.tdvd"));
    ASSERT_TRUE(reopened.project) << reopened.error.toStdString();
    EXPECT_TRUE(reopened.problems.isEmpty()) << reopened.ProblemText().toStdString();
    ASSERT_EQ(reopened.project->titles.size(), 3);
    EXPECT_EQ(reopened.project->titles[2].source, moved + QStringLiteral("/clips/part 2.mp4"));
    EXPECT_EQ(reopened.project->menu.background, moved + QStringLiteral("/art/back.png"));
    EXPECT_EQ(Plan(*reopened.project).titles.size(), 3);
}

TEST(ProjectFile, BadInputIsSaidAndNothingIsLost) {
    const QString folder = testenv::ScratchDir(QStringLiteral("bad-project"));
    DiscProject project;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        ProjectTitle t;
        t.source = CopyClip(folder + QLatin1Char('/') + QLatin1String(name));
        project.titles << t;
    }
    const QString good = folder + QStringLiteral("/good.tdvd");
    // Saved without an error pointer. These bytes are the known-good file that each case below
    // starts from.
    ASSERT_TRUE(SaveProject(project, good));
    const QByteArray goodBytes = ReadAll(good);

    // Opening: a title's source gone or replaced by a folder leaves that title out, named.
    const struct {
        const char* what;
        std::function<void()> spoil;
        QString reason; // empty: refused as a whole
        QString error;
    } opens[] = {
        {"missing source", [&] { QFile::remove(folder + QStringLiteral("/b.mp4")); }, QStringLiteral("not found"), {}},
        {"source is a folder",
         [&] {
             // The clip is removed first, because mkpath would not replace an existing file with a
             // folder of the same name.
             QFile::remove(folder + QStringLiteral("/b.mp4"));
             QDir().mkpath(folder + QStringLiteral("/b.mp4"));
         },
         QStringLiteral("is a folder"), {}},
        {"not a project", [&] { WriteAll(good, "{\"hello\": 1}"); }, {}, QStringLiteral("not a disc project")},
        {"not JSON", [&] { WriteAll(good, "\x89PNG\r\n"); }, {}, QStringLiteral("damaged or not a project")},
        {"cut short", [&] { WriteAll(good, goodBytes.left(goodBytes.size() / 2)); }, {}, QStringLiteral("damaged")},
        {"newer version",
         [&] { WriteAll(good, QByteArray(goodBytes).replace("\"version\": 1", "\"version\": 7")); },
         {},
         QStringLiteral("newer version")},
        {"a folder", [&] { QFile::remove(good); QDir().mkpath(good); }, {}, QStringLiteral("is a folder")},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.what);
        // Undoes whatever the previous case spoiled. The two removeRecursively calls clear a
        // folder left in place of a file, the remove clears a file, and then the clip and the good
        // bytes are restored.
        QDir(good).removeRecursively();
        QDir(folder + QStringLiteral("/b.mp4")).removeRecursively();
        QFile::remove(folder + QStringLiteral("/b.mp4"));
        CopyClip(folder + QStringLiteral("/b.mp4"));
        WriteAll(good, goodBytes);
        c.spoil();
        // Captured after spoiling and before opening, so the check below shows OpenProject does
        // not rewrite a file it read. It stays empty when good.tdvd is a folder.
        const QByteArray onDisk = QFileInfo(good).isFile() ? ReadAll(good) : QByteArray();
        const ProjectOpenResult r = OpenProject(good);
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(r.project);
            EXPECT_TRUE(r.error.contains(c.error)) << r.error.toStdString();
        } else {
            ASSERT_TRUE(r.project) << r.error.toStdString();
            // Dropping b, the second of a, b, c, moves c to position 1. The problem's index 1
            // still names b's own place in the saved list.
            ASSERT_EQ(r.project->titles.size(), 2);
            EXPECT_TRUE(r.project->titles[1].source.endsWith(QStringLiteral("/c.mp4")));
            ASSERT_EQ(r.problems.size(), 1);
            EXPECT_EQ(r.problems[0].index, 1);
            EXPECT_TRUE(r.problems[0].reason.contains(c.reason)) << r.problems[0].reason.toStdString();
            EXPECT_TRUE(r.ProblemText().contains(QStringLiteral("/b.mp4")));
        }
        if (QFileInfo(good).isFile()) {
            EXPECT_EQ(ReadAll(good), onDisk) << "opening changes nothing";
        }
    }

    // Saving where it cannot be written: the old file stays whole, no temporary file stays.
    QDir(good).removeRecursively();
    WriteAll(good, goodBytes);
    DiscProject changed = project;
    changed.menu.heading = QStringLiteral("changed");
    QString error;
    // A folder path is refused with its own message before anything is written.
    EXPECT_FALSE(SaveProject(changed, folder, &error)) << "a folder is no project file";
    EXPECT_TRUE(error.contains(QStringLiteral("is a folder"))) << error.toStdString();
    // A folder nobody may add to (immutable for root, read-only otherwise).
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    if (!immutable)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = SaveProject(changed, good, &error);
    // Hidden files are listed too, so a leftover dot-named temporary file would show. The folder
    // is listed before its rights are given back, and the rights are restored before any check.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be saved"))) << error.toStdString();
    EXPECT_EQ(ReadAll(good), goodBytes);
    // entryList sorts by name by default, so the four original files must be all that is there.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4"),
                                    QStringLiteral("good.tdvd")}));
}
