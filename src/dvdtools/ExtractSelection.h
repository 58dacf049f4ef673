#pragma once
// The video Extract joins: of one title of the disc, the cells it plays, taken from its title
// set's title VOB files (VTS_nn_1.VOB, VTS_nn_2.VOB, ...) whatever their size; the menu file
// (part 0), the other titles and the other title sets are left out. Which title is the drive
// lists' choice (DriveEntry::titles). The files are
// read through DvdSource, so a drive, a VIDEO_TS folder and an ISO image are handled alike.
//
// Plain values; no thread contract beyond that of DvdSource while selecting.
#include "dvdtools/DvdIfo.h"
#include "disc/DvdSource.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace dvdtools {

struct MainDVDVideoFile {
    disc::VideoTsFile file; // as DvdSource lists it (name, size, title set, part)
    int number = 0;   // the part number read from the name (PartNumberOfName)
    // The part of the file taken: `length` bytes from `offset`, whole blocks; -1: all of it.
    std::int64_t offset = 0;
    std::int64_t length = -1;
    std::int64_t Bytes() const { return length < 0 ? file.size : length; }
};

// The part number of a VOB file name: the character in front of the last four ("VTS_01_3.VOB"
// gives 3); a non-digit, or a name too short to have one, gives 0.
int PartNumberOfName(const QString& name);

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

// The title VOB files of `titleSet` of `source`, whole and sorted; empty when it has none.
// Logs each file taken.
AllMainDVDVideoFiles SelectTitleSetVideoFiles(disc::DvdSource& source, int titleSet);

// The pieces of the title VOB files `vobs` (in order, counted as one run of blocks) that the
// sector ranges `cells` cover, in the order of the ranges; neighbouring pieces of one file
// are joined, and sectors beyond the last file are left out.
AllMainDVDVideoFiles PiecesOfCells(const std::vector<disc::VideoTsFile>& vobs, const std::vector<disc::SectorRange>& cells);

// What Extract takes of `titleSet`: the pieces its longest program chain plays
// (PiecesOfCells); the whole title VOB files when its information file gives no cells.
AllMainDVDVideoFiles SelectTitleVideo(disc::DvdSource& source, int titleSet);

// What Extract takes of the disc's title `title` (numbered as disc::ReadDiscTitles numbers
// them): exactly the pieces of its title set's VOB files its cells play, in playing order;
// empty when the disc has no such title or its cells lie in no file.
AllMainDVDVideoFiles SelectDiscTitleVideo(disc::DvdSource& source, int title);

} // namespace dvdtools
