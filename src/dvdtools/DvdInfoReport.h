#pragma once
// The text of `trovik-cli dvd-info SOURCE`: a DVD-Video source's label, its title sets with
// their playing times, titles (program chains) and VOB files; the main title set that the
// drive lists show, which Extract takes by default, is marked.
#include <QString>

#include <optional>

namespace dvdtools {

// The report for a drive, a folder or an image; nullopt with `error` when it cannot be read.
std::optional<QString> DvdInfoReport(const QString& source, QString& error);

} // namespace dvdtools
