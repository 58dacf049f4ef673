#pragma once
#include <QString>

// The name shown for a video codec, from its FFmpeg codec id (an AVCodecID value).
// Codecs of the program's own list get their familiar names ("MPEG4", "H264",
// "XAN WC3" ...); any other video codec gets FFmpeg's short name in capitals ("HEVC",
// "VP9"). No codec, an audio or subtitle codec and an unknown id give "Unknown".
QString CodecIDToString(unsigned int codecId);
