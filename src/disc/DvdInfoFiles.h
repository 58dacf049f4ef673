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

// A title of the disc as a player numbers it: the video manager's title table, in order.
struct DiscTitle {
    int number = 0;   // 1..n, its place in the title table
    int titleSet = 0; // the title set that holds it
    int vtsTitle = 0; // its number inside that title set
    int chapters = 0;
    double seconds = 0.0; // the playing time of its program chains
    std::vector<int> programChains; // indices into the title set's program chains, in playing order
    // The sectors of the title set's title video it plays, in playing order (SectorRange).
    std::vector<SectorRange> sectors;
    std::vector<AudioStreamInfo> audio; // of its first program chain
    std::vector<int> subtitles;
};

// The disc's titles from the video manager's title table (VIDEO_TS.IFO, else its BUP), each
// with what its title set's information file says of it; nullopt when the video manager
// cannot be parsed. A title whose title set cannot be parsed, or that names no program chain
// of it, is left out (the others keep their numbers).
std::optional<std::vector<DiscTitle>> ReadDiscTitles(DvdSource& source);

// The longest of `titles` (the first of equal longest ones); -1 when there is none.
int LongestDiscTitle(const std::vector<DiscTitle>& titles);

// What is missing of the title video: for each title set whose program chains play sectors
// beyond the end of its title VOB files (a file cut short, or a part missing), a sentence
// naming the set, the sectors its cells need and the sectors there are. Empty when every
// title set's video is whole. A drive or an image is measured like a folder.
QString MissingTitleVideo(DvdSource& source);

// Why the source cannot be played, for the user; empty when it can. A source cannot be
// played when neither VIDEO_TS.IFO nor VIDEO_TS.BUP can be read, or when a title set's
// program chains play cells but its title video files are missing or empty.
QString UnplayableReason(DvdSource& source);

} // namespace disc
