#pragma once
// What a source file shows: the shape of its picture as a viewer sees it, and its own
// chapter marks. Read with the FFmpeg libraries; any thread.
#include <QString>

#include <vector>

struct SourceFacts {
    double displayAspect = 0;          // width / height as shown (sample aspect and rotation applied); 0 unknown
    std::vector<double> chapterStarts; // the container's chapter marks, seconds, ascending
    int fieldOrder = 0;                // FieldOrder (EncodingParameters.h) as displayed; 0 also when unknown
    double frameRate = 0;              // frames per second; 0 unknown
};

SourceFacts ProbeSourceFacts(const QString& path);

// The container's chapter marks alone (seconds, ascending), read from its header without
// analysing the streams: what a DVD title's chapters need of its source, at once.
std::vector<double> ProbeChapterStarts(const QString& path);

// A media file's length in seconds from a short look at its streams (the header, else a
// brief analysis and the timestamps at its end); negative when it cannot be told. For the
// chapter points of a title, where a fraction of a second does not matter.
double QuickMediaSeconds(const QString& path);
