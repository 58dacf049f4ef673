#pragma once
// DVD-Video images: genisoimage -dvd-video makes the ISO 9660 + UDF file system that DVD
// players and libdvdread need, with VIDEO_TS first and its files in disc order.
#include "disc/DiscTools.h"

#include <QString>

namespace disc {

// The texts a DVD-Video file system carries about itself. Empty ones are left out.
struct DvdVolumeTexts {
    QString label;       // the volume label (at most 32 characters are kept)
    QString publisher;   // the publisher id
    QString application; // the application id
};

// The name this program writes as the identification texts of the file systems it makes.
inline QString ProgramIdentificationText() { return QStringLiteral("Trovik DVD Creator Pro"); }

// The folder to give genisoimage: `folder` itself when it holds VIDEO_TS, its parent when it
// is the VIDEO_TS folder; empty when neither.
QString DvdVideoRoot(const QString& folder);

// The image size in bytes genisoimage will write for `root`; -1 on failure or stop (`error`
// says why).
qint64 DvdIsoBytes(const QString& root, const DvdVolumeTexts& texts, const platform::CancelToken& cancel,
                   QString* error = nullptr);

// Writes the image of `root` to `output` (a file, a named pipe, or "/dev/fd/N" of a descriptor
// in `streams`) and returns when genisoimage has ended. A stopped run returns cancelled; the
// output is left as it is for the caller.
ToolResult WriteDvdIso(const QString& root, const DvdVolumeTexts& texts, const QString& output,
                       const platform::CancelToken& cancel, const ToolStreams& streams = {});

} // namespace disc
