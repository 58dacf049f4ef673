#pragma once
// How a DVD run fills its disc: the video bit rate that makes every title, with each of its
// audio and subtitle tracks, the menus, the MPEG packs and the file system fit on a DVD-5
// or DVD-9, and whether the encoder makes two passes for it. Pure arithmetic; any thread.
//
// One pass keeps the format table's rate while the disc holds the run at it with room to
// spare for the encoder's drift; once it would not, the rate is lowered to fill the disc to
// kTwoPassFill and the encoder makes two passes, which land within about 1 % of the rate.
#include "workflow/DiscProject.h" // DiscSize, EncodingMode

#include <QList>
#include <QString>
#include <QtGlobal>

// Bytes a recordable disc holds, as sold: DVD-5 4.7e9, DVD-9 8.5e9.
qint64 DvdDiscBytes(DiscSize size);
// "DVD-5", "DVD-9".
QString DvdDiscName(DiscSize size);

// What one title puts on the disc besides its video.
struct DvdTitleStreams {
    qint64 durationMs = 0; // 0 when unknown
    int audioTracks = 1;   // kept audio tracks, each at the run's audio bit rate
    int subtitleTracks = 0;
};

struct DvdBudgetRequest {
    DiscSize size = DiscSize::Dvd5;
    EncodingMode encoding = EncodingMode::Standard;
    QList<DvdTitleStreams> titles;
    int audioBitRate = 224000;       // bit/s of every audio track
    int tableVideoBitRate = 8000000; // bit/s the DVD format's table gives
    int sceneMenus = 0;              // titles with a chapter menu of their own
};

struct DvdBudget {
    qint64 capacityBytes = 0;
    int videoBitRate = 0;  // bit/s the encoder aims at
    int peakBitRate = 0;   // bit/s: the video's peak (-maxrate) that keeps every stream inside the mux rate
    bool twoPass = false;
    bool fits = true;       // false: too long for this disc even at kDvdLowestVideoBitRate
    bool poorPicture = false; // the video gets less than kDvdPoorVideoBitRate
    qint64 estimatedBytes = 0; // of the whole disc at `videoBitRate`
    double fill = 0;           // estimatedBytes / capacityBytes
};

// DVD-Video limits: the video's peak, every stream together (the mux rate), the video
// buffer (-bufsize) in bits.
inline constexpr int kDvdVideoPeakLimit = 9800000;
inline constexpr int kDvdMuxRate = 10080000;
inline constexpr int kDvdVbvBufferBits = 1835008;
// Where two passes aim and how far one pass may be trusted (of the disc's bytes).
inline constexpr double kTwoPassFill = 0.97;
inline constexpr double kOnePassFill = 0.93;
// Below this the run is refused; below the other the user is warned first.
inline constexpr int kDvdLowestVideoBitRate = 1000000;
inline constexpr int kDvdPoorVideoBitRate = 2000000;
// Allowances: a subtitle track's average bit rate, the menus, the file system with the
// DVD-Video information files.
inline constexpr int kSubtitleTrackBitRate = 10000;
inline constexpr qint64 kMenuBytes = 32000000;
inline constexpr qint64 kSceneMenuBytes = 4000000;
inline constexpr qint64 kFileSystemBytes = 12000000;

// Bytes of an MPEG program stream for DVD carrying `streamBytes` of audio and video over
// `seconds`: 2048-byte packs with their pack and packet headers (2 %) and a navigation pack
// for every half second.
qint64 DvdMuxedBytes(double streamBytes, double seconds);

// The disc's bytes for the run at `videoBitRate`: the titles' streams in their packs, the
// menus and the file system.
qint64 EstimateDvdDiscBytes(const DvdBudgetRequest& request, int videoBitRate);

DvdBudget PlanDvdBudget(const DvdBudgetRequest& request);

// After encoding: `encodedBytes` are the titles' MPEG files as made at `usedBitRate`. 0 when
// the disc holds them with the menus and the file system; else the lower rate a new
// encoding aims at so that it does.
int RefitDvdVideoBitRate(const DvdBudgetRequest& request, int usedBitRate, qint64 encodedBytes);

// The fit in words: "DVD-5, 97 % full, two passes".
QString DvdBudgetText(const DvdBudget& budget, DiscSize size);
// The warning before a run whose picture will be poor; empty when it will not.
QString DvdPoorPictureWarning(const DvdBudget& budget);
