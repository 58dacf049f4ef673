#pragma once
// How long a Convert run is and how it fits its disc: the line under the Convert tab's list
// and the plan of `trovik-cli convert --dry-run`. Pure arithmetic over the list's lengths
// and the format's choices, by the same rules the Convert command applies when it starts.
#include "workflow/DiscProject.h" // DiscSize, EncodingMode

#include <QList>
#include <QString>
#include <QtGlobal>

class AppSettings;
class InputFileList;
class OutputFormats;

struct DiscFitRequest {
    int format = 0;              // output format index 0..6
    QList<qint64> durationsMs;   // of the list's files, in order; 0 when unknown
    int selected = -1;           // the list's selection: VCD and SVCD convert that file only
    int tableVideoBitRate = 0;   // bit/s: the format's video bit rate at its current choices
    int dvdBitrateSetting = 5000; // kbit/s, the "DVD Bitrate" setting
    // DVD: the disc, the encoding, and each title's tracks (missing entries: one audio
    // track, no subtitles) with every audio track at `audioBitRate` bit/s.
    DiscSize discSize = DiscSize::Dvd5;
    EncodingMode encoding = EncodingMode::Standard;
    QList<int> audioTracks;
    QList<int> subtitleTracks;
    int audioBitRate = 224000;
    int sceneMenus = 0;
};

struct DiscFit {
    qint64 totalMs = 0;   // of what the run converts (VCD/SVCD: the one file)
    bool lengthKnown = true; // false when a file's length is unknown: the total is a lower bound
    bool fits = true;     // false: the run cannot be made as it stands (said in `text`)
    int videoBitRate = 0; // bit/s the DVD encoder gets
    int peakBitRate = 0;  // DVD: bit/s the video may peak at inside the mux rate
    bool twoPass = false; // DVD: the encoder makes two passes
    double fill = 0;      // DVD: of the disc's bytes
    QString warning;      // DVD: the picture will be poor (said before anything is converted)
    int cdCount = 0;      // VCD/SVCD: CDs the file needs
    QString text;         // the line shown; empty for an empty list
};

// "1:52:10" (hours unpadded, minutes and seconds two digits).
QString PlayingTimeText(qint64 ms);

DiscFit PlanDiscFit(const DiscFitRequest& request);

// A DVD's encoder settings from its fit: the bit rate, two passes, and the video's peak
// where two passes or the audio tracks need one other than the target's 9 Mbit/s.
struct EncodingParameters;
void ApplyDvdFit(EncodingParameters& parameters, const DiscFit& fit);

// The DVD budget request of a fit request (the titles with their tracks).
struct DvdBudgetRequest;
DvdBudgetRequest DvdBudgetRequestFor(const DiscFitRequest& request);

// The request for the window's list and choices as they are now.
DiscFitRequest DiscFitRequestFor(int format, const InputFileList& files, const OutputFormats& formats,
                                 const AppSettings& settings);
