#pragma once
// Which audio and subtitle tracks a title puts on the disc, in the disc's order, from the
// title's own choices and what its source holds: the one answer both the encoder (which audio
// streams it maps) and the authoring (languages, subtitle pictures) follow. Pure; any thread.
#include "engine/SourceTracks.h"
#include "workflow/DiscProject.h"
#include "workflow/DvdBudget.h" // kSubtitleTrackBitRate

#include <QString>
#include <QStringList>

#include <vector>

struct PlannedAudio {
    int sourceStream = -1;
    QString language; // ISO 639-1 or empty
};

struct PlannedSubtitle {
    QString file;          // a subtitle file, or empty for a stream of the source
    int sourceStream = -1; // a text subtitle stream of the source
    QString language;      // ISO 639-1 or empty
    bool forced = false;
    bool showByDefault = false;
};

struct TitleTrackPlan {
    std::vector<PlannedAudio> audio;
    std::vector<PlannedSubtitle> subtitles;
    QStringList notes; // tracks left out and why, for the log and the user
};

// The title's audio: its list (kept ones, in its order), or every stream of the source when
// the list is empty; streams that cannot be decoded are left out; at most 8. Its subtitles:
// its list, then (autoSubtitles) the source's text subtitle streams and the subtitle files
// lying beside the source under its name; streams made of pictures are left out; at most 32.
// Languages: the title's choice, else the stream's tag or the file's name, else empty.
TitleTrackPlan PlanTitleTracks(const ProjectTitle& title, const SourceTracks& source);

// What a title's tracks take on the disc beyond its video and its first audio track, for the
// fit: each further audio track at `audioBitRate` (bits per second) and each subtitle track at
// kSubtitleTrackBitRate, over `seconds` of playing time.
qint64 ExtraTrackBytes(const TitleTrackPlan& plan, double seconds, int audioBitRate);

// One line per track for listings: "audio 1: en (stream 1)", "subtitles 2: fr, movie.fr.srt".
QStringList DescribeTitleTracks(const TitleTrackPlan& plan);
