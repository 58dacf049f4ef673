#pragma once
// The text of `trovik-cli dvd-info SOURCE`: a DVD-Video source's label, its titles numbered
// as a player numbers them, with their playing times and title sets, and the title sets with
// their VOB files; the main title (the longest), which the drive lists show and Extract takes
// by default, is marked. A source whose title video is cut short gets a warning line.
#include <QString>

#include <optional>

namespace dvdtools {

// The report for a drive, a folder or an image; nullopt with `error` when it cannot be read.
std::optional<QString> DvdInfoReport(const QString& source, QString& error);

} // namespace dvdtools
