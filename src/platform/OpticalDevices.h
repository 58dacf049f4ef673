#pragma once
// The optical recorders of this machine as the disc layers see them. The real set is read
// through libburn; tests install a scriptable fake (FakeOpticalDevices) instead, since the
// machines that run them have no optical drive.
//
// Thread contract: the process-wide instance is chosen at start-up (or by a test) before any
// job runs; its operations may be called from any one thread at a time.
#include <QString>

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
};

struct OpticalDriveId {
    QString device; // /dev/srN
    QString vendor;
    QString product;
};

class IOpticalDevices {
public:
    virtual ~IOpticalDevices() = default;
    // The recorders, in the system's order (by device name).
    virtual std::vector<OpticalDriveId> Drives() = 0;
    // The kit's code of the disc in `device`; kDiscUnknown when the drive cannot be opened.
    virtual int InsertedDiscType(const QString& device) = 0;
};

// The process-wide set: the libburn one unless a test installed another.
IOpticalDevices& OpticalDevices();
// Installs `devices` (not owned; nullptr restores the real set). For tests and start-up.
void SetOpticalDevices(IOpticalDevices* devices);

// A scripted set of drives for tests: each entry says which disc its drive holds.
class FakeOpticalDevices : public IOpticalDevices {
public:
    struct Drive {
        OpticalDriveId id;
        int discType = kDiscNone;
    };
    std::vector<Drive> drives;

    std::vector<OpticalDriveId> Drives() override;
    int InsertedDiscType(const QString& device) override;
};

} // namespace platform
