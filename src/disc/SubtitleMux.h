#pragma once
// Subtitle tracks put into a title's DVD MPEG file: each track's cues (a subtitle file, or a
// text subtitle stream of the source taken out with the encoder) are drawn as four-colour
// pictures (SubtitlePictures) and multiplexed by spumux as subpicture stream 0, 1, ... in the
// tracks' order. A track that cannot be read is left out with a note, the others keep their
// places after it; the title is made either way.
//
// Thread contract: blocks the calling thread; `stop` may be raised from any thread and ends
// the running tool at once.
#include "disc/SubtitlePictures.h"
#include "platform/CancelToken.h"

#include <QString>
#include <QStringList>

#include <vector>

struct DvdSubtitleTrack {
    QString file;          // a subtitle file; empty for a stream of `source`
    QString source;        // the title's source video (for a stream)
    int sourceStream = -1; // a text subtitle stream of `source`
    QString language;      // ISO 639-1 or empty
    bool forced = false;   // shown even with subtitles off
    bool showByDefault = false;
};

// What a title carries besides its video: audio languages in stream order (empty entries for
// unknown ones) and its subtitle tracks.
struct DvdTitleTracks {
    QStringList audioLanguages;
    std::vector<DvdSubtitleTrack> subtitles;
};

struct SubtitleMuxResult {
    enum class End { Done, Stopped, Failed } end = End::Done;
    QString output;                         // the video with the subpicture streams (Done)
    std::vector<DvdSubtitleTrack> muxed;    // the tracks it holds, in stream order
    QStringList notes;                      // tracks left out or repaired, and why
    QString error;                          // Failed: why
};

// Reads one track's cues: the file, or the stream taken out of the source into `workFolder`.
SubtitleRead ReadSubtitleTrack(const DvdSubtitleTrack& track, qint64 videoMs, const QString& workFolder,
                               const platform::CancelToken& stop);

// Draws and multiplexes `tracks` into `video`; the result is written in `workFolder` (which
// also holds the pictures while they are needed). No track that can be read: Done with
// `output` empty (the video is used as it is).
SubtitleMuxResult MuxSubtitleTracks(const QString& video, const std::vector<DvdSubtitleTrack>& tracks,
                                    const SubtitleFrame& frame, qint64 videoMs, const QString& workFolder,
                                    const platform::CancelToken& stop);
