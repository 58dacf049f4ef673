#pragma once
// The video files that make up a DVD's main movie, for the Extract command: every VOB file
// of the VIDEO_TS folder larger than 100 MiB, ordered by its part number (the digit in front
// of ".VOB"). Small files (menus, short extras) are left out. The files are read through
// DvdSource, so a drive, a VIDEO_TS folder and an ISO image are handled alike.
//
// Plain values; no thread contract beyond that of DvdSource while selecting.
#include "disc/DvdSource.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace dvdtools {

// Files of more than this many whole mebibytes belong to the main movie.
constexpr std::int64_t kMainVideoMinMiB = 100;

struct MainDVDVideoFile {
    disc::VideoTsFile file; // as DvdSource lists it (name, size, title set, part)
    int number = 0;   // the part number read from the name (PartNumberOfName)
};

// The part number of a VOB file name: the character in front of the last four ("VTS_01_3.VOB"
// gives 3); a non-digit, or a name too short to have one, gives 0.
int PartNumberOfName(const QString& name);

// True when a file of `bytes` counts as main-movie material: more than 100 whole MiB.
bool IsMainVideoSize(std::int64_t bytes);

class AllMainDVDVideoFiles {
public:
    void Add(const MainDVDVideoFile& file) { m_files.push_back(file); }
    // Orders the files by number. Files of equal number keep the order they were added in.
    void Sort();

    const std::vector<MainDVDVideoFile>& Files() const { return m_files; }
    bool IsEmpty() const { return m_files.empty(); }
    std::int64_t TotalBytes() const;
    // The title sets the files come from, each once, in ascending order.
    std::vector<int> TitleSets() const;

private:
    std::vector<MainDVDVideoFile> m_files;
};

// The main-movie files of `source`, sorted. Logs each file taken.
AllMainDVDVideoFiles SelectMainDVDVideoFiles(disc::DvdSource& source);

} // namespace dvdtools
