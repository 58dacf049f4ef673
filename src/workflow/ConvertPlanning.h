#pragma once
// The arithmetic and naming of the Convert command: output names, the DVD bit rate and
// size estimate, the number of CDs, and where on disk there is room for a disc job.
#include "formats/FormatTables.h" // OutputFormatIndex, IsDiscFormat

#include <QString>
#include <QStringList>
#include <QtGlobal>

// "Converting to AVI..." ... "Converting to SVCD compatible MPEG..."; empty outside 0..6.
QString StatusPrefixForFormat(int format);

// ".avi", ".mpg", ".wmv", ".rm"; ".mpg" for the disc formats.
QString OutputExtensionForFormat(int format);

// The output path of input `index` before it is made unique: for AVI, MPEG, WMV and RM
// the input's name up to its last dot + "_new" (a dot only in a folder name counts too:
// "/dir.x/file" gives "dir_new"; no dot at all gives "_new"); for the disc formats the
// index. Placed in `runFolder` with the format's extension.
QString PlanOutputPath(const QString& runFolder, const QString& input, int format, int index);

// The DVD video bit rate in kbit/s for `totalMs` of input: 35e9 / totalMs - 224, at most
// the "DVD Bitrate" setting and 9500. A total of 0 (no known duration) gives the setting.
int ComputeDvdBitRate(qint64 totalMs, int dvdBitrateSetting);

// A single-layer DVD's budget for a run's video and audio: what the computed bit rate above
// aims at (35e9 bits, 4.375 GB, below the disc's 4.7 GB for the streams' and file system's
// overhead), and the lowest video bit rate worth making a DVD at.
inline constexpr qint64 kDvdBudgetBits = 35000000000LL;
inline constexpr int kDvdLowestVideoKbps = 1000;
inline constexpr int kDvdAudioKbps = 224;

// A DVD-Video holds at most 99 titles, one per video.
inline constexpr int kDvdMaxTitles = 99;
// What the user is told when `count` videos are too many for one DVD; empty when they fit.
QString DvdTitleCountRefusal(int count);

// True when `totalMs` fits on one DVD at the lowest sensible video bit rate (about 7.9 hours).
bool DvdRunFits(qint64 totalMs);

// The video bit rate (bit/s) the DVD encoder gets: the format table's `tableBitRate` when the
// run fits on one DVD at it (or its length is unknown), else `computedKbps` (the computed
// rate, kbit/s) that fits.
int DvdEncoderBitRate(int tableBitRate, qint64 totalMs, int computedKbps);

// Estimated DVD size in MB: seconds x (bit rate + 224) / 8000.
qint64 EstimateDvdSizeMB(qint64 totalMs, int dvdBitRate);

// Free megabytes a DVD job of `estimatedMB` needs on the volume of its intermediate files to
// keep them and its work folder there: three times the estimate, plus 5 %.
double DvdWorkSpaceNeededMB(qint64 estimatedMB);

// CDs for `durationMs` of MPEG at `kbpsWithAudio` kbit/s (video and audio together): the
// estimated megabytes over the capacity of one CD (NctCdCapacityMB, 600), rounded up; at
// least 1. The one rule of both engines and of the CD burn.
int CdCount(qint64 durationMs, double kbpsWithAudio);

// CDs needed by a VCD/SVCD of `totalMs` at `videoBitRate` bit/s with its 224 kbit/s audio.
int ComputeCdCount(qint64 videoBitRate, qint64 totalMs);

// Free megabytes (10^6 bytes) available to this user on the volume of `folder`; 0 when unknown.
qint64 FreeMegabytes(const QString& folder);

// Over the mounted local writable volumes: `first` becomes a writable folder on a volume
// with more than `megabytes` free, `second` one on a volume with more than twice as many.
// Both end with '/'. True when both were found.
bool GetAvailableDrives(qint64 megabytes, QString& first, QString& second);
