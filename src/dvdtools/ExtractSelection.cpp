/*
 * Turns a title of the disc into the ordered list of VOB file pieces that Extract merges.
 * PiecesOfCells maps sector ranges, counted across a title set's VOB files as one run, onto byte
 * ranges of single files. SelectTitleVideo feeds it the cells of the longest program chain in the
 * title set's information file, and SelectDiscTitleVideo feeds it the cells of one disc title.
 * When no cells are usable, SelectTitleVideo falls back to the whole files, sorted by the part
 * number read from their names.
 */
#include "dvdtools/ExtractSelection.h"

#include "shell/Log.h"

#include <algorithm>

namespace dvdtools {

int PartNumberOfName(const QString& name) {
    // A name shorter than 5 characters has no place for a digit before the four-character
    // extension. Only one digit is read, so "VTS_01_3.VOB" gives 3.
    if (name.size() < 5)
        return 0;
    const QChar c = name.at(name.size() - 5);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

void AllMainDVDVideoFiles::Sort() {
    // stable_sort keeps files with equal part numbers in the order they were added.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const MainDVDVideoFile& a, const MainDVDVideoFile& b) { return a.number < b.number; });
}

std::int64_t AllMainDVDVideoFiles::TotalBytes() const {
    std::int64_t total = 0;
    for (const MainDVDVideoFile& f : m_files)
        total += f.Bytes();
    return total;
}

std::vector<int> AllMainDVDVideoFiles::TitleSets() const {
    std::vector<int> sets;
    for (const MainDVDVideoFile& f : m_files)
        sets.push_back(f.file.titleSet);
    std::sort(sets.begin(), sets.end());
    // unique removes only adjacent duplicates, which is why the list is sorted first.
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    return sets;
}

AllMainDVDVideoFiles SelectTitleSetVideoFiles(disc::DvdSource& source, int titleSet) {
    AllMainDVDVideoFiles list;
    for (const disc::VideoTsFile& f : source.TitleVobs(titleSet)) {
        WriteLog(L"Main video file: %s (%d MiB)", f.name, int(f.size / (1024 * 1024)));
        list.Add({f, PartNumberOfName(f.name)});
    }
    list.Sort();
    return list;
}

AllMainDVDVideoFiles PiecesOfCells(const std::vector<disc::VideoTsFile>& vobs, const std::vector<disc::SectorRange>& cells) {
    AllMainDVDVideoFiles pieces;
    std::vector<MainDVDVideoFile> taken;
    for (const disc::SectorRange& range : cells) {
        std::int64_t start = 0; // the file's first sector in the run
        for (const disc::VideoTsFile& vob : vobs) {
            // A trailing partial block is not counted, so the next file's sectors start right
            // after this file's last whole block.
            const std::int64_t blocks = vob.size / disc::kDvdBlockSize;
            // from and to clip the range to this file's sectors, start to start + blocks - 1.
            // Example: two files of 100 blocks and a range of 90..110 give the first file's blocks
            // 90..99 (offset 184320, 10 blocks) and the second file's blocks 0..10.
            const std::int64_t from = std::max(range.first, start);
            const std::int64_t to = std::min(range.last, start + blocks - 1);
            if (from <= to) {
                const std::int64_t offset = (from - start) * disc::kDvdBlockSize;
                const std::int64_t length = (to - from + 1) * disc::kDvdBlockSize;
                MainDVDVideoFile* last = taken.empty() ? nullptr : &taken.back();
                // Only the last piece taken is compared. A range that continues it in the same
                // file therefore lengthens it instead of adding a new piece.
                if (last && last->file.name == vob.name && last->offset + last->length == offset)
                    last->length += length;
                else
                    taken.push_back({vob, PartNumberOfName(vob.name), offset, length});
            }
            // start advances for every file, covered or not, so sector numbers stay positions
            // within the whole run.
            start += blocks;
        }
    }
    // The pieces are added without sorting, which keeps the playing order of the ranges.
    for (const MainDVDVideoFile& piece : taken)
        pieces.Add(piece);
    return pieces;
}

AllMainDVDVideoFiles SelectTitleVideo(disc::DvdSource& source, int titleSet) {
    DvdReadingLibrary library;
    const std::vector<disc::VideoTsFile> vobs = source.TitleVobs(titleSet);
    if (library.ParseIfo(source, titleSet) && !library.ProgramChains().empty()) {
        const auto& chains = library.ProgramChains();
        // longest is 0-based; the log shows it plus one.
        const int longest = LongestProgramChain(chains);
        AllMainDVDVideoFiles pieces = PiecesOfCells(vobs, chains[size_t(longest)].sectors);
        // When the cells lie in no file the list is empty, and the whole title set's files are
        // taken instead.
        if (!pieces.IsEmpty()) {
            WriteLog(L"Title set %d, program chain %d: %d pieces, %lld bytes", titleSet, longest + 1,
                     int(pieces.Files().size()), (long long)pieces.TotalBytes());
            for (const MainDVDVideoFile& f : pieces.Files())
                WriteLog(L"Main video file: %s from %lld, %lld bytes", f.file.name, (long long)f.offset,
                         (long long)f.Bytes());
            return pieces;
        }
    }
    return SelectTitleSetVideoFiles(source, titleSet);
}

} // namespace dvdtools

namespace dvdtools {

AllMainDVDVideoFiles SelectDiscTitleVideo(disc::DvdSource& source, int title) {
    const auto titles = disc::ReadDiscTitles(source);
    // An empty result from ReadDiscTitles gives an empty list.
    if (!titles)
        return {};
    for (const disc::DiscTitle& t : *titles) {
        // Only the first title with that number is used.
        if (t.number != title)
            continue;
        AllMainDVDVideoFiles pieces = PiecesOfCells(source.TitleVobs(t.titleSet), t.sectors);
        WriteLog(L"Title %d (title set %d, title %d of the set): %d pieces, %lld bytes", t.number, t.titleSet,
                 t.vtsTitle, int(pieces.Files().size()), (long long)pieces.TotalBytes());
        for (const MainDVDVideoFile& f : pieces.Files())
            WriteLog(L"Main video file: %s from %lld, %lld bytes", f.file.name, (long long)f.offset, (long long)f.Bytes());
        return pieces;
    }
    return {};
}

} // namespace dvdtools
