#pragma once
// Defaults of the settings that depend on the user's machine.
#include <QLocale>
#include <QString>

// The folder for converted files on a first run: the user's videos folder, else the
// documents folder, else the home folder. Created when missing.
QString DefaultOutputFolder();

// The TV standard of the disc formats for a country: 0 (NTSC) in the United States and
// Canada, 1 (PAL) elsewhere.
int DiscTypeForTerritory(QLocale::Territory territory);
// The same for the system's locale.
int DefaultDiscType();
