#pragma once
// The audio and subtitle streams of a source file, as a disc title may keep them: each
// stream's index in the file, its language (ISO 639-1, empty when the file does not say) and
// whether it can be used (an audio stream we can decode; a subtitle stream made of text, not
// pictures). Probed with the FFmpeg libraries, bounded in time like every probe. Any thread.
#include <QString>

#include <vector>

struct SourceStream {
    int index = -1;    // in the file, as "-map 0:<index>" names it
    QString codec;     // FFmpeg's codec name ("ac3", "subrip", "hdmv_pgs_subtitle")
    QString language;  // ISO 639-1 from the stream's tag, or empty
    QString title;     // the stream's title tag, or empty
    bool usable = true; // audio: a decoder exists; subtitles: a text format
    bool isDefault = false;
    bool forced = false;
};

struct SourceTracks {
    bool readable = false;
    qint64 durationMs = 0;
    std::vector<SourceStream> audio;
    std::vector<SourceStream> subtitles;
};

SourceTracks ProbeSourceTracks(const QString& path);

inline constexpr int kDvdMaxAudioTracks = 8;
inline constexpr int kDvdMaxSubtitleTracks = 32;

// The audio a title keeps when nothing was chosen for it: every stream that can be decoded,
// in the file's order, at most kDvdMaxAudioTracks (stream indices).
std::vector<int> DefaultAudioStreams(const SourceTracks& tracks);
