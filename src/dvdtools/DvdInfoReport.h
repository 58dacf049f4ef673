#pragma once
// The text of `trovik-cli dvd-info SOURCE`: a DVD-Video source's label, its title sets with
// their program chains and VOB files, and the main title that the drive lists show.
#include <QString>

#include <optional>

namespace dvdtools {

// The report for a drive, a folder or an image; nullopt with `error` when it cannot be read.
std::optional<QString> DvdInfoReport(const QString& source, QString& error);

} // namespace dvdtools
