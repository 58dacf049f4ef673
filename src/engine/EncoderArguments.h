#pragma once
// The encoder's command line, built once as a pure function of the encoding parameters and
// the two paths: a list of options, rendered as the argument vector the encoder gets and as
// the text the log shows.
#include "engine/EncodingParameters.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct EncoderOption {
    QString keyword;         // "-i", "-f", ...
    QString value;
    bool isPath = false;     // quoted in the text, made safe in the vector (EncoderPathArgument)
    bool blankAfter = false; // the text puts a blank after the value
    QString vectorKeyword;   // the keyword in the vector when it differs from the text's
};

// Which audio streams of the input a disc title keeps (indices in the input, in the title's
// order; none: a title without sound). Unset: as planned for it (SetAudioMaps).
using AudioStreamMap = std::optional<std::vector<int>>;

// One pass of a two-pass DVD encoding: pass 1 reads the picture and writes only its log
// (no audio, no file), pass 2 encodes by that log. `number` 0: the only pass.
struct EncoderPass {
    int number = 0;
    QString logPrefix; // -passlogfile: the encoder adds "-0.log"
};

// The output of a first pass: nothing is kept.
inline constexpr char kFirstPassOutput[] = "/dev/null";

// The options in the encoder's order: "-i" input, the format's options, "-y" output. A disc
// target's `videoFilter` (fitting the picture into the frame) follows its -aspect. A DVD's
// interlaced picture, peak rate and passes follow its audio options; at one pass of a
// progressive picture the options are the format's alone.
std::vector<EncoderOption> EncoderOptions(const EncodingParameters& parameters, const QString& inputPath,
                                          const QString& outputPath, const QString& videoFilter = {},
                                          const EncoderPass& pass = {});

// The passes of `parameters`: {0} for one pass, {1, 2} for two.
std::vector<int> EncoderPassNumbers(const EncodingParameters& parameters);

// The log files the encoder writes for `logPrefix` (to be deleted after the run).
QStringList PassLogFiles(const QString& logPrefix);

// The argument vector: keywords without padding, values as separate elements (a switch
// with an empty value has none).
QStringList EncoderArgumentVector(const std::vector<EncoderOption>& options);

// The text: each keyword after a blank, padded to 11 characters, then its value; paths in
// double quotes.
QString EncoderCommandText(const std::vector<EncoderOption>& options);

// A path as one element of the argument vector: a relative path gets "./" in front, so no
// file name can be taken for an option or a protocol.
QString EncoderPathArgument(const QString& path);

// The encoder's name of the container format for a file name's extension ("avi", "mpeg",
// "asf", ...); empty when the extension names none. For an output given as "/dev/fd/N",
// which has no extension to go by.
QString MuxerForFileName(const QString& fileName);

// `arguments` (EncoderArgumentVector) with the output given as `fdPath` and, unless a format
// is set already ("-f" or "-target"), the format of `finalPath`'s extension.
QStringList WithOutputDescriptor(QStringList arguments, const QString& fdPath, const QString& finalPath);
