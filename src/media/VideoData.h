#pragma once
// The probe record of one input file: the values shown under the file list and the
// numbers the Convert command reads.
#include <QList>
#include <QString>

#include <cstdint>

struct VideoData {
    QString durationText;     // "%02d:%02d:%02d"; the hours widen past two digits
    QString audioBitRateText; // "%d Kbps"
    QString frameRateText;    // "%d fps"
    QString codecName;        // video codec (CodecIDToString), "Unknown" without video
    int duration = 0;         // whole seconds
    int audioBitRate = 0;     // kilobits per second
    int frameRate = 0;        // whole frames per second

    bool operator==(const VideoData&) const = default;
};

// A record with the three numbers, the codec name and the texts made from them.
VideoData MakeVideoData(int durationSeconds, int audioKbps, int framesPerSecond, const QString& codecName);

// "hh:mm:ss" of whole seconds; a negative count shows as 00:00:00.
QString FormatDurationText(int seconds);

// Whole seconds of a container duration in microseconds, truncated. A missing value
// (FFmpeg's "no time" marker) or a negative one gives 0; a value too large for 32 bits
// is held at the largest one.
int DurationSecondsFromMicroseconds(std::int64_t microseconds);

// Kilobits per second of a bit rate in bits per second, truncated.
int KilobitsPerSecond(std::int64_t bitsPerSecond);

// Kilobits per second of `bytes` played in `seconds`, truncated; 0 when either is not positive.
int AudioKbpsFromSize(std::int64_t bytes, double seconds);

// The audio bit rate's text for an audio stream whose rate is neither stated nor measurable.
QString UnknownBitRateText(); // "unknown"

// Whole frames per second of a rational frame rate, truncated; `current` when the
// denominator is 0 (or the rate is not positive).
int WholeFrameRate(int numerator, int denominator, int current);

// Sum of the durations in seconds; 0 for an empty list. Held at the largest 32-bit value
// instead of wrapping round.
int GetTotalDuration(const QList<VideoData>& records);
