#pragma once
// DVD-Video fixtures for the tests: a small PAL DVD-Video folder authored with dvdauthor from
// ffmpeg clips, and its ISO image made with genisoimage -dvd-video. They are built once and kept
// in the build's test-media folder (TROVIK_TEST_MEDIA), so every test executable reuses them.
//
// The small disc, label "TROVIK_TEST":
//   title set 1: one program chain of 3 s (VTS_01_1.VOB)
//   title set 2: two program chains of 2 s and 4 s; the second is the longest (VTS_02_1.VOB)
#include <QString>
#include <QStringList>

#include <vector>

namespace testenv {

struct DvdFixtureTitleSet {
    int number = 0;
    std::vector<double> chainSeconds; // planned length of each program chain
    int longestChain = 0;             // index of the longest one
    QStringList vobs;                 // title VOB file names, in order
    QStringList clips;                // the MPEG clips authored into it, one per chain
    QString menu;                     // a clip authored as the title set's menu (VTS_nn_0.VOB)
};

struct DvdFixture {
    QString folder; // the folder that holds VIDEO_TS
    QString iso;    // the image of that folder; empty for a fixture made without one
    QString label;
    std::vector<DvdFixtureTitleSet> titleSets;
    bool Ok() const { return !folder.isEmpty(); }
    QString VideoTs() const { return folder + QStringLiteral("/VIDEO_TS"); }
};

// The small two-title-set disc above, folder and ISO. Fails the current test (and returns a
// fixture whose Ok() is false) when dvdauthor, ffmpeg or genisoimage cannot make it.
const DvdFixture& SmallDvd();

// A disc whose title set 1 has one title VOB file over 100 MiB (made by stream copy of a short
// encoded clip, so it takes seconds), and a small title set 2 of 2 s. Folder only, no ISO.
// Title set 1's clip is its VOB file itself, and its chain length what ffprobe says of it.
const DvdFixture& LargeDvd();

// A disc for the Extract command, label "TROVIK_EXTRACT", folder only, all made by stream
// copy of one short encoded clip:
//   title set 1: a small menu (VTS_01_0.VOB) and one title whose data is cut into three VOB
//     files of more than 100 MiB each (VTS_01_1..3.VOB), at block boundaries, the way a
//     disc's title files are cut
//   title set 2: one title VOB file of more than 100 MiB (VTS_02_1.VOB)
const DvdFixture& ExtractDvd();

// A disc with a movie and an extra, label "TROVIK_TITLES", folder only, made by stream copy of
// one short 8 Mbit/s clip: title set 1 holds a title of about 110 s in one VOB file of more
// than 100 MiB, title set 2 one of about 20 s. chainSeconds are what ffprobe says of each VOB.
const DvdFixture& TitlesDvd();

// A short home-made disc laid out as this program writes one, label "TROVIK_SHORT", folder
// only: one title set with three titles (program chains) of 6, 4 and 8 s in one small VOB file.
const DvdFixture& ShortTitlesDvd();

// A disc whose title sets hold several titles, label "TROVIK_THREE", folder only: title set 1
// holds titles of 6 and 4 s, title set 2 one of 8 s; a player numbers them 1, 2, 3.
const DvdFixture& ThreeTitlesDvd();

// LargeDvd's folder as an ISO image (label TROVIK_LARGE), made once with genisoimage.
QString LargeDvdIso();

// Copies `fixture`'s folder (VIDEO_TS and all) into a new scratch folder, for tests that
// change files. Returns the folder that holds the copied VIDEO_TS.
QString CopyDvdFolder(const DvdFixture& fixture);

// The duration ffprobe reports for a media file, in seconds; negative when it cannot.
double ProbeSeconds(const QString& path);

} // namespace testenv
