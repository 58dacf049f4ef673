#pragma once
// The machine's real recorders through libburn. Each operation grabs the drive, works and
// releases it again, so no drive stays locked between calls. A file recorder ("stdio:/path")
// is libburn's own random-access pseudo drive: the same grab, status, write and read code
// runs on it as on a real drive.
//
// Thread contract: libburn keeps process-wide state; every operation holds one lock of this
// class for its whole duration, so operations from different threads run one after another.
// The cancel token of Erase and WriteTrack is read without the lock.
#include "platform/OpticalDevices.h"

#include <mutex>

namespace platform {

class LibburnDevices : public IOpticalDevices {
public:
    ~LibburnDevices() override;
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

private:
    bool Start();
    std::mutex m_lock;
    bool m_started = false;
};

// Where libburn's own messages go. The library prints nothing: its messages are queued and
// handed, one line each ("libburn: SORRY : ..."), to this function after every operation and
// before a failed one returns. nullptr drops them. Set at start-up (the log installs itself
// when it opens); read under the operations' lock.
using LibraryLogSink = bool (*)(const QString& line);
void SetLibraryLog(LibraryLogSink sink);

// The kit disc type code of an MMC profile number (0 = no disc).
int DiscTypeFromProfile(int profile);

} // namespace platform
