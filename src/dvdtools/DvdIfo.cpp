/*
 * Holds one title set's program chains. ParseIfo replaces the held chains, InitDecoder checks a
 * requested title against them, and FreeIfo clears both chains and input. GetTitleSetSeconds reads
 * the chains on its own and leaves the held state alone.
 */
#include "dvdtools/DvdIfo.h"

#include "shell/Log.h"

#include <algorithm>

namespace dvdtools {

int LongestProgramChain(const std::vector<disc::ProgramChainInfo>& chains) {
    // The strict greater-than keeps the first of equal longest chains, and starting at 0 seconds
    // makes an empty list or all-zero durations give index 0.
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

bool DvdReadingLibrary::ParseIfo(disc::DvdSource& source, int titleSet) {
    // The old parse is dropped first, so a failed parse leaves no chains and InitDecoder then
    // refuses every program chain.
    FreeIfo();
    auto chains = disc::ReadProgramChains(source, titleSet);
    if (!chains) {
        WriteLog(L"ParseIfo: title set %d of %s cannot be parsed", titleSet, source.Path());
        return false;
    }
    m_chains = std::move(*chains);
    return true;
}

int DvdReadingLibrary::GetTitleSetSeconds(disc::DvdSource& source, int titleSet) {
    const auto chains = disc::ReadProgramChains(source, titleSet);
    if (!chains)
        return -1;
    if (chains->empty())
        return 0;
    // The fractional seconds are truncated: a longest chain of 5407.9 s gives 5407.
    return int((*chains)[size_t(LongestProgramChain(*chains))].seconds);
}

bool DvdReadingLibrary::InitDecoder(const DecoderInput& input) {
    m_input = input;
    if (input.vobs.empty() || input.programChain < 0 || input.programChain >= int(m_chains.size()))
        return false;
    const disc::ProgramChainInfo& pgc = m_chains[size_t(input.programChain)];
    if (input.audio && std::none_of(pgc.audio.begin(), pgc.audio.end(),
                                    [&](const disc::AudioStreamInfo& a) { return a.id == input.audio->id; }))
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
