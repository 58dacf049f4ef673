#pragma once
// Reading a written image or disc back: a DVD-Video (ISO file, device or VIDEO_TS folder)
// through libdvdread, a VCD/SVCD BIN/CUE through vcd-info.
#include "platform/CancelToken.h"

#include <QString>

namespace disc {

struct DvdReadBack {
    bool opened = false; // libdvdread opened it and read the video manager
    int titles = 0;      // titles of the title search table
    QString volumeId;    // the volume label (empty for a folder)
};

// `path` is an ISO image, a device or a folder holding VIDEO_TS.
DvdReadBack ReadDvdVideo(const QString& path);

// True when vcd-info reads the Video CD in `cueFile` (or on a device when `isDevice`); false
// also when `cancel` stops the read.
bool ReadVideoCd(const QString& cueFileOrDevice, const platform::CancelToken& cancel, bool isDevice = false);

} // namespace disc
