#pragma once
// What the encoder is told for one title: the format's parameters with the title's picture
// fitted into a DVD frame, and the options a title's own choices add (audio and subtitle
// streams, ...). Made once by the planning service and carried by the plan to the run, so a
// dry run and the run start the very same command line. A plain value; any thread.
#include "engine/EncoderArguments.h"
#include "engine/EncodingParameters.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TitleEncoding {
    EncodingParameters parameters;
    QString videoFilter;                    // -vf after -aspect (disc targets); empty: none
    std::vector<EncoderOption> extraOptions; // placed before the output, in this order
};

// `parameters` as the output format gives them, fitted to `inputPath`'s picture: for a DVD
// target the aspect the disc states and the black bars of another shape (FitDvdPicture,
// probing the source), its fields and motion on the disc's TV system (FitDvdMotion), and
// every audio stream of it that can be decoded (at most eight, each a track of the title);
// a video CD's picture fitted into 4:3; other targets unchanged.
TitleEncoding FitTitleEncoding(const EncodingParameters& parameters, const QString& inputPath);

// The title's audio: its first video stream and these audio streams (input indices, in the
// title's order) mapped, in place of any earlier choice.
void SetAudioMaps(TitleEncoding& encoding, const std::vector<int>& audioStreams);

// The option list of the title's encoder run (EncoderOptions with the extra options before
// the output); `pass` one of two passes (EncoderPassNumbers), whose log is `pass.logPrefix`.
std::vector<EncoderOption> TitleEncoderOptions(const TitleEncoding& encoding, const QString& inputPath,
                                               const QString& outputPath, const EncoderPass& pass = {});

// The prefix of the pass log of a title written to `outputPath`: beside it, in the run's folder.
QString PassLogPrefix(const QString& outputPath);
