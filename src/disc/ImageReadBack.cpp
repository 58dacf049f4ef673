/*
 * Checks a written DVD-Video or Video CD by reading it back: through DvdSource for a DVD, through
 * the vcd-info tool for a Video CD. Each reports failure as a flag and logs the reason.
 */
#include "disc/ImageReadBack.h"

#include "disc/DiscTools.h"
#include "disc/DvdInfoFiles.h"
#include "shell/Log.h"

namespace disc {

DvdReadBack ReadDvdVideo(const QString& path) {
    DvdReadBack result;
    QString error;
    const std::unique_ptr<DvdSource> source = DvdSource::Open(path, error);
    if (!source) {
        WriteLog(L"DVD read-back: %s", error);
        return result;
    }
    // Even when the source opens, `opened` stays false if the video manager's title count can't be
    // read.
    if (const std::optional<int> titles = ReadVideoManagerTitles(*source)) {
        result.opened = true;
        result.titles = *titles;
    }
    if (!source->IsFolder())
        result.volumeId = source->Label();
    return result;
}

bool ReadVideoCd(const QString& cueFileOrDevice, const platform::CancelToken& cancel, bool isDevice) {
    const QStringList arguments{isDevice ? QStringLiteral("--cdrom-device=") + cueFileOrDevice
                                         : QStringLiteral("--cue-file=") + cueFileOrDevice,
                                QStringLiteral("--no-banner"), QStringLiteral("--show-info-all")};
    // A run of vcd-info that succeeds is not enough on its own; only a line containing "ID: `"
    // proves the disc was read, and both must hold.
    bool sawInfo = false;
    const ToolResult run = RunTool(DiscTool::VcdInfo, arguments,
                                   [&](const QString& line) { sawInfo = sawInfo || line.contains(QLatin1String("ID: `")); },
                                   cancel);
    if (!run.ok())
        WriteLog(L"Video CD read-back failed: %s", run.lastLines);
    return run.ok() && sawInfo;
}

} // namespace disc
