#pragma once
// Video CD and Super Video CD images: vcdimager turns an MPEG file into a BIN/CUE pair
// (mode-2 raw sectors), and cdrdao writes such a pair to a CD.
#include "disc/DiscTools.h"

#include <QString>

#include <functional>

namespace disc {

enum class VideoCdKind { Vcd, Svcd };

// Builds `cueFile` and `binFile` from `mpegFile`. vcdimager prints no progress of its own:
// `progress` (0..99, then 100 when done) follows the size the BIN file has reached. The cue
// sheet names the BIN file as `binFile` is given (use a bare file name with the work folder
// as current folder, or rewrite it with RetargetCueSheet). Both are meant to lie in a private
// work folder of the run: vcdimager opens them by name.
ToolResult BuildVideoCdImage(VideoCdKind kind, const QString& mpegFile, const QString& cueFile,
                             const QString& binFile, const QString& label,
                             const std::function<void(double)>& progress,
                             const platform::CancelToken& cancel);

// Writes the cue sheet `sourceCue` with its FILE line naming `binName` into the open file
// `cueFd` (from its start, replacing what it held). False on a read or write error.
bool RetargetCueSheet(const QString& sourceCue, int cueFd, const QString& binName);

// Writes the BIN/CUE pair of `cueFile` to the CD in `device` with cdrdao.
ToolResult WriteVideoCd(const QString& cueFile, const QString& device, bool eject,
                        const std::function<void(double)>& progress, const platform::CancelToken& cancel);

} // namespace disc
