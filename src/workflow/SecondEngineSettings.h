#pragma once
// The second conversion engine's choices (the settings key) turned into the video
// library's output settings, the lists its settings pages show, and the arithmetic of
// its VCD/SVCD disc split.
#include "formats/AppSettings.h"
#include "workflow/videolib/VideoLibTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------- page lists
// In the order of the stored indices ("AVIFrameRate", "MPEGFrameRate", ...).
const QList<double>& NctAviFrameRates();                   // 10, 15, 20, 23.97, 24, 25, 29.97, 30
const QList<double>& NctMpegFrameRates();                  // 23.97, 24, 25, 29.97, 30
QStringList NctFrameRateTexts(const QList<double>& rates); // "23.97", "25.00", ...
const QList<int>& NctMpegVideoBitRates();                  // 750, 1150, 1950, 2376 kbit/s
const QList<int>& NctMpegAudioBitRates();                  // 128, 224, 256, 384 kbit/s
QStringList NctChannelTexts();                             // "Mono", "Stereo"
QStringList NctMpegVersionTexts();                         // "MPEG1", "MPEG2"
QStringList NctTvTypeTexts();                              // "NTSC", "PAL"
// The disc pages' "Video Bitrate:" lists: 1000..10000, 700..1150, 1600..2500.
QList<int> NctDiscBitRates(int format);

// Stored bit rate (kbit/s) <-> position in the disc page's list. A position outside the
// list is -1 (no entry selected). Coming back, DVD without a selection is 4000; VCD and
// SVCD without one keep `previous`.
int NctBitratePosition(int format, int kbps);
int NctBitrateFromPosition(int format, int position, int previous);

// ---------------------------------------------------------------- output settings
// The WMV profile index used: the quality slider's profile while "SliderMoved" is set,
// else the stored "WMVProfile".
int NctWmvProfileIndex(const AppSettings& settings);

// Everything an output of `format` (0 AVI .. 6 SVCD) needs. `dvdBitRate` is this run's DVD
// video bit rate in kbit/s (0: the "DVD Bitrate" setting). VCD/SVCD come without a split.
videolib::OutputSettings NctOutputSettings(int format, const AppSettings& settings, int dvdBitRate = 0);

// The video bit rate (kbit/s) a disc format is converted with.
int NctDiscVideoBitRate(int format, const AppSettings& settings, int dvdBitRate = 0);

// ---------------------------------------------------------------- VCD/SVCD split
// Discs for `durationMs` of input at `kbpsWithAudio` (video + 224 kbit/s audio): the
// estimated megabytes over the capacity of one CD, rounded up; at least 1.
int NctCdCount(qint64 durationMs, int kbpsWithAudio);
// The same at the lowest quality the page offers (924 for VCD, 1824 for SVCD).
int NctLowestQualityCdCount(int format, qint64 durationMs);
// Milliseconds of input per disc: duration / discs + 1000.
qint64 NctPerDiscDuration(qint64 durationMs, int discs);
// The question before a split: "To burn this movie using the VCD format, you need to use
// 2 blank CDs. ..." with the hint to lower the quality when that saves a disc.
QString NctDiscCountText(int format, int discs, bool lowerQualityHint);

// Megabytes on one CD (600). Tests shrink it to split a short clip.
double NctCdCapacityMB();
void SetNctCdCapacityMB(double megabytes);

// ---------------------------------------------------------------- availability
// Whether this FFmpeg build can decode (input objects) and encode (output objects) what
// the engine needs; false means the engine cannot be created.
bool NctInputAvailable();
bool NctOutputAvailable();
// Tests make the engine unavailable, as on an FFmpeg build without its codecs.
void SetNctCodecsMissing(bool missing);
