#pragma once
// The encoder settings of one conversion run, as an output format produces them.
// Text fields point at static strings of the format tables (never owned, never freed),
// so the record is copied by value and may cross threads. nullptr: item not given.

struct EncodingParameters {
    const wchar_t* format = nullptr;      // container (-f), general mode only
    const wchar_t* videoCodec = nullptr;  // -vcodec; in disc mode the -target name ("pal-dvd")
    const wchar_t* videoTag = nullptr;    // fourcc (-vtag), general mode only
    int videoBitRate = 0;                 // bits per second (-vb) when not 0
    int frameRateNum = 0;                 // -r num/den when num is not 0
    int frameRateDen = 0;
    int width = 0;                        // -s WxH when both are above 0; 0 keeps the input size
    int height = 0;
    const wchar_t* aspect = nullptr;      // "4:3" or "16:9" (-aspect), disc mode only
    const wchar_t* audioCodec = nullptr;  // -acodec
    int audioBitRate = 0;                 // bits per second (-ab) when not 0
    int channels = 0;                     // -ac when not 0
    int qualityScale = 0;                 // -qscale when above 1
    const wchar_t* targetKind = nullptr;  // nullptr: general mode; "dvd", "vcd" or "svcd": disc mode
    // DVD only. Two passes with the better settings (DvdTwoPassOptions); the video's peak
    // (-maxrate, 0: the target's); the picture's fields (FieldOrder) as the source has them.
    bool twoPass = false;
    int videoPeakRate = 0;
    int fieldOrder = 0;
};

// EncodingParameters::fieldOrder: progressive, or interlaced with the top or bottom field first.
enum FieldOrder { kProgressive = 0, kTopFieldFirst = 1, kBottomFieldFirst = 2 };

// Anything that produces the parameters of a run: the output formats.
class EncodingParametersSource {
public:
    virtual ~EncodingParametersSource() = default;
    virtual EncodingParameters GetEncodingParameters() = 0;
};
