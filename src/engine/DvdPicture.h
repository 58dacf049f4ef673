#pragma once
// The picture of a DVD title or a (S)VCD track: which aspect the disc states, and how a
// source of another shape is fitted into the frame (scaled and padded with black bars, never
// stretched). Pure.
#include "engine/EncodingParameters.h"

#include <QString>

struct DvdPictureFit {
    const wchar_t* aspect = nullptr; // for -aspect: "4:3", "16:9", or nullptr (not given)
    QString filter;                  // for -vf: "scale=W:H,pad=..." or empty
};

// `p` as the DVD format gives it (aspect nullptr: "Auto"), `sourceAspect` the source's
// display aspect (0: unknown). "Auto" takes 16:9 for sources of about 1.6 and wider, else
// 4:3; a 4:3 source on "Auto" (and any source of unknown shape) keeps the parameters as
// they are. A source within 3 % of the frame's aspect fills it. VCD and SVCD have no 16:9
// flag: every source is fitted into a 4:3 picture (wide ones letterboxed, narrow ones
// pillarboxed), the frame's size from `p` or else the standard one. Other targets: unchanged.
DvdPictureFit FitDvdPicture(const EncodingParameters& p, double sourceAspect);

// How the source's motion goes onto the disc's TV system (PAL 25, NTSC 29.97 pictures of two
// fields a second). An interlaced source at the disc's rate stays interlaced in its field
// order, scaled field by field; one at another rate is deinterlaced first. Progressive
// pictures at twice the disc's rate are woven into fields; film (23.976 or 24 a second) gets
// the pulldown that spreads its pictures over the disc's fields (3:2 for NTSC, one field in
// twelve for PAL) instead of doubled pictures. Other progressive sources stay progressive and
// as they were. `pictureFilter` is the picture's fit (FitDvdPicture), kept in the chain.
struct DvdMotionFit {
    int fieldOrder = kProgressive;
    QString filter; // the whole -vf chain, or empty
};
DvdMotionFit FitDvdMotion(const EncodingParameters& p, const QString& pictureFilter, int sourceFieldOrder,
                          double sourceFrameRate);
