/*
 * Tests how a title's tracks reach the track dialog and come back. EditableTitle builds the
 * editable track list from a ProjectTitle and the probed SourceTracks. TitlePropertiesDialog shows
 * that list in an audio table and a subtitle table, and Result() returns the edits. Editing is
 * then simulated on the tables, and the result goes through EditableTitle again to check that
 * order and dropped tracks survive.
 */
#include "ui/TitleProperties.h"
#include "ui/view/TitlePropertiesDialog.h"

#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// usable defaults to true. Pass false for a stream the title cannot use.
SourceStream Stream(int index, const char* codec, const char* language, bool usable = true) {
    SourceStream s;
    s.index = index;
    s.codec = codec;
    s.language = language;
    s.usable = usable;
    return s;
}

} // namespace

// The dialog lists every track the title would get, and hands back what the user changed:
// a track dropped, a language chosen, the audio order, a subtitle file added and marked.
TEST(TitlePropertiesDialog, ShowsTheTracksAndReturnsTheChoices) {
    const QDir dir(testenv::ScratchDir("title-properties"));
    // Empty files are enough here. movie.de.srt sits next to movie.mkv and is offered as a German
    // subtitle, while extra.srt is only added later through the dialog.
    for (const char* name : {"movie.mkv", "movie.de.srt", "extra.srt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SourceTracks source;
    source.readable = true;
    // Stream 3 is unusable, so it is listed but not kept, and its row is disabled.
    source.audio = {Stream(1, "ac3", "en"), Stream(2, "aac", "de"), Stream(3, "none", "", false)};
    source.subtitles = {Stream(4, "subrip", "en"), Stream(5, "hdmv_pgs_subtitle", "fr", false)};
    ProjectTitle choices;
    choices.source = dir.filePath("movie.mkv");

    const ProjectTitle editable = EditableTitle(choices, source);
    ASSERT_EQ(editable.audio.size(), 3);
    EXPECT_FALSE(editable.audio[2].keep); // cannot be decoded
    ASSERT_EQ(editable.subtitles.size(), 2); // stream 4, movie.de.srt; the picture stream is not offered
    EXPECT_EQ(editable.subtitles[1].language, "de");

    TitlePropertiesDialog dialog(editable, source);
    dialog.show();
    QTableWidget* audio = dialog.AudioTable();
    QTableWidget* subs = dialog.SubtitleTable();
    ASSERT_EQ(audio->rowCount(), 3);
    ASSERT_EQ(subs->rowCount(), 2);
    EXPECT_TRUE(audio->item(1, 1)->text().contains("German"));
    // Column 0 of the unusable row cannot be enabled, so that track cannot be switched back on.
    EXPECT_FALSE(audio->item(2, 0)->flags() & Qt::ItemIsEnabled);

    dialog.AddSubtitleFile(dir.filePath("extra.srt"));
    // Row 2 is the file just added. Its language cell is a combo box whose item data are language
    // codes, so "it" is selected by data.
    auto* language = static_cast<QComboBox*>(subs->cellWidget(2, 1));
    language->setCurrentIndex(language->findData(QStringLiteral("it")));
    // Column 3's check is what comes back as showByDefault.
    subs->item(2, 3)->setCheckState(Qt::Checked);
    // Unchecking row 0 drops stream 1, so result.audio[0].keep is false.
    audio->item(0, 0)->setCheckState(Qt::Unchecked);

    if (const QByteArray shots = qgetenv("TROVIK_SCREENSHOT_DIR"); !shots.isEmpty())
        EXPECT_TRUE(dialog.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("title-properties.png")));

    const ProjectTitle result = dialog.Result();
    ASSERT_EQ(result.subtitles.size(), 3);
    EXPECT_EQ(result.subtitles[0].sourceStream, 4);
    EXPECT_EQ(result.subtitles[2].file, dir.filePath("extra.srt"));
    EXPECT_EQ(result.subtitles[2].language, "it");
    EXPECT_TRUE(result.subtitles[2].showByDefault);
    EXPECT_FALSE(result.autoSubtitles);
    ASSERT_EQ(result.audio.size(), 3);
    EXPECT_FALSE(result.audio[0].keep);
    EXPECT_TRUE(result.audio[1].keep);
    EXPECT_EQ(result.audio[1].language, "de");

    // Editing the result again keeps the user's order and what was dropped.
    ProjectTitle reordered = result;
    // Moves stream 2 to the front, so the dropped stream 1 becomes second. EditableTitle must keep
    // both the new order and the dropped state.
    reordered.audio.move(1, 0);
    const ProjectTitle again = EditableTitle(reordered, source);
    EXPECT_EQ(again.audio[0].sourceStream, 2);
    EXPECT_FALSE(again.audio[1].keep);
}
