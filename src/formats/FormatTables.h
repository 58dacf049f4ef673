#pragma once
// The fixed tables of the output formats: codec names and tags, bit rates, frame rates and
// frame sizes exactly as the encoder takes them, plus the texts the settings pages show.
// Every text is a static string; the rows live for the whole process.
#include <QString>

#include <span>

// The output format index, the same everywhere in the program.
enum OutputFormatIndex : int {
    kFormatAVI = 0,
    kFormatMPEG = 1,
    kFormatWMV = 2,
    kFormatRM = 3,
    kFormatDVD = 4,
    kFormatVCD = 5,
    kFormatSVCD = 6,
    kFormatCount = 7
};

inline bool IsDiscFormat(int kind) {
    return kind >= kFormatDVD && kind <= kFormatSVCD;
}

struct VideoCodecRow {
    const wchar_t* displayName;
    const wchar_t* encoderName; // for the disc formats: the encoder's target ("pal-dvd")
    const wchar_t* tag;         // fourcc, nullptr when none
};

struct AudioCodecRow {
    const wchar_t* displayName;
    const wchar_t* encoderName;
};

struct FrameRateRow {
    int num;
    int den;
};

struct FrameSizeRow {
    int width; // 0 x 0: the input's own size
    int height;
};

namespace formattables {

// Rows in index order. `videoCodec` / `audioCodec` are indices inside the kind's codec table;
// a codec index without a rule of its own gets the general table.
std::span<const VideoCodecRow> VideoCodecs(int kind);
std::span<const AudioCodecRow> AudioCodecs(int kind);
std::span<const int> VideoBitRates(int kind, int videoCodec);
std::span<const int> AudioBitRates(int kind, int audioCodec);
std::span<const FrameRateRow> FrameRates(int kind, int videoCodec);
std::span<const FrameSizeRow> FrameSizes(int kind, int videoCodec);

// Display texts: "1150 kbps", "23.98 fps", "640 x 480" / "Original Size".
QString BitRateText(int bitsPerSecond);
QString FrameRateText(const FrameRateRow& row);
QString FrameSizeText(const FrameSizeRow& row);

} // namespace formattables
