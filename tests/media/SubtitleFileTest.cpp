/*
 * Tests ParseSubtitles, ReadSubtitleFile and ParseSubtitleTime on bytes built in memory. One
 * SubRip sample is fed in several encodings, and WebVTT and ASS samples check format detection.
 * Damaged inputs check refusals and repair notes, and a large reversed file checks sorting. The
 * table-driven tests tag each case with SCOPED_TRACE so that a failure names its case.
 */
#include "media/SubtitleFile.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes a byte-order mark, then each UTF-16 code unit of the QString, low byte first or high byte
// first. For example, ü (U+00FC) becomes FC 00 little-endian and 00 FC big-endian.
QByteArray Utf16(const QString& text, bool littleEndian) {
    QByteArray out(littleEndian ? "\xff\xfe" : "\xfe\xff", 2);
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

// Two SubRip cues. The first has non-ASCII letters, an italic tag and two lines; the second has an
// HTML entity. Together they exercise decoding, tag conversion and entity handling.
const QString kSrt = QStringLiteral("1\n00:00:01,000 --> 00:00:02,500\nGrüße <i>aus</i> Köln\nzweite Zeile\n\n"
                                    "2\n00:00:03,000 --> 00:00:04,000\nB &amp; C\n");

} // namespace

TEST(SubtitleFile, ReadsEachFormatAndEncoding) {
    const QString vtt = QStringLiteral("WEBVTT\n\nNOTE a note\n\nintro\n00:01.000 --> 00:02.500 line:90%\n<v Anna>Grüße</v>\n\n"
                                       "00:00:03.000 --> 00:00:04.000\n<b>B</b>\n");
    const QString ass = QStringLiteral("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontsize\nStyle: Top,20\n\n"
                                       "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                                       "Dialogue: 0,0:00:01.00,0:00:02.50,Top,,0,0,0,,Grüße, {\\i1}Welt{\\i0}\\Nzwei\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        SubtitleFormat format;
        qint64 firstEnd;
        QString firstText;
        bool latin1Note;
    };
    // The expected texts show SubRip <i> tags turned into {\i1}/{\i0} overrides, while ASS text
    // keeps its overrides and \N as written. WebVTT drops the NOTE block, the cue identifier and
    // the voice span, and its short 00:01.000 form still gives 1000 ms.
    const Case cases[] = {
        {"SubRip, UTF-8", kSrt.toUtf8(), SubtitleFormat::SubRip, 2500, QStringLiteral("Grüße {\\i1}aus{\\i0} Köln\nzweite Zeile"), false},
        {"SubRip, UTF-8 with BOM, CRLF", "\xef\xbb\xbf" + QString(kSrt).replace("\n", "\r\n").toUtf8(), SubtitleFormat::SubRip, 2500,
         QStringLiteral("Grüße {\\i1}aus{\\i0} Köln\nzweite Zeile"), false},
        {"SubRip, UTF-16 LE", Utf16(kSrt, true), SubtitleFormat::SubRip, 2500, QStringLiteral("Grüße {\\i1}aus{\\i0} Köln\nzweite Zeile"), false},
        {"SubRip, UTF-16 BE", Utf16(kSrt, false), SubtitleFormat::SubRip, 2500, QStringLiteral("Grüße {\\i1}aus{\\i0} Köln\nzweite Zeile"), false},
        {"SubRip, Latin-1", kSrt.toLatin1(), SubtitleFormat::SubRip, 2500, QStringLiteral("Grüße {\\i1}aus{\\i0} Köln\nzweite Zeile"), true},
        {"WebVTT", vtt.toUtf8(), SubtitleFormat::WebVtt, 2500, QStringLiteral("Grüße"), false},
        {"ASS", ass.toUtf8(), SubtitleFormat::SubStationAlpha, 2500, QStringLiteral("Grüße, {\\i1}Welt{\\i0}\\Nzwei"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is named movie.srt, so the WebVTT and ASS formats must be recognised from the
        // bytes, not from the file name.
        const SubtitleRead r = ParseSubtitles(c.bytes, QStringLiteral("movie.srt"));
        ASSERT_TRUE(r.document) << r.error.toStdString();
        EXPECT_EQ(r.document->format, c.format);
        // The ASS sample has a single Dialogue line, so it expects 2 - 1 = 1 cue; every other case
        // expects 2.
        ASSERT_EQ(r.document->cues.size(), 2u - (c.format == SubtitleFormat::SubStationAlpha));
        EXPECT_EQ(r.document->cues[0].startMs, 1000);
        EXPECT_EQ(r.document->cues[0].endMs, c.firstEnd);
        EXPECT_EQ(r.document->cues[0].text, c.firstText);
        EXPECT_EQ(r.document->notes.join(' ').contains("Latin-1"), c.latin1Note);
    }
    // ASS cues keep their style name, and the document keeps the header text, including the Style
    // line.
    const SubtitleRead ass2 = ParseSubtitles(ass.toUtf8(), "a.ass");
    EXPECT_EQ(ass2.document->cues[0].style, "Top");
    EXPECT_TRUE(ass2.document->assHeader.contains("Style: Top,20"));
    // The &amp; entity in the second SubRip cue comes out as a single &.
    EXPECT_EQ(ParseSubtitles(kSrt.toUtf8(), "a.srt").document->cues[1].text, "B & C");
}

// What a user may hand us instead of a good subtitle file: each is refused with a sentence
// naming it, or read with the repair said.
TEST(SubtitleFile, BadInputIsRefusedOrRepairedWithAMessage) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 videoMs;
        const char* errorOrNote; // in the error when refused, else in the notes
        int cues;                // -1: refused
    };
    // Sixteen bytes with embedded zero bytes, so the length is given explicitly rather than taken
    // from the first zero.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // A videoMs of 0 means there is no video length to check. When it is set, cues starting after
    // it are dropped, and the file is refused if none remains. Accepted cases must name their
    // repair in the notes.
    const Case cases[] = {
        {"a picture", png, 0, "is not a subtitle file", -1},
        {"plain prose", "Dear reader,\nthis is a letter.\n", 0, "is not a subtitle file", -1},
        {"empty", "", 0, "is not a subtitle file", -1},
        {"ASS without events", "[Script Info]\nTitle: x\n", 0, "no [Events]", -1},
        {"every cue after the video", "1\n00:10:00,000 --> 00:10:01,000\nlate\n", 60000, "no cue within the video", -1},
        {"out of order", "2\n00:00:05,000 --> 00:00:06,000\nB\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n", 0,
         "put in order of time", 2},
        {"overlapping", "1\n00:00:01,000 --> 00:00:05,000\nA\n\n2\n00:00:03,000 --> 00:00:06,000\nB\n", 0,
         "Overlapping cues", 2},
        {"cues past the end", "1\n00:00:01,000 --> 00:00:05,000\nA\n\n2\n00:00:09,000 --> 00:00:10,000\nB\n", 4000,
         "after the end of the video (00:00:04)", 1},
        {"a cue ending before it starts", "1\n00:00:05,000 --> 00:00:01,000\nA\n\n2\n00:00:06,000 --> 00:00:07,000\nB\n", 0,
         "ending before they start", 1},
        {"not UTF-8", "1\n00:00:01,000 --> 00:00:02,000\nna\xefve\n", 0, "read as Latin-1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The video length goes in as the third argument, and any refusal must name bad.srt.
        const SubtitleRead r = ParseSubtitles(c.bytes, QStringLiteral("bad.srt"), c.videoMs);
        if (c.cues < 0) {
            EXPECT_FALSE(r.document);
            EXPECT_TRUE(r.error.contains("bad.srt")) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QLatin1String(c.errorOrNote))) << r.error.toStdString();
            continue;
        }
        ASSERT_TRUE(r.document) << r.error.toStdString();
        EXPECT_EQ(int(r.document->cues.size()), c.cues);
        EXPECT_TRUE(r.document->notes.join(' ').contains(QLatin1String(c.errorOrNote))) << r.document->notes.join('|').toStdString();
        // Every accepted document must be sorted by start time, whatever order its input had.
        EXPECT_TRUE(std::is_sorted(r.document->cues.begin(), r.document->cues.end(),
                                   [](const SubtitleCue& a, const SubtitleCue& b) { return a.startMs < b.startMs; }));
    }
    // A cue running past the end is cut there.
    const SubtitleRead cut = ParseSubtitles("1\n00:00:01,000 --> 00:00:09,000\nA\n", "x.srt", 4000);
    // The cue runs from 1 s to 9 s against a 4000 ms video, so it keeps its start and its end is
    // clipped to 4000.
    EXPECT_EQ(cut.document->cues[0].endMs, 4000);
    // A file that is not there, or a folder.
    EXPECT_TRUE(ReadSubtitleFile("/nonexistent/x.srt").error.contains("cannot be read"));
    // A folder path fails with the same wording as a missing file.
    EXPECT_TRUE(ReadSubtitleFile(QDir::tempPath()).error.contains("cannot be read"));
}

// Builds 10000 cues, where cue i+1 starts at i seconds and ends half a second later. They are
// written from the last down to the first.
TEST(SubtitleFile, TenThousandCuesShuffled) {
    QByteArray text;
    // Formats seconds as HH:MM:SS with zero-padded two-digit fields; e.g. 3725 gives 01:02:05.
    const auto clock = [](int s) {
        return QStringLiteral("%1:%2:%3").arg(s / 3600, 2, 10, QLatin1Char('0')).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    };
    for (int i = 9999; i >= 0; --i) // last first: the reader puts them in order
        text += QStringLiteral("%1\n%2,000 --> %2,500\nCue %1\n\n").arg(i + 1).arg(clock(i)).toUtf8();
    const SubtitleRead r = ParseSubtitles(text, "many.srt");
    ASSERT_TRUE(r.document);
    ASSERT_EQ(r.document->cues.size(), 10000u);
    EXPECT_EQ(r.document->cues.front().text, "Cue 1");
    EXPECT_EQ(r.document->cues.back().text, "Cue 10000");
    // Cue 10000 starts at 9999 s, i.e. 9999000 ms.
    EXPECT_EQ(r.document->cues.back().startMs, 9999 * 1000);
}

TEST(SubtitleFile, Times) {
    // The accepted forms are the full HH:MM:SS,mmm and the short MM:SS.f, where .5 is 500 ms and
    // .07 is 70 ms, with hours past 9 allowed. A minute field of 61 or text that is not a time
    // gives -1.
    const std::pair<const char*, qint64> cases[] = {{"00:01:02,500", 62500}, {"01:02.5", 62500}, {"0:00:01.07", 1070},
                                                    {"10:00:00.000", 36000000}, {"00:61:00,000", -1}, {"abc", -1}};
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(ParseSubtitleTime(text), ms) << text;
}
