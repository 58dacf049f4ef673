#pragma once
// Reads the encoder's "time=" status out of raw output chunks. Chunks are pieces of the
// output stream, not lines: a status value cut at the end of a chunk is kept and read
// together with the next chunk, never as the smaller number it looks like.
#include <string>
#include <string_view>

class FfmpegProgressParser {
public:
    // Feeds one chunk. Returns the newest complete "time=" value of the text seen so far,
    // in seconds (forms "HH:MM:SS.xx", "MM:SS.xx" and "SS.xx", blanks after "=" skipped),
    // or 0 when the chunk completes none (or the value is unreadable, e.g. "N/A").
    double Feed(std::string_view chunk);
    void Reset() { m_tail.clear(); }

private:
    std::string m_tail; // unfinished "time=..." (or a first part of "time=") of the last chunk
};

// Reads a clock value "[-]HH:MM:SS.xx", "MM:SS.xx" or "SS.xx". False when malformed.
bool ParseEncoderClock(std::string_view text, double& seconds);
