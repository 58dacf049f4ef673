/*
 * Reads a DVD's IFO information files through libdvdread to describe what the disc plays. For each
 * title set it gathers the program chains, with their playing time, cell count, audio and
 * subpicture stream ids and merged sector ranges. It also maps the video manager's title table
 * onto those chains. ReadDiscTitles copies that table and closes the video manager, then opens a
 * title set only when the set number changes between consecutive entries, reusing its handle and
 * described chains. MissingTitleVideo and UnplayableReason compare what the chains play against
 * the VOB sizes the source reports, and explain a failure in text.
 */
#include "disc/DvdInfoFiles.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <QStringList>

#include <algorithm>

namespace disc {
namespace {

// Each nibble is taken as one decimal digit, e.g. 0x59 gives 5*10+9 = 59; nibbles above 9 are not
// checked.
int FromBcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

// Returns a base per format code plus the stream's number, e.g. format 0 with number 2 gives 0x82;
// any unlisted format code falls back to the 0x80 base.
AudioStreamInfo AudioStream(const audio_attr_t& attr, int number) {
    switch (attr.audio_format) {
    case 0: return {0x80 + number, QStringLiteral("AC3")};
    case 2: return {0xC0 + number, QStringLiteral("MPEG1")};
    case 3: return {0xC0 + number, QStringLiteral("MPEG2")};
    case 4: return {0xA0 + number, QStringLiteral("LPCM")};
    case 5: return {0x80 + number, QStringLiteral("SDDS")};
    case 6: return {0x88 + number, QStringLiteral("DTS")};
    default: return {0x80 + number, QStringLiteral("Unknown")};
    }
}

// mat may be null: then all 8 audio slots are read and every enabled one is labelled AC3 with the
// 0x80 base.
ProgramChainInfo Describe(const pgc_t& pgc, const vtsi_mat_t* mat) {
    ProgramChainInfo info;
    info.seconds = DvdTimeSeconds(pgc.playback_time.hour, pgc.playback_time.minute, pgc.playback_time.second,
                                  pgc.playback_time.frame_u);
    info.cells = pgc.nr_of_cells;
    const int audioCount = mat ? std::min<int>(mat->nr_of_vts_audio_streams, 8) : 8;
    for (int i = 0; i < audioCount; ++i) {
        // Bit 15 marks the slot as present; bits 8..10 give the stream number added to the base.
        if (!(pgc.audio_control[i] & 0x8000))
            continue;
        const int number = (pgc.audio_control[i] >> 8) & 0x07;
        info.audio.push_back(mat ? AudioStream(mat->vts_audio_attr[i], number)
                                 : AudioStreamInfo{0x80 + number, QStringLiteral("AC3")});
    }
    // Each present subpicture slot i yields the id 0x20 + i.
    for (int i = 0; i < 32; ++i)
        if (pgc.subp_control[i] & 0x80000000u)
            info.subtitles.push_back(0x20 + i);
    // Cells are taken in play order. A cell that starts right after the previous range extends it,
    // e.g. 0..99 then 100..199 become 0..199, while a gap starts a new range.
    for (int c = 0; pgc.cell_playback && c < pgc.nr_of_cells; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL)
            continue; // another angle of the same scene
        if (cell.last_sector < cell.first_sector)
            continue;
        if (!info.sectors.empty() && info.sectors.back().last + 1 == std::int64_t(cell.first_sector))
            info.sectors.back().last = cell.last_sector;
        else
            info.sectors.push_back({cell.first_sector, cell.last_sector});
    }
    return info;
}

} // namespace

// The frame byte's top two bits pick the rate and its low six bits hold BCD frames, e.g. 0x52:
// rate bits 1 and frames 12, so 12/25 adds 0.48 s.
double DvdTimeSeconds(std::uint8_t hour, std::uint8_t minute, std::uint8_t second, std::uint8_t frameByte) {
    double seconds = FromBcd(hour) * 3600.0 + FromBcd(minute) * 60.0 + FromBcd(second);
    const int frames = FromBcd(frameByte & 0x3F);
    switch (frameByte >> 6) {
    case 1: seconds += frames / 25.0; break;
    case 3: seconds += frames / 29.97; break;
    default: break; // illegal rate: the frames count for nothing
    }
    return seconds;
}

// A set number below 1 is refused, because 0 would open the video manager instead of a title set.
std::optional<std::vector<ProgramChainInfo>> ReadProgramChains(DvdSource& source, int titleSet) {
    if (titleSet < 1)
        return std::nullopt;
    ifo_handle_t* ifo = ifoOpen(source.Handle(), titleSet);
    if (!ifo)
        return std::nullopt;
    std::vector<ProgramChainInfo> chains;
    // Null chain entries are skipped here, so a chain's position in the result need not equal its
    // number minus one.
    if (ifo->vts_pgcit) {
        for (int i = 0; i < ifo->vts_pgcit->nr_of_pgci_srp; ++i)
            if (const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[i].pgc)
                chains.push_back(Describe(*pgc, ifo->vtsi_mat));
    }
    ifoClose(ifo);
    return chains;
}

// Gives nullopt both when the video manager cannot be opened and when it has no title table.
std::optional<int> ReadVideoManagerTitles(DvdSource& source) {
    ifo_handle_t* vmg = ifoOpen(source.Handle(), 0);
    if (!vmg)
        return std::nullopt;
    std::optional<int> titles;
    if (vmg->tt_srpt)
        titles = int(vmg->tt_srpt->nr_of_srpts);
    ifoClose(vmg);
    return titles;
}

std::optional<std::vector<DiscTitle>> ReadDiscTitles(DvdSource& source) {
    ifo_handle_t* vmg = ifoOpen(source.Handle(), 0);
    if (!vmg)
        return std::nullopt;
    struct Entry {
        int titleSet, vtsTitle, chapters;
    };
    std::vector<Entry> table;
    // The table is copied before the video manager is closed, so at most one IFO handle is open at
    // any time below.
    if (vmg->tt_srpt && vmg->tt_srpt->title)
        for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
            const title_info_t& t = vmg->tt_srpt->title[i];
            table.push_back({t.title_set_nr, t.vts_ttn, t.nr_of_ptts});
        }
    ifoClose(vmg);

    std::vector<DiscTitle> titles;
    int openSet = -1;
    ifo_handle_t* vts = nullptr;
    std::vector<ProgramChainInfo> chains;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Entry& e = table[i];
        // A change of set closes the previous handle. A set outside 1..99 leaves vts null, and its
        // titles are then skipped at the check below.
        if (e.titleSet != openSet) {
            if (vts)
                ifoClose(vts);
            openSet = e.titleSet;
            vts = e.titleSet >= 1 && e.titleSet <= 99 ? ifoOpen(source.Handle(), e.titleSet) : nullptr;
            chains.clear();
            if (vts && vts->vts_pgcit)
                for (int p = 0; p < vts->vts_pgcit->nr_of_pgci_srp; ++p) {
                    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[p].pgc;
                    // A placeholder keeps each null chain's slot, so index p stays equal to the
                    // chain number minus one for the part lookups.
                    chains.push_back(pgc ? Describe(*pgc, vts->vtsi_mat) : ProgramChainInfo());
                }
        }
        if (!vts)
            continue;
        DiscTitle title;
        title.number = int(i) + 1;
        title.titleSet = e.titleSet;
        title.vtsTitle = e.vtsTitle;
        title.chapters = e.chapters;
        // The program chains its parts (chapters) name, each once, in the order they are reached.
        const vts_ptt_srpt_t* ptts = vts->vts_ptt_srpt;
        if (ptts && ptts->title && e.vtsTitle >= 1 && e.vtsTitle <= ptts->nr_of_srpts) {
            const ttu_t& unit = ptts->title[e.vtsTitle - 1];
            for (int p = 0; unit.ptt && p < unit.nr_of_ptts; ++p) {
                // pgcn is 1-based; out-of-range numbers and repeats are dropped, keeping each
                // chain's first appearance.
                const int pgc = unit.ptt[p].pgcn - 1;
                if (pgc >= 0 && pgc < int(chains.size()) &&
                    std::find(title.programChains.begin(), title.programChains.end(), pgc) == title.programChains.end())
                    title.programChains.push_back(pgc);
            }
        }
        if (title.programChains.empty() && e.vtsTitle >= 1 && e.vtsTitle <= int(chains.size()))
            title.programChains.push_back(e.vtsTitle - 1); // no part table: the title's own chain
        if (title.programChains.empty())
            continue;
        // Playing time is summed over the chains, and their sector ranges are merged across chain
        // boundaries by the same adjacency rule as in Describe.
        for (const int pgc : title.programChains) {
            const ProgramChainInfo& chain = chains[std::size_t(pgc)];
            title.seconds += chain.seconds;
            for (const SectorRange& r : chain.sectors) {
                if (!title.sectors.empty() && title.sectors.back().last + 1 == r.first)
                    title.sectors.back().last = r.last;
                else
                    title.sectors.push_back(r);
            }
        }
        // The stream lists come from the first chain alone.
        const ProgramChainInfo& first = chains[std::size_t(title.programChains.front())];
        title.audio = first.audio;
        title.subtitles = first.subtitles;
        titles.push_back(std::move(title));
    }
    if (vts)
        ifoClose(vts);
    return titles;
}

// Strict comparison keeps the earliest of equally long titles; an empty list gives -1.
int LongestDiscTitle(const std::vector<DiscTitle>& titles) {
    int best = -1;
    for (int i = 0; i < int(titles.size()); ++i)
        if (best < 0 || titles[std::size_t(i)].seconds > titles[std::size_t(best)].seconds)
            best = i;
    return best;
}

QString MissingTitleVideo(DvdSource& source) {
    QStringList missing;
    for (const int titleSet : source.TitleSets()) {
        const auto chains = ReadProgramChains(source, titleSet);
        if (!chains)
            continue;
        // needed is one past the highest sector any cell plays and have counts whole blocks in the
        // VOBs; e.g. needed 1000 and have 750 reports 25% missing.
        std::int64_t needed = 0; // sectors up to the last one a cell plays
        for (const ProgramChainInfo& chain : *chains)
            for (const SectorRange& r : chain.sectors)
                needed = std::max(needed, r.last + 1);
        // Sets whose chains cannot be read or play no sectors are not checked.
        if (needed == 0)
            continue;
        std::int64_t have = 0;
        const std::vector<VideoTsFile> vobs = source.TitleVobs(titleSet);
        for (const VideoTsFile& vob : vobs)
            have += vob.size / kDvdBlockSize;
        if (have >= needed)
            continue;
        // Names the set's last VOB, or the first VOB's expected name when the set has none.
        const QString last = vobs.empty() ? VideoTsFileName(VideoTsKind::Vob, titleSet, 1) : vobs.back().name;
        missing << QStringLiteral("Title set %1 is cut short: its titles play %2 MiB of video, but its VOB files "
                                  "(up to %3) hold %4 MiB; %5 MiB (%6%) are missing.")
                       .arg(titleSet)
                       .arg(double(needed) * kDvdBlockSize / 1048576.0, 0, 'f', 1)
                       .arg(last)
                       .arg(double(have) * kDvdBlockSize / 1048576.0, 0, 'f', 1)
                       .arg(double(needed - have) * kDvdBlockSize / 1048576.0, 0, 'f', 1)
                       .arg(int(100 * (needed - have) / needed));
    }
    // One line per short set; an empty string when every checked set has enough video.
    return missing.join(QLatin1Char('\n'));
}

// Returns the first problem found, or an empty string. Title sets with unreadable chains, or
// chains that play no cells, are passed over.
QString UnplayableReason(DvdSource& source) {
    if (!ReadVideoManagerTitles(source))
        return QStringLiteral("%1 cannot be read: neither VIDEO_TS.IFO nor VIDEO_TS.BUP is a readable DVD-Video "
                              "information file.")
            .arg(source.Path());
    for (const int titleSet : source.TitleSets()) {
        const auto chains = ReadProgramChains(source, titleSet);
        const bool playsCells = chains && std::any_of(chains->begin(), chains->end(),
                                                      [](const ProgramChainInfo& c) { return c.cells > 0; });
        if (!playsCells)
            continue;
        std::int64_t videoBytes = 0;
        for (const VideoTsFile& vob : source.TitleVobs(titleSet))
            videoBytes += vob.size;
        if (videoBytes == 0)
            return QStringLiteral("%1 has no video: title set %2 plays video, but %3 is missing or empty.")
                .arg(source.Path())
                .arg(titleSet)
                .arg(VideoTsFileName(VideoTsKind::Vob, titleSet, 1));
    }
    return {};
}

} // namespace disc
