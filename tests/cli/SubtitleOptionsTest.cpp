/*
 * Checks how ParseCliArguments ties each --subtitles FILE[:LANG] option to a video file, and how
 * ApplySubtitleOptions copies those choices onto the titles of a DiscProject. A table of argument
 * lists is parsed one at a time. Accepted lists must give exactly one subtitle entry with the
 * expected file index, path and language. Refused lists must give no result and an error
 * containing a given phrase. The last part parses one command line, applies it to a two-title
 * project and checks which title receives the subtitle.
 */
#include "cli/CliArguments.h"
#include "cli/SubtitleOptions.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// --subtitles FILE[:LANG] belongs to the file before it; --no-subtitles to the whole run.
TEST(CliArguments, SubtitlesBelongToTheFileBeforeThem) {
    // Both files really exist because the parser refuses a path that is not a file. "b:fr.srt"
    // contains a colon, so its case shows that a whole existing path wins over splitting a
    // language off it.
    const QDir dir(testenv::ScratchDir("cli-subtitles"));
    for (const char* name : {"a.srt", "b:fr.srt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString a = dir.filePath("a.srt"), odd = dir.filePath("b:fr.srt");
    // file is the zero-based position of the video among the file arguments: x.mp4 is 0 and y.mp4
    // is 1.
    struct Case {
        QStringList args;
        int file;      // -1: refused
        QString path;
        QString language;
        const char* error;
    };
    // In the second case the option comes after y.mp4, so it belongs to file 1, and ":de" after
    // the path becomes the language.
    const Case cases[] = {
        {{"convert", "x.mp4", "--subtitles", a, "y.mp4"}, 0, a, "", ""},
        {{"convert", "x.mp4", "y.mp4", "--subtitles=" + a + ":de"}, 1, a, "de", ""},
        {{"convert", "x.mp4", "--subtitles", a + ":pt-BR"}, 0, a, "pt-BR", ""},
        {{"convert", "x.mp4", "--subtitles", odd}, 0, odd, "", ""}, // a file whose name ends like a language
        {{"convert", "--subtitles", a, "x.mp4"}, -1, "", "", "after the video"},
        {{"convert", "x.mp4", "--subtitles", dir.filePath("none.srt") + ":de"}, -1, "", "", "is not a file"},
        {{"extract", "/dev/sr0", "--subtitles", a}, -1, "", "", "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = ParseCliArguments(c.args, error);
        // Refused cases only require the phrase to appear somewhere in the error, so the message
        // may carry more words.
        if (c.file < 0) {
            EXPECT_FALSE(o.has_value());
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(o.has_value()) << error.toStdString();
        ASSERT_EQ(o->subtitles.size(), 1u);
        EXPECT_EQ(o->subtitles[0].file, c.file);
        EXPECT_EQ(o->subtitles[0].path, c.path);
        EXPECT_EQ(o->subtitles[0].language, c.language);
    }

    QString error;
    // --no-subtitles comes before the video here and still applies, while --subtitles binds to
    // x.mp4.
    const auto o = ParseCliArguments({"convert", "--no-subtitles", "x.mp4", "--subtitles", a + ":de"}, error);
    ASSERT_TRUE(o.has_value()) << error.toStdString();
    DiscProject project;
    ProjectTitle x, other;
    // The title source is absolute while the argument was the relative "x.mp4", so the match has
    // to happen on the absolute path.
    x.source = QFileInfo("x.mp4").absoluteFilePath();
    other.source = "/other.mp4";
    project.titles = {x, other};
    ApplySubtitleOptions(project, *o);
    // Both titles lose autoSubtitles, including the one no --subtitles option named, which stays
    // empty.
    EXPECT_FALSE(project.titles[0].autoSubtitles);
    ASSERT_EQ(project.titles[0].subtitles.size(), 1);
    EXPECT_EQ(project.titles[0].subtitles[0].file, a);
    EXPECT_EQ(project.titles[0].subtitles[0].language, "de");
    EXPECT_FALSE(project.titles[1].autoSubtitles);
    EXPECT_TRUE(project.titles[1].subtitles.isEmpty());
}
