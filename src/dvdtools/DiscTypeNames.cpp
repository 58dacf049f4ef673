/*
 * Maps a burning-layer disc type code to its display name by indexing a fixed table of 23 names;
 * codes outside the table get a separate fallback text.
 */
#include "dvdtools/DiscTypeNames.h"

#include <array>

namespace dvdtools {

QString DiscTypeName(int code) {
    static const std::array<const char*, 23> kNames = {
        "Unknown disc type", "CD-ROM",   "CD-R",        "CD-RW",     "DVD-ROM",    "DVD-R",
        "DVD-RAM",           "DVD-RW RO", "DVD-RW SR",  "DVD+RW",    "DD CD-ROM",  "DD CD-R",
        "DD CD-RW",          "DVD+R",    "Empty Disc Drive", "DVD+R DL", "DVD-R DL", "Blu-Ray ROM",
        "BD-R",              "BD-RE",    "HD-DVD ROM",  "HD-DVD R",  "HD-DVD RW"};
    // Negative codes and codes 23 and up return the fallback instead of indexing past the table.
    if (code < 0 || code >= int(kNames.size()))
        return QStringLiteral("Unknown Disc Type");
    return QString::fromLatin1(kNames[size_t(code)]);
}

} // namespace dvdtools
