#pragma once
// DVD-Video images: genisoimage -dvd-video makes the ISO 9660 + UDF file system that DVD
// players and libdvdread need, with VIDEO_TS first and its files in disc order.
#include "disc/DiscTools.h"

#include <QString>

#include <atomic>
#include <functional>

namespace disc {

// The folder to give genisoimage: `folder` itself when it holds VIDEO_TS, its parent when it
// is the VIDEO_TS folder; empty when neither.
QString DvdVideoRoot(const QString& folder);

// The image size in bytes genisoimage will write for `root`; -1 on failure (`error` says why).
qint64 DvdIsoBytes(const QString& root, const QString& label, QString* error = nullptr);

// Writes the image of `root` with volume label `label` (at most 32 characters are kept) to
// `output`, which may be a file or a named pipe. `progress` gets 0..100: for a file of
// `expectedBytes` (DvdIsoBytes) from the size it has reached, every 100 ms on a watcher
// thread; otherwise as genisoimage reports it, on the calling thread. A stopped run returns
// cancelled; the output is left as it is for the caller to delete.
ToolResult WriteDvdIso(const QString& root, const QString& label, const QString& output, qint64 expectedBytes,
                       const std::function<void(double)>& progress, const std::atomic<bool>& cancel);

} // namespace disc
