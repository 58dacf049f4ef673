/*
 * Picks the process-wide recorder set and supplies the base-class fallbacks, the file-recorder
 * address helpers, the disc type names and a scripted in-memory recorder set for tests.
 * OpticalDevices() returns whatever SetOpticalDevices installed, else a LibburnDevices kept in a
 * function-local static. The base-class operations report an unread disc or an Unsupported NoDrive
 * result, so a subclass overrides only what it supports. Each fake drive keeps its disc in its
 * Drive entry: WriteTrack fills `written` and marks the disc Full, ReadTrack hands that data back,
 * Erase marks the disc Blank, and Erase, WriteTrack, CloseSession, ReadTrack and Eject append to
 * `actions` for tests to check.
 */
#include "platform/OpticalDevices.h"

#include "platform/LibburnDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// Not owned; nullptr means the libburn set is used.
IOpticalDevices* g_installed = nullptr;

// The result of every operation a subclass does not override.
DeviceResult Unsupported() { return {DeviceStatus::NoDrive, QStringLiteral("The drive cannot be used.")}; }

} // namespace

IOpticalDevices& OpticalDevices() {
    // Built on the first call even when a set is installed, since this line runs before the choice
    // below.
    static LibburnDevices system;
    return g_installed ? *g_installed : system;
}

void SetOpticalDevices(IOpticalDevices* devices) { g_installed = devices; }

// A default DiscInfo has read false, so callers treat the drive as not asked.
DiscInfo IOpticalDevices::QueryDisc(const QString&) { return {}; }
std::vector<int> IOpticalDevices::WritableDiscTypes(const QString&) { return {}; }
DeviceResult IOpticalDevices::Erase(const QString&, bool, const DeviceProgress&, const CancelToken&) {
    return Unsupported();
}
DeviceResult IOpticalDevices::WriteTrack(const QString&, const TrackSource&, const DeviceProgress&,
                                         const CancelToken&) {
    return Unsupported();
}
DeviceResult IOpticalDevices::CloseSession(const QString&) { return Unsupported(); }
DeviceResult IOpticalDevices::ReadTrack(const QString&, qint64, const std::function<bool(const char*, qint64)>&,
                                        const CancelToken&) {
    return Unsupported();
}

bool IsFileRecorder(const QString& device) { return device.startsWith(kFileRecorderPrefix); }

QString FileRecorderPath(const QString& device) {
    // Any address without the prefix gives an empty QString.
    return IsFileRecorder(device) ? device.mid(kFileRecorderPrefix.size()) : QString();
}

bool IsRecorder(const QString& device) {
    if (IsFileRecorder(device)) {
        const QString path = FileRecorderPath(device);
        const QFileInfo file(path);
        // Needs an absolute path with a file name ("stdio:/tmp/" fails, its fileName is empty),
        // not an existing folder, and an existing parent folder; the file itself need not exist
        // yet.
        return QDir::isAbsolutePath(path) && !file.fileName().isEmpty() && !file.isDir() &&
               QFileInfo(file.absolutePath()).isDir();
    }
    // Other addresses must equal a drive's device exactly, taken from the installed set's Drives()
    // on each call.
    for (const OpticalDriveId& drive : OpticalDevices().Drives())
        if (drive.device == device)
            return true;
    return false;
}
DeviceResult IOpticalDevices::Eject(const QString&) { return Unsupported(); }

QString DiscTypeName(int code) {
    // Tested first because 0xffff lies far outside the table.
    if (code == kDiscStdioFile)
        return QStringLiteral("File");
    // Indexed by code, so "DVD+R" sits at 13 and "Empty Disc Drive" at 14, in DiscTypeCode order.
    static const char* const names[] = {
        "Unknown disc type", "CD-ROM",  "CD-R",      "CD-RW",      "DVD-ROM",          "DVD-R",
        "DVD-RAM",           "DVD-RW RO", "DVD-RW SR", "DVD+RW",   "DD CD-ROM",        "DD CD-R",
        "DD CD-RW",          "DVD+R",   "Empty Disc Drive", "DVD+R DL", "DVD-R DL",    "Blu-Ray ROM",
        "BD-R",              "BD-RE",   "HD-DVD ROM", "HD-DVD R",   "HD-DVD RW"};
    // Negative codes and codes past the 23 entries.
    if (code < 0 || code >= int(std::size(names)))
        return QStringLiteral("Unknown Disc Type");
    return QString::fromLatin1(names[code]);
}

bool IsDvdDiscType(int code) {
    // File recorders count as DVD; 4..9 covers DVD-ROM, -R, -RAM, both -RW and +RW, then 13, 15
    // and 16 add +R and the DL kinds.
    return code == kDiscStdioFile || (code >= kDiscDvdRom && code <= kDiscDvdPlusRw) || code == kDiscDvdPlusR || code == kDiscDvdPlusRDl ||
           code == kDiscDvdRDl;
}

// The pointer points into `drives` and lasts only until that vector is resized.
FakeOpticalDevices::Drive* FakeOpticalDevices::Find(const QString& device) {
    for (Drive& drive : drives)
        if (drive.id.device == device)
            return &drive;
    return nullptr;
}

std::vector<OpticalDriveId> FakeOpticalDevices::Drives() {
    std::vector<OpticalDriveId> ids;
    for (const Drive& drive : drives)
        ids.push_back(drive.id);
    return ids;
}

int FakeOpticalDevices::InsertedDiscType(const QString& device) {
    const Drive* drive = Find(device);
    return drive ? drive->discType : kDiscUnknown;
}

DiscInfo FakeOpticalDevices::QueryDisc(const QString& device) {
    DiscInfo info;
    const Drive* drive = Find(device);
    // An unknown drive or queryFails gives the default, unread DiscInfo.
    if (!drive || drive->queryFails)
        return info;
    info.read = true;
    info.discType = drive->discType;
    if (drive->discType == kDiscNone) {
        info.state = DiscState::Empty;
        return info;
    }
    info.state = drive->state;
    // A Full disc reports no free blocks whatever freeBlocks holds.
    info.freeBlocks = drive->state == DiscState::Full ? 0 : drive->freeBlocks;
    // Decided by disc type alone, whatever the disc's state.
    info.erasable = drive->discType == kDiscCdRw || drive->discType == kDiscDvdRwRestricted ||
                    drive->discType == kDiscDvdRwSequential || drive->discType == kDiscDvdPlusRw ||
                    drive->discType == kDiscDvdRam || drive->discType == kDiscBdRe;
    // Writable when the drive's writes list holds the disc's type.
    for (int type : drive->writes)
        info.writable = info.writable || type == drive->discType;
    return info;
}

std::vector<int> FakeOpticalDevices::WritableDiscTypes(const QString& device) {
    const Drive* drive = Find(device);
    return drive ? drive->writes : std::vector<int>{};
}

DeviceResult FakeOpticalDevices::Erase(const QString& device, bool fast, const DeviceProgress& progress,
                                       const CancelToken& cancel) {
    Drive* drive = Find(device);
    if (!drive)
        return {DeviceStatus::NoDrive, QStringLiteral("No such drive")};
    if (drive->discType == kDiscNone)
        return {DeviceStatus::NoDisc, QStringLiteral("No disc")};
    // Uses this fake's QueryDisc, so queryFails also makes Erase refuse.
    if (!QueryDisc(device).erasable)
        return {DeviceStatus::NotWritable, QStringLiteral("The disc is not erasable")};
    drive->actions.push_back(fast ? QStringLiteral("erase fast") : QStringLiteral("erase full"));
    // Eleven steps report 0, 10, ... 100; a cancel returns before state is changed.
    for (int step = 0; step <= 10; ++step) {
        if (cancel.IsCancelled())
            return {DeviceStatus::Cancelled, {}};
        if (progress)
            progress(step * 10.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(stepDelayMs));
    }
    drive->state = DiscState::Blank;
    return {};
}

DeviceResult FakeOpticalDevices::WriteTrack(const QString& device, const TrackSource& source,
                                            const DeviceProgress& progress, const CancelToken& cancel) {
    Drive* drive = Find(device);
    if (!drive)
        return {DeviceStatus::NoDrive, QStringLiteral("No such drive")};
    if (drive->discType == kDiscNone)
        return {DeviceStatus::NoDisc, QStringLiteral("No disc")};
    if (drive->state != DiscState::Blank)
        return {DeviceStatus::NotBlank, QStringLiteral("The disc is not blank")};
    // freeBlocks counts 2048-byte sectors: the default 2295104 blocks admits up to 4700372992
    // bytes.
    if (source.bytes > drive->freeBlocks * 2048)
        return {DeviceStatus::NoSpace, QStringLiteral("The track does not fit on the disc")};
    drive->actions.push_back(QStringLiteral("write"));
    QFile in(source.path);
    if (!in.open(QIODevice::ReadOnly))
        return {DeviceStatus::SourceError, in.errorString()};
    // Cleared before the loop, so a failed or cancelled write leaves partial data in written while
    // state stays as it was.
    drive->written.clear();
    QFile copy(drive->writtenCopy);
    // With writtenCopy empty the file stays closed and the copy below is skipped.
    if (!drive->writtenCopy.isEmpty() && !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {DeviceStatus::SourceError, copy.errorString()};
    qint64 done = 0;
    int lastStep = -1;
    QByteArray buffer(1 << 20, '\0');
    while (done < source.bytes) {
        if (cancel.IsCancelled())
            return {DeviceStatus::Cancelled, {}};
        // At most 1 MiB per read and never past source.bytes, so a longer source is cut.
        const qint64 got = in.read(buffer.data(), std::min<qint64>(buffer.size(), source.bytes - done));
        if (got <= 0)
            return {DeviceStatus::SourceError, QStringLiteral("The track ended early")};
        if (copy.isOpen())
            copy.write(buffer.constData(), got);
        drive->written.append(buffer.constData(), got);
        done += got;
        const double percent = 100.0 * double(done) / double(source.bytes);
        // Checked after the chunk is stored, so written already holds the data up to the failing
        // chunk.
        if (drive->failWriteAtPercent >= 0 && percent >= drive->failWriteAtPercent)
            return {DeviceStatus::WriteError, QStringLiteral("Write error")};
        // At most one report per whole percent; a 10 MiB track is read in ten chunks, giving 10,
        // 20, ... 100.
        if (int(percent) != lastStep) {
            lastStep = int(percent);
            if (progress)
                progress(percent);
            if (onWriteStep)
                onWriteStep(percent);
            std::this_thread::sleep_for(std::chrono::milliseconds(stepDelayMs));
        }
    }
    // An empty track never enters the loop, so its 100 is reported here.
    if (source.bytes == 0 && progress)
        progress(100.0);
    drive->state = DiscState::Full;
    return {};
}

DeviceResult FakeOpticalDevices::CloseSession(const QString& device) {
    Drive* drive = Find(device);
    if (!drive)
        return {DeviceStatus::NoDrive, {}};
    drive->actions.push_back(QStringLiteral("close"));
    return {};
}

DeviceResult FakeOpticalDevices::ReadTrack(const QString& device, qint64 bytes,
                                           const std::function<bool(const char*, qint64)>& sink,
                                           const CancelToken& cancel) {
    Drive* drive = Find(device);
    if (!drive)
        return {DeviceStatus::NoDrive, {}};
    drive->actions.push_back(QStringLiteral("read"));
    // Asking for more than was written fails; asking for less returns a prefix.
    if (drive->readBackFails || bytes > drive->written.size())
        return {DeviceStatus::SourceError, QStringLiteral("Read error")};
    QByteArray data = drive->written.left(bytes);
    // Changes only the copy handed to sink; written stays intact.
    if (drive->flipReadBackByte >= 0 && drive->flipReadBackByte < data.size())
        data[drive->flipReadBackByte] = char(data[drive->flipReadBackByte] ^ 0x5a);
    if (cancel.IsCancelled())
        return {DeviceStatus::Cancelled, {}};
    // The whole prefix goes to sink in one piece and its return value is not used.
    sink(data.constData(), data.size());
    return {};
}

DeviceResult FakeOpticalDevices::Eject(const QString& device) {
    Drive* drive = Find(device);
    if (!drive)
        return {DeviceStatus::NoDrive, {}};
    drive->actions.push_back(QStringLiteral("eject"));
    return {};
}

} // namespace platform
