#pragma once
// The title-set side of the DVD reading library: parses a title set's information file
// (falling back to its backup copy), gives the program chains with their durations, audio and
// subtitle streams, the playing time of a title set, and prepares a title for reading.
//
// Thread contract: a DvdReadingLibrary is used on one thread at a time, with a DvdSource of
// that thread; the source must outlive the parsed data (FreeIfo or destruction releases it).
#include "dvdtools/DvdSource.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace dvdtools {

struct AudioStreamInfo {
    int id = 0;     // MPEG stream id: 0x80+n AC3, 0x88+n DTS, 0xA0+n LPCM, 0xC0+n MPEG audio
    QString format; // "AC3", "MPEG1", "MPEG2", "LPCM", "DTS", "SDDS"
};

struct ProgramChainInfo {
    double seconds = 0.0;
    std::vector<AudioStreamInfo> audio;
    std::vector<int> subtitles; // stream ids 0x20+n
};

// Seconds of a DVD playback time: hours, minutes, seconds and frames in BCD; the two top
// bits of `frameByte` give the frame rate (01 = 25, 11 = 29.97 frames a second).
double DvdTimeSeconds(std::uint8_t hour, std::uint8_t minute, std::uint8_t second, std::uint8_t frameByte);

// Index of the longest program chain: the first of equal longest ones, 0 when all are 0.
int LongestProgramChain(const std::vector<ProgramChainInfo>& chains);

// What the reader is asked to prepare: the title's VOB files and the chosen streams.
struct DecoderInput {
    std::vector<VideoTsFile> vobs;
    int programChain = 0;
    std::optional<AudioStreamInfo> audio;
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
    bool ParseIfo(DvdSource& source, int titleSet);
    const std::vector<ProgramChainInfo>& ProgramChains() const { return m_chains; }

    // The title set's playing time in whole seconds: the duration of its longest program
    // chain. -1 when its information file cannot be parsed.
    static int GetTitleSetSeconds(DvdSource& source, int titleSet);

    // Checks the title for reading: VOB files present, the program chain and streams among
    // the parsed ones. Ready or not.
    bool InitDecoder(const DecoderInput& input);
    const DecoderInput& Decoder() const { return m_input; }

    // Releases what ParseIfo and InitDecoder set up.
    void FreeIfo();

private:
    std::vector<ProgramChainInfo> m_chains;
    DecoderInput m_input;
};

} // namespace dvdtools
