#pragma once
// Languages of audio and subtitle tracks as a DVD records them: two-letter ISO 639-1 codes.
// A language that is not known stays empty (never guessed). Pure functions; any thread.
#include <QString>
#include <QStringList>

// "de", "deu", "ger", "German" -> "de". Empty for "und", "unknown", "mul" and anything not in
// the table.
QString LanguageCode(const QString& tagOrName);

// The English name of a code ("de" -> "German"), or the code itself when not in the table.
QString LanguageName(const QString& code);

// Every code of the table, for choosing one.
QStringList KnownLanguageCodes();

// The language a subtitle file's name gives after the video's base name: "movie.de.srt" and
// "movie.deu.srt" -> "de"; "movie.srt" -> empty.
QString LanguageFromSubtitleName(const QString& subtitleFile);

// Subtitle files lying beside `videoPath` under its base name: "<name>.srt" and
// "<name>.<tag>.srt" (also .ass, .ssa, .vtt), the one without a tag first, then by name.
QStringList SubtitleFilesBeside(const QString& videoPath);
