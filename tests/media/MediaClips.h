#pragma once
// Clips of the media tests, made once per build with ffmpeg's lavfi sources.
#include <QString>

namespace mediaclips {

// True when the installed ffmpeg has the encoder.
bool HasEncoder(const QString& name);

QString Mpeg4Avi();      // MPEG-4 at 30000/1001 fps + MP3 128 kbit/s, 2 s
QString SilentAvi();     // MPEG-4 at 10 fps, no audio, 2 s
QString AudioMp2();      // MPEG audio layer 2, 192 kbit/s, 2.5 s
QString WavePcm();       // PCM 16 bit mono 44.1 kHz (705.6 kbit/s), 2.5 s
QString Mp3WithCover();  // MP3 64 kbit/s with an attached cover picture, 2 s
QString TwoVideoMp4();   // MPEG-4 at 25 fps, then H.264 at 10 fps, 2 s
QString HevcMp4();
QString Mpeg4Mkv();      // MPEG-4 + MP3 in Matroska, 2 s
QString Mpeg2Ts();       // MPEG-2 video + MP2 in an MPEG transport stream, 2 s
QString AacMkv();        // MPEG-4 + AAC 96 kbit/s in Matroska (no bit rate per stream), 4 s
QString AudioMkv();      // MP3 alone in Matroska, 2 s       // HEVC at 25 fps, 2 s; empty when there is no HEVC encoder

} // namespace mediaclips
