#pragma once
// The checks and names of the Extract command before any work starts: room on the output
// folder's volume, the source to read, and the name of the video file it makes.
#include "dvdtools/DvdSourceLists.h"
#include "platform/Volumes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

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

// Which title Extract takes from a source offering `titles` (DriveEntry::titles): title
// `wanted` when it is among them, the main title for 0. Refused (title 0, with the message)
// when the source has no video at all or `wanted` is not on offer.
struct TitleChoiceResult {
    int title = 0;
    int titleSet = 0; // the title set holding it
    int seconds = 0;
    QString message; // for the user when refused
    QString logText; // for the log when refused
};
TitleChoiceResult ChooseExtractTitle(const std::vector<TitleChoice>& titles, int mainTitle, int wanted);

// The message for a DVD-Video source without any video to extract.
QString NoVideoMessage();

// Why the converted file cannot be written into `folder`: it cannot be made, is no folder,
// or this user may not write into it. Makes the folder when it is missing. Empty when the
// folder can take the file.
QString OutputFolderProblem(const QString& folder);

// Which source the Extract command reads: the entry selected in the Extract list; with
// nothing selected, the first drive holding a DVD-Video disc (`lookup`, asked only then).
struct ExtractSourceChoice {
    QString source;  // device, folder or image path; empty when refused
    QString message; // for the user when refused
    QString logText; // for the log when refused
    int title = 0; // the disc's title chosen for that source; 0: its main one
};
ExtractSourceChoice ChooseExtractSource(const DriveList& extractList, const std::function<DvdDriveLookup()>& lookup);

} // namespace dvdtools
