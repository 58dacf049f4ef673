#pragma once
// The check of a finished output against its source: an encoder that exits with success is
// not believed until its output has been read back.
#include <QString>

struct MediaFacts {
    bool readable = false; // opened, with at least one audio or video stream of known codec
    double seconds = -1;   // the container's duration; -1 when unknown
};

// Opens `path` with the FFmpeg libraries (as a plain file, whatever its name) and reads its
// stream information. Any thread.
MediaFacts ProbeMediaFacts(const QString& path);

// True when `output` seconds are clearly short of `source` seconds: by more than 2 s and by
// more than 5 % of the source. Unknown durations (negative) are never short.
bool IsClearlyShorter(double output, double source);

// "\"<path>\" is shorter than its source: 1.2 of 3.0 s; the source may be damaged"
QString ShortOutputText(const QString& path, double outputSeconds, double sourceSeconds);
