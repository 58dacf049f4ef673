#pragma once
// The checks and names of the Extract command before any work starts: room on the output
// folder's volume, the source to read, and the name of the video file it makes.
#include "dvdtools/DvdSourceLists.h"
#include "platform/Volumes.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace dvdtools {

// The output folder's volume needs this many GiB free (the merge file and the converted movie).
constexpr std::int64_t kExtractFreeGiB = 12;

// The message for a volume with less than 12 whole GiB free (names its mount point); empty
// when there is room or the free space cannot be told.
QString ExtractSpaceMessage(const VolumeSpace& volume);

// ".avi", ".mpg", ".wmv", ".rm" for the file formats 0..3.
QString ExtractExtension(int format);

// A file name made of a disc label, the same as Clone's image name (disc::CleanLabel):
// no leading dot, separators and control characters become '_'; "DVD" when nothing is left.
QString ExtractFileStem(const QString& label);

// The video file Extract makes in `folder` for a disc labelled `label`: folder/LABEL, with
// "(1)", "(2)", ... while an entry of that name (without extension) exists, then the
// format's extension, made unique once more like any conversion output (MY_MOVIE.avi
// present gives MY_MOVIE(1).avi).
QString ExtractOutputPath(const QString& folder, const QString& label, int format);

// Which source the Extract command reads: the entry selected in the Extract list; with
// nothing selected, the first drive holding a DVD-Video disc (`lookup`, asked only then).
struct ExtractSourceChoice {
    QString source;  // device, folder or image path; empty when refused
    QString message; // for the user when refused
    QString logText; // for the log when refused
};
ExtractSourceChoice ChooseExtractSource(const DriveList& extractList, const std::function<DvdDriveLookup()>& lookup);

} // namespace dvdtools
