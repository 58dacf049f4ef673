#pragma once
// Defaults of the settings that depend on the user's machine.
#include <QLocale>
#include <QString>

// The folder for converted files on a first run: the user's videos folder, else the
// documents folder, else the home folder. Created when missing, unless `create` is false
// (the videos folder is then named as it would be made).
QString DefaultOutputFolder(bool create = true);

// The TV standard of the disc formats for a country: 0 (NTSC) in the United States and
// Canada, 1 (PAL) elsewhere.
int DiscTypeForTerritory(QLocale::Territory territory);
// The same for the system's locale.
int DefaultDiscType();

// The video bit rates (kbit/s) the disc settings can hold: the ends of their settings
// pages' lists. A stored number outside them is not used.
struct SettingRange {
    int lowest;
    int highest;
};
inline constexpr SettingRange kDvdBitrateRange{1000, 10000};
inline constexpr SettingRange kVcdBitrateRange{700, 1150};
inline constexpr SettingRange kSvcdBitrateRange{1600, 2500};
