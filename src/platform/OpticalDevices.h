#pragma once
// The optical recorders of this machine as the disc layers see them. The real set is read
// through libburn; tests install a scriptable fake (FakeOpticalDevices) instead, since the
// machines that run them have no optical drive.
//
// Thread contract: the process-wide instance is chosen at start-up (or by a test) before any
// job runs; its operations may be called from any one thread at a time.
#include <QByteArray>
#include <QString>

#include "platform/CancelToken.h"

#include <functional>
#include <vector>

namespace platform {

// Disc type codes of the burning kit, as the drive lists and burn checks use them.
enum DiscTypeCode : int {
    kDiscUnknown = 0,
    kDiscCdRom = 1,
    kDiscCdR = 2,
    kDiscCdRw = 3,
    kDiscDvdRom = 4,
    kDiscDvdR = 5,
    kDiscDvdRam = 6,
    kDiscDvdRwRestricted = 7, // DVD-RW restricted overwrite
    kDiscDvdRwSequential = 8,
    kDiscDvdPlusRw = 9,
    kDiscDdCdRom = 10,
    kDiscDdCdR = 11,
    kDiscDdCdRw = 12,
    kDiscDvdPlusR = 13,
    kDiscNone = 14, // the drive holds no disc
    kDiscDvdPlusRDl = 15,
    kDiscDvdRDl = 16,
    kDiscBdRom = 17,
    kDiscBdR = 18,
    kDiscBdRe = 19,
    kDiscHdDvdRom = 20,
    kDiscHdDvdR = 21,
    kDiscHdDvdRw = 22,
    // A file used as a recorder ("stdio:/path"): random access, always readable back.
    kDiscStdioFile = 0xffff,
};

// A file as a recorder: "stdio:" followed by an absolute path. It behaves as a blank
// random-access disc while the file is missing or empty, and as a full one once it holds data.
inline const QString kFileRecorderPrefix = QStringLiteral("stdio:");
bool IsFileRecorder(const QString& device);
// The file of a file recorder address ("stdio:/a/b.img" -> "/a/b.img"); empty for other devices.
QString FileRecorderPath(const QString& device);
// True for a recorder this machine can write to: one of Drives(), or a file recorder whose
// folder exists and whose path is not a folder.
bool IsRecorder(const QString& device);

struct OpticalDriveId {
    QString device; // /dev/srN
    QString vendor;
    QString product;
};

// What a recorder says about the disc it holds.
enum class DiscState { Unknown, Empty, Blank, Appendable, Full };

struct DiscInfo {
    bool read = false; // the drive could be opened and asked
    int discType = kDiscUnknown;
    DiscState state = DiscState::Unknown;
    qint64 freeBlocks = 0; // 2048-byte blocks the next track may take
    bool erasable = false; // a rewritable disc that holds data
    bool writable = false; // the recorder writes this kind of disc
};

// Outcome of an operation on a recorder.
enum class DeviceStatus {
    Ok,
    NoDrive,     // the drive cannot be opened
    NoDisc,      // the drive holds no disc
    NotBlank,    // the disc holds data that must be erased first
    NotWritable, // the recorder cannot write this disc (or it is not erasable)
    NoSpace,     // the track does not fit on the disc
    WriteError,  // the drive failed during the write or erase
    Cancelled,   // stopped through the cancel token
    SourceError, // the track's data could not be read
};

struct DeviceResult {
    DeviceStatus status = DeviceStatus::Ok;
    QString message; // the drive's or library's own words, for the log and the user
    bool ok() const { return status == DeviceStatus::Ok; }
};

// One data track: a file or a named pipe (FIFO) read once from start to end. `bytes` is the
// track's size; a pipe that ends early fails the write, a longer one is cut.
struct TrackSource {
    QString path;
    qint64 bytes = 0;
};

// Progress of a long operation, 0..100; called on the thread that runs the operation.
using DeviceProgress = std::function<void(double percent)>;

// Thread contract for the long operations (Erase, WriteTrack): they run on the calling
// thread and return when done; `cancel` may be raised from any other thread and makes them
// end promptly with DeviceStatus::Cancelled.
class IOpticalDevices {
public:
    virtual ~IOpticalDevices() = default;
    // The recorders, in the system's order (by device name).
    virtual std::vector<OpticalDriveId> Drives() = 0;
    // The kit's code of the disc in `device`; kDiscUnknown when the drive cannot be opened.
    virtual int InsertedDiscType(const QString& device) = 0;

    // The disc in `device`: type, blank/appendable/full, free blocks.
    virtual DiscInfo QueryDisc(const QString& device);
    // The kit disc type codes the recorder writes (CD-R, DVD+R, ...).
    virtual std::vector<int> WritableDiscTypes(const QString& device);
    // Blanks a rewritable disc; `fast` erases only what makes it blank again.
    virtual DeviceResult Erase(const QString& device, bool fast, const DeviceProgress& progress,
                               const CancelToken& cancel);
    // Writes one data track (2048-byte sectors) in a session of its own, with buffer-underrun
    // protection on. The disc is left open for CloseSession.
    virtual DeviceResult WriteTrack(const QString& device, const TrackSource& source, const DeviceProgress& progress,
                                    const CancelToken& cancel);
    // Closes the session (and the disc) after WriteTrack.
    virtual DeviceResult CloseSession(const QString& device);
    // Reads the first `bytes` of the disc in order and hands them to `sink` in pieces (on the
    // calling thread); a false from `sink` ends the read. SourceError when the disc cannot be
    // read that far.
    virtual DeviceResult ReadTrack(const QString& device, qint64 bytes,
                                   const std::function<bool(const char* data, qint64 size)>& sink,
                                   const CancelToken& cancel);
    virtual DeviceResult Eject(const QString& device);
};

// The process-wide set: the libburn one unless a test installed another.
IOpticalDevices& OpticalDevices();
// Installs `devices` (not owned; nullptr restores the real set). For tests and start-up.
void SetOpticalDevices(IOpticalDevices* devices);

// A scripted set of drives for tests: each entry says which disc its drive holds.
// The long operations honour the cancel token between steps of `stepDelayMs`.
class FakeOpticalDevices : public IOpticalDevices {
public:
    struct Drive {
        Drive() = default;
        Drive(OpticalDriveId driveId, int type = kDiscNone) : id(std::move(driveId)), discType(type) {}
        OpticalDriveId id;
        int discType = kDiscNone;
        DiscState state = DiscState::Blank; // for a disc present (discType != kDiscNone)
        qint64 freeBlocks = 2295104;
        std::vector<int> writes = {kDiscCdR, kDiscCdRw, kDiscDvdR, kDiscDvdRwSequential, kDiscDvdPlusR, kDiscDvdPlusRw};
        bool queryFails = false;          // QueryDisc cannot read the drive
        int failWriteAtPercent = -1;      // WriteTrack ends with WriteError at this percentage
        QString writtenCopy;              // when set, WriteTrack copies the track's bytes here
        QByteArray written;               // what the last WriteTrack wrote; ReadTrack reads it
        int flipReadBackByte = -1;        // ReadTrack returns this byte changed (a bad burn)
        bool readBackFails = false;       // ReadTrack cannot read the disc
        // What happened to this drive, in order: "erase fast", "erase full", "write",
        // "close", "read", "eject".
        std::vector<QString> actions;
    };
    std::vector<Drive> drives;
    int stepDelayMs = 2;
    // Called after each progress step of WriteTrack (from the writing thread).
    std::function<void(double percent)> onWriteStep;

    std::vector<OpticalDriveId> Drives() override;
    int InsertedDiscType(const QString& device) override;
    DiscInfo QueryDisc(const QString& device) override;
    std::vector<int> WritableDiscTypes(const QString& device) override;
    DeviceResult Erase(const QString& device, bool fast, const DeviceProgress& progress,
                       const CancelToken& cancel) override;
    DeviceResult WriteTrack(const QString& device, const TrackSource& source, const DeviceProgress& progress,
                            const CancelToken& cancel) override;
    DeviceResult CloseSession(const QString& device) override;
    DeviceResult Eject(const QString& device) override;
    DeviceResult ReadTrack(const QString& device, qint64 bytes,
                           const std::function<bool(const char* data, qint64 size)>& sink,
                           const CancelToken& cancel) override;

    Drive* Find(const QString& device);
};

// The kit's name of a disc type code ("DVD+R", "Empty Disc Drive", ...).
QString DiscTypeName(int code);
// True for the codes of DVD media (DVD-ROM, -R, -RW, +R, +RW, -RAM and the DL kinds).
bool IsDvdDiscType(int code);

} // namespace platform
