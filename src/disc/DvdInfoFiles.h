#pragma once
// What the information files of a DVD-Video say, read through the same library as its
// files: the video manager's title count, and each title set's program chains with their
// durations, cells, audio and subtitle streams. Also whether the disc can be played at all.
//
// Thread contract: as DvdSource; the functions use the source given on the caller's thread.
#include "disc/DvdSource.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace disc {

struct AudioStreamInfo {
    int id = 0;     // MPEG stream id: 0x80+n AC3, 0x88+n DTS, 0xA0+n LPCM, 0xC0+n MPEG audio
    QString format; // "AC3", "MPEG1", "MPEG2", "LPCM", "DTS", "SDDS"
};

// A run of sectors of a title set's title video (its VOB files VTS_nn_1.VOB onwards, counted
// as one), the first and the last sector included.
struct SectorRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

struct ProgramChainInfo {
    double seconds = 0.0;
    std::vector<AudioStreamInfo> audio;
    std::vector<int> subtitles; // stream ids 0x20+n
    int cells = 0;              // cells the chain plays
    // The sectors it plays, in playing order: its cells, neighbours joined; of an angle
    // block only the first angle.
    std::vector<SectorRange> sectors;
};

// Seconds of a DVD playback time: hours, minutes, seconds and frames in BCD; the two top
// bits of `frameByte` give the frame rate (01 = 25, 11 = 29.97 frames a second).
double DvdTimeSeconds(std::uint8_t hour, std::uint8_t minute, std::uint8_t second, std::uint8_t frameByte);

// The program chains of title set `titleSet` (1..99), from its IFO file or else its BUP copy;
// nullopt when neither can be parsed.
std::optional<std::vector<ProgramChainInfo>> ReadProgramChains(DvdSource& source, int titleSet);

// The titles of the video manager's title search table (VIDEO_TS.IFO, else VIDEO_TS.BUP);
// nullopt when neither can be parsed.
std::optional<int> ReadVideoManagerTitles(DvdSource& source);

// Why the source cannot be played, for the user; empty when it can. A source cannot be
// played when neither VIDEO_TS.IFO nor VIDEO_TS.BUP can be read, or when a title set's
// program chains play cells but its title video files are missing or empty.
QString UnplayableReason(DvdSource& source);

} // namespace disc
