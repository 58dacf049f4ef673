#include "dvdtools/DvdIfo.h"

#include "shell/Log.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <algorithm>

namespace dvdtools {
namespace {

int FromBcd(std::uint8_t v) { return (v >> 4) * 10 + (v & 0x0F); }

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

ProgramChainInfo Describe(const pgc_t& pgc, const vtsi_mat_t* mat) {
    ProgramChainInfo info;
    info.seconds = DvdTimeSeconds(pgc.playback_time.hour, pgc.playback_time.minute, pgc.playback_time.second,
                                  pgc.playback_time.frame_u);
    const int audioCount = mat ? std::min<int>(mat->nr_of_vts_audio_streams, 8) : 8;
    for (int i = 0; i < audioCount; ++i) {
        if (!(pgc.audio_control[i] & 0x8000))
            continue;
        const int number = (pgc.audio_control[i] >> 8) & 0x07;
        info.audio.push_back(mat ? AudioStream(mat->vts_audio_attr[i], number)
                                 : AudioStreamInfo{0x80 + number, QStringLiteral("AC3")});
    }
    for (int i = 0; i < 32; ++i)
        if (pgc.subp_control[i] & 0x80000000u)
            info.subtitles.push_back(0x20 + i);
    return info;
}

std::optional<std::vector<ProgramChainInfo>> Parse(DvdSource& source, int titleSet) {
    if (titleSet < 1)
        return std::nullopt;
    ifo_handle_t* ifo = ifoOpen(source.Handle(), titleSet);
    if (!ifo)
        return std::nullopt;
    std::vector<ProgramChainInfo> chains;
    if (ifo->vts_pgcit) {
        for (int i = 0; i < ifo->vts_pgcit->nr_of_pgci_srp; ++i)
            if (const pgc_t* pgc = ifo->vts_pgcit->pgci_srp[i].pgc)
                chains.push_back(Describe(*pgc, ifo->vtsi_mat));
    }
    ifoClose(ifo);
    return chains;
}

} // namespace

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

int LongestProgramChain(const std::vector<ProgramChainInfo>& chains) {
    double best = 0.0;
    int index = 0;
    for (int i = 0; i < int(chains.size()); ++i) {
        if (chains[i].seconds > best) {
            best = chains[i].seconds;
            index = i;
        }
    }
    return index;
}

bool DvdReadingLibrary::ParseIfo(DvdSource& source, int titleSet) {
    FreeIfo();
    auto chains = Parse(source, titleSet);
    if (!chains) {
        WriteLog(L"ParseIfo: title set %d of %s cannot be parsed", titleSet, source.Path());
        return false;
    }
    m_chains = std::move(*chains);
    return true;
}

int DvdReadingLibrary::GetTitleSetSeconds(DvdSource& source, int titleSet) {
    const auto chains = Parse(source, titleSet);
    if (!chains)
        return -1;
    if (chains->empty())
        return 0;
    return int((*chains)[size_t(LongestProgramChain(*chains))].seconds);
}

bool DvdReadingLibrary::InitDecoder(const DecoderInput& input) {
    m_input = input;
    if (input.vobs.empty() || input.programChain < 0 || input.programChain >= int(m_chains.size()))
        return false;
    const ProgramChainInfo& pgc = m_chains[size_t(input.programChain)];
    if (input.audio && std::none_of(pgc.audio.begin(), pgc.audio.end(),
                                    [&](const AudioStreamInfo& a) { return a.id == input.audio->id; }))
        return false;
    if (input.subtitle && std::find(pgc.subtitles.begin(), pgc.subtitles.end(), *input.subtitle) == pgc.subtitles.end())
        return false;
    return true;
}

void DvdReadingLibrary::FreeIfo() {
    m_chains.clear();
    m_input = DecoderInput();
}

} // namespace dvdtools
