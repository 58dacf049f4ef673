/*
 * These tests check how a title's audio and subtitle tracks are planned, from a probed source and
 * from the title's own choices. PlanTitleTracks keeps usable streams in source order, or in the
 * title's order when it names streams. It fills in the source's language when the title gives
 * none, and adds subtitle files found beside the source. When a title has more than a DVD title
 * holds, 8 audio or 32 subtitle tracks, it keeps the first ones. Each stream it leaves out, and
 * each cut, becomes a note for the user.
 */
#include "workflow/TitleTracks.h"

#include "engine/TrackLanguage.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// An unusable stream gets codec "unknown", which is the text the note at the first audio check
// quotes.
SourceStream Audio(int index, const char* language, bool usable = true) {
    SourceStream s;
    s.index = index;
    s.codec = usable ? QStringLiteral("aac") : QStringLiteral("unknown");
    s.language = QString::fromLatin1(language);
    s.usable = usable;
    return s;
}

// Starts from an audio stream so index and language carry over. Then the codec is swapped, and
// only text subtitles stay usable; picture subtitles are marked unusable.
SourceStream Subtitle(int index, const char* language, bool text = true) {
    SourceStream s = Audio(index, language);
    s.codec = text ? QStringLiteral("subrip") : QStringLiteral("hdmv_pgs_subtitle");
    s.usable = text;
    return s;
}

// Only the file's existence matters here, so an empty file is enough.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Reduces the plan to source stream indices in plan order, so order and selection compare as one
// vector.
std::vector<int> AudioStreams(const TitleTrackPlan& p) {
    std::vector<int> out;
    for (const PlannedAudio& a : p.audio)
        out.push_back(a.sourceStream);
    return out;
}

} // namespace

TEST(TrackLanguage, CodesFromTagsAndFileNames) {
    // Both three-letter forms, "deu" and "ger", map to "de", as do English names and region tags.
    // "und", unknown tags and the empty string all give "".
    const std::pair<const char*, const char*> tags[] = {{"eng", "en"}, {"deu", "de"}, {"ger", "de"}, {"fre", "fr"},
                                                        {"French", "fr"}, {"pt-BR", "pt"}, {"und", ""}, {"xx", ""},
                                                        {"", ""}, {"chi", "zh"}};
    for (const auto& [tag, code] : tags)
        EXPECT_EQ(LanguageCode(tag), code) << tag;
    const std::pair<const char*, const char*> names[] = {{"movie.de.srt", "de"}, {"movie.eng.srt", "en"},
                                                         {"movie.srt", ""}, {"my.movie.srt", ""}, {"movie.forced.srt", ""}};
    for (const auto& [name, code] : names)
        EXPECT_EQ(LanguageFromSubtitleName(name), code) << name;
}

TEST(TitleTracks, AudioFollowsTheSourceOrTheTitlesChoice) {
    SourceTracks source;
    source.readable = true;
    // Stream 3 is unusable, so it is dropped with a note. Stream 4 has no language and is kept
    // with an empty one.
    source.audio = {Audio(1, "en"), Audio(2, "de"), Audio(3, "", false), Audio(4, "")};
    ProjectTitle title;
    title.source = QStringLiteral("/nowhere/film.mkv");
    title.autoSubtitles = false;

    TitleTrackPlan plan = PlanTitleTracks(title, source);
    EXPECT_EQ(AudioStreams(plan), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(plan.audio[2].language, ""); // not known: never made up
    ASSERT_EQ(plan.notes.size(), 1);
    EXPECT_TRUE(plan.notes[0].contains("Audio stream 3 (unknown) of film.mkv cannot be decoded")) << plan.notes[0].toStdString();

    // The title's own order, what it keeps, and a language the user chose.
    title.audio = {{2, "", true}, {1, "fra", true}, {4, "", false}, {9, "", true}};
    plan = PlanTitleTracks(title, source);
    EXPECT_EQ(AudioStreams(plan), (std::vector<int>{2, 1}));
    EXPECT_EQ(plan.audio[0].language, "de");
    EXPECT_EQ(plan.audio[1].language, "fr");
    EXPECT_TRUE(plan.notes.join(' ').contains("has no audio stream 9"));

    // More than a DVD title holds: the first eight, and the user told.
    title.audio.clear();
    source.audio.clear();
    for (int i = 1; i <= 10; ++i)
        source.audio.push_back(Audio(i, "en"));
    plan = PlanTitleTracks(title, source);
    EXPECT_EQ(AudioStreams(plan), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(plan.notes.join(' ').contains("has 10 audio tracks; a DVD title holds 8, so the first 8 are kept"));
    // With no choices in the title, the plan's audio equals DefaultAudioStreams, the first eight.
    EXPECT_EQ(DefaultAudioStreams(source), AudioStreams(plan));

    // The fit: seven further audio tracks at 192 kbit/s over 100 s; the first one is the video's.
    EXPECT_EQ(ExtraTrackBytes(plan, 100, 192000), 7LL * 192000 * 100 / 8);
}

TEST(TitleTracks, SubtitlesFromTheTitleTheSourceAndBesideIt) {
    const QDir dir(testenv::ScratchDir("title-tracks"));
    // Only movie.srt, movie.de.srt and movie.fre.ass match the source's base name with a subtitle
    // extension. chosen.srt appears only because the title names it.
    for (const char* name : {"movie.mp4", "movie.srt", "movie.de.srt", "movie.fre.ass", "movie.extra.notes.srt",
                             "other.srt", "movie.txt", "chosen.srt"})
        Touch(dir.filePath(name));
    SourceTracks source;
    source.readable = true;
    source.subtitles = {Subtitle(2, "en"), Subtitle(3, "fr", false), Subtitle(4, "")};
    ProjectTitle title;
    title.source = dir.filePath("movie.mp4");
    // Each entry is file, stream, language, then the forced and show-by-default flags, as the
    // expected strings below show.
    title.subtitles = {{dir.filePath("chosen.srt"), -1, "it", false, true}, {{}, 4, "es", true, false}};

    const TitleTrackPlan plan = PlanTitleTracks(title, source);
    QStringList got;
    for (const PlannedSubtitle& s : plan.subtitles)
        got << QStringLiteral("%1|%2|%3%4")
                   .arg(s.file.isEmpty() ? QString::number(s.sourceStream) : QFileInfo(s.file).fileName(), s.language,
                        s.forced ? "F" : "", s.showByDefault ? "S" : "");
    // The title's entries come first. Stream 4 is listed once, with the title's "es", so the
    // source's own copy is not added again. Picture stream 3 is left out, and the files beside the
    // source come last.
    EXPECT_EQ(got, (QStringList{"chosen.srt|it|S", "4|es|F", "2|en|", "movie.srt||", "movie.de.srt|de|", "movie.fre.ass|fr|"}));
    EXPECT_TRUE(plan.notes.join(' ').contains("Subtitle stream 3 (hdmv_pgs_subtitle) of movie.mp4 is made of pictures"));
    const QStringList lines = DescribeTitleTracks(plan);
    // The track's 1-based position is shown, and an empty language is written as "unknown".
    EXPECT_TRUE(lines.contains("subtitles 4: unknown, movie.srt")) << lines.join('|').toStdString();

    // Switched off: only what the title names.
    title.autoSubtitles = false;
    // Only the 2 subtitles the title names remain; no source streams or nearby files are added.
    EXPECT_EQ(PlanTitleTracks(title, source).subtitles.size(), 2u);

    // More than 32: the first ones, and the user told.
    title.subtitles.clear();
    title.autoSubtitles = true;
    source.subtitles.clear();
    for (int i = 0; i < 40; ++i)
        source.subtitles.push_back(Subtitle(i + 1, "en"));
    const TitleTrackPlan many = PlanTitleTracks(title, source);
    EXPECT_EQ(many.subtitles.size(), 32u);
    EXPECT_EQ(many.subtitles.back().sourceStream, 32);
    EXPECT_TRUE(many.notes.join(' ').contains("a DVD title holds 32, so the first 32 are kept"));
}
