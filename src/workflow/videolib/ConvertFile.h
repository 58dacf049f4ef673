#pragma once
// The per-file driver of the second conversion engine: reads one input and writes it
// to one output (or, for a VCD/SVCD split, several parts), video and audio in turn by
// their positions, until both have ended or the caller asks to stop.
#include "workflow/videolib/VideoFile.h"
#include "workflow/videolib/VideoLibTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace videolib {

struct ConvertProgress {
    double percent = 0; // 0..100 of this file
    qint64 videoMs = 0; // input positions read so far
    qint64 audioMs = 0;
    qint64 durationMs = 0; // the input's length
};

using ProgressCallback = std::function<void(const ConvertProgress&)>;
using StopPredicate = std::function<bool()>;

// Converts the already opened `input` to `outputPath` with `settings`. The output gets
// the input's streams; the disc types always get both (black pictures for a sound-only
// input, silence for a silent one). Progress is reported whenever it moves by a tenth
// of a percent. On failure or stop (VideoStatus::Stopped) every file this call
// created is deleted; `createdFiles` receives the finished files (one, or the parts).
// A later part never replaces a file already at its name (PartFileName): the call fails
// with VideoStatus::CreateFailed instead.
// The input is left open (at its end).
VideoResult ConvertFile(VideoFile& input, const QString& outputPath, const OutputSettings& settings,
                        const ProgressCallback& progress = {}, const StopPredicate& stop = {},
                        QStringList* createdFiles = nullptr);

// The same, opening and closing `inputPath` itself.
VideoResult ConvertFile(const QString& inputPath, const QString& outputPath, const OutputSettings& settings,
                        const ProgressCallback& progress = {}, const StopPredicate& stop = {},
                        QStringList* createdFiles = nullptr);

// Name of part `part` (1-based) of a split output: the number before the extension
// after an underscore is replaced ("movie_1.mpg" -> "movie_2.mpg"); a name without
// one gets "_<part>" before its extension.
QString PartFileName(const QString& path, int part);

} // namespace videolib
