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
