#pragma once
// The title-set side of the DVD reading library: keeps the program chains of a parsed title
// set (its information file, else the backup copy), gives the playing time of a title set,
// and prepares a title for reading.
//
// Thread contract: a DvdReadingLibrary is used on one thread at a time, with a DvdSource of
// that thread; the source must outlive the parsed data (FreeIfo or destruction releases it).
#include "disc/DvdInfoFiles.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace dvdtools {

// Index of the longest program chain: the first of equal longest ones, 0 when all are 0.
int LongestProgramChain(const std::vector<disc::ProgramChainInfo>& chains);

// What the reader is asked to prepare: the title's VOB files and the chosen streams.
struct DecoderInput {
    std::vector<disc::VideoTsFile> vobs;
    int programChain = 0;
    std::optional<disc::AudioStreamInfo> audio;
    std::optional<int> subtitle;
    QString ac3FileName = QStringLiteral("none.ac3");
};

class DvdReadingLibrary {
public:
    DvdReadingLibrary() = default;
    ~DvdReadingLibrary() { FreeIfo(); }
    DvdReadingLibrary(const DvdReadingLibrary&) = delete;
    DvdReadingLibrary& operator=(const DvdReadingLibrary&) = delete;

    // Parses the information file of `titleSet` of `source`. False when neither the IFO nor
    // its BUP copy can be parsed; the previous parse is dropped either way.
    bool ParseIfo(disc::DvdSource& source, int titleSet);
    const std::vector<disc::ProgramChainInfo>& ProgramChains() const { return m_chains; }

    // The title set's playing time in whole seconds: the duration of its longest program
    // chain. -1 when its information file cannot be parsed.
    static int GetTitleSetSeconds(disc::DvdSource& source, int titleSet);

    // Checks the title for reading: VOB files present, the program chain and streams among
    // the parsed ones. Ready or not.
    bool InitDecoder(const DecoderInput& input);
    const DecoderInput& Decoder() const { return m_input; }

    // Releases what ParseIfo and InitDecoder set up.
    void FreeIfo();

private:
    std::vector<disc::ProgramChainInfo> m_chains;
    DecoderInput m_input;
};

} // namespace dvdtools
