#pragma once
// Makes the image genisoimage writes the same every time for the same folder, so that a disc
// and an image file of one folder hold the same bytes: the dates of the ISO 9660 volume and
// directory records and of the UDF descriptors become one fixed date, the UDF volume set's
// time-and-process stamp becomes that date's, and the sectors between files that belong to
// no file (genisoimage fills them with whatever its memory held) become zeros.
//
// The filter follows the image as it streams past, sector by sector from the first: it reads
// the directories (which genisoimage writes before the files) to learn where the files lie.
// Once it knows them, the files' own sectors (the payload, nearly all of a disc) need not
// pass through it at all: PassThrough says how many of the next sectors it leaves as they
// are, and the caller moves them without reading them (Skip).
// Not thread-safe: one filter per image, fed on one thread.
#include <QtGlobal>

#include <set>
#include <utility>
#include <vector>

namespace disc {

// The date every image gets: the fixed date the burned file system of a disc copy carries.
// 2006-10-20 12:10:00 UTC.
inline constexpr qint64 kStableImageEpoch = 1161346200;

class StableImageFilter {
public:
    static constexpr int kSector = 2048;
    // Filters the next `count` whole sectors of the image in place.
    void Filter(char* sectors, qint64 count);
    // The sectors from the next one on that Filter would leave unchanged: the rest of the
    // file the next sector belongs to, once every directory has gone past; 0 when the next
    // sector must pass through Filter.
    qint64 PassThrough() const;
    // The sectors before the next run PassThrough would give (the next file's start); -1
    // when that is not known yet.
    qint64 SectorsToPassThrough() const;
    // The next `count` sectors went by without Filter (at most PassThrough()).
    void Skip(qint64 count) { m_next += count; }
    qint64 Next() const { return m_next; }

private:
    void FilterSector(unsigned char* p, qint64 sector);
    void VolumeDescriptor(unsigned char* p);
    void DirectorySector(unsigned char* p);
    void UdfDescriptor(unsigned char* p);
    bool InFile(qint64 sector) const;
    bool InDirectory(qint64 sector) const;
    bool DirectoriesBefore(qint64 sector) const;

    qint64 m_next = 0;            // the sector the next Filter call starts with
    bool m_descriptorsDone = false;
    std::vector<std::pair<qint64, qint64>> m_directories; // [first, end) sectors
    std::set<std::pair<qint64, qint64>> m_files;          // [first, end) sectors
    std::set<qint64> m_directoriesSeen;
    qint64 m_filesEnd = 0; // the end of the last file
};

} // namespace disc
