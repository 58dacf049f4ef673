#include "disc/ImageReadBack.h"

#include "disc/DiscTools.h"
#include "shell/Log.h"

#include <QFile>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

namespace disc {

DvdReadBack ReadDvdVideo(const QString& path) {
    DvdReadBack result;
    dvd_reader_t* dvd = DVDOpen(QFile::encodeName(path).constData());
    if (!dvd)
        return result;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (vmg && vmg->tt_srpt) {
        result.opened = true;
        result.titles = vmg->tt_srpt->nr_of_srpts;
    }
    if (vmg)
        ifoClose(vmg);
    char volumeId[33] = {};
    unsigned char setId[128] = {};
    if (DVDUDFVolumeInfo(dvd, volumeId, sizeof volumeId, setId, sizeof setId) == 0 ||
        DVDISOVolumeInfo(dvd, volumeId, sizeof volumeId, setId, sizeof setId) == 0)
        result.volumeId = QString::fromLatin1(volumeId).trimmed();
    DVDClose(dvd);
    return result;
}

bool ReadVideoCd(const QString& cueFileOrDevice, bool isDevice) {
    const std::atomic<bool> never{false};
    const QStringList arguments{isDevice ? QStringLiteral("--cdrom-device=") + cueFileOrDevice
                                         : QStringLiteral("--cue-file=") + cueFileOrDevice,
                                QStringLiteral("--no-banner"), QStringLiteral("--show-info-all")};
    bool sawInfo = false;
    const ToolResult run = RunTool(DiscTool::VcdInfo, arguments,
                                   [&](const QString& line) { sawInfo = sawInfo || line.contains(QLatin1String("ID: `")); },
                                   never);
    if (!run.ok())
        WriteLog(L"Video CD read-back failed: %s", run.lastLines);
    return run.ok() && sawInfo;
}

} // namespace disc
