#pragma once
// Reading of subtitle files: SubRip (.srt), Advanced/Sub Station Alpha (.ass, .ssa) and
// WebVTT (.vtt), recognised by their content, whatever the file is called. The text is
// decoded by its byte-order mark (UTF-8, UTF-16 LE/BE); without one as UTF-8, falling back to
// Latin-1 when it is not valid UTF-8 (with a note saying so).
// Pure functions of their input; any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class SubtitleFormat { SubRip, SubStationAlpha, WebVtt };

// One cue. For SubRip and WebVTT the text is plain lines joined by '\n', with <i>, <b>, <u>
// kept as ASS override tags ({\i1} ... {\i0}); for SSA/ASS it is the event's text as written
// (override tags and \N kept).
struct SubtitleCue {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    QString style; // SSA/ASS: the event's style; empty otherwise
};

struct SubtitleDocument {
    SubtitleFormat format = SubtitleFormat::SubRip;
    // SSA/ASS: the script's sections before [Events] (script info, styles), as read.
    QString assHeader;
    std::vector<SubtitleCue> cues; // by start time (stable for equal starts)
    QStringList notes;             // what was repaired or assumed, for the log and the user
};

struct SubtitleRead {
    std::optional<SubtitleDocument> document;
    QString error; // when there is no document: why, in a sentence naming the file
};

// Decodes subtitle text. `note` (may be null) gets a sentence when Latin-1 was assumed.
QString DecodeSubtitleText(const QByteArray& bytes, QString* note);

// Parses subtitle text. Cues are sorted by start; a cue with no duration or an end before its
// start is dropped; cues starting at or after `videoMs` (when > 0) are dropped and one
// ending after it is cut there; each kind of repair is noted once. `name` is the file's
// name for messages. No cue at all, or text of no known format: an error.
SubtitleRead ParseSubtitles(const QByteArray& bytes, const QString& name, qint64 videoMs = 0);

// Reads and parses a file (at most 64 MB).
SubtitleRead ReadSubtitleFile(const QString& path, qint64 videoMs = 0);

// "00:01:02,500" / "00:01:02.500" / "01:02.500" (WebVTT) / "0:01:02.50" (SSA) to ms; -1 when
// it is no time.
qint64 ParseSubtitleTime(const QString& text);

// True for the extensions this reader takes: srt, ass, ssa, vtt.
bool IsSubtitleFileName(const QString& fileName);
