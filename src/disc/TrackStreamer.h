#pragma once
// Streams the DVD-Video image of a folder into a recorder's track: genisoimage writes into a
// named pipe that the recorder reads as the track, so no image file is needed on disk.
#include "disc/DiscTools.h"
#include "platform/OpticalDevices.h"

#include <QString>

namespace disc {

struct StreamResult {
    platform::DeviceResult device; // the recorder's side
    ToolResult tool;               // genisoimage's side
    bool ok() const { return device.ok() && tool.ok(); }
};

// Writes the image of `root` (label `label`, `bytes` from DvdIsoBytes) to `device` through
// platform::OpticalDevices(); `progress` 0..100 comes from the recorder on the calling thread.
// `cancel` stops both sides promptly.
StreamResult StreamDvdIso(const QString& root, const QString& label, const QString& device, qint64 bytes,
                          const platform::DeviceProgress& progress, const std::atomic<bool>& cancel);

} // namespace disc
