#include "platform/OpticalDevices.h"

#include "platform/Volumes.h"

namespace platform {
namespace {

// Until the libburn layer is in, the drives are the /dev/sr* nodes and their discs unknown.
class SystemOpticalDevices : public IOpticalDevices {
public:
    std::vector<OpticalDriveId> Drives() override {
        std::vector<OpticalDriveId> ids;
        for (const QString& device : ListOpticalDevices())
            ids.push_back({device, {}, {}});
        return ids;
    }
    int InsertedDiscType(const QString&) override { return kDiscUnknown; }
};

IOpticalDevices* g_installed = nullptr;

} // namespace

IOpticalDevices& OpticalDevices() {
    static SystemOpticalDevices system;
    return g_installed ? *g_installed : system;
}

void SetOpticalDevices(IOpticalDevices* devices) { g_installed = devices; }

std::vector<OpticalDriveId> FakeOpticalDevices::Drives() {
    std::vector<OpticalDriveId> ids;
    for (const Drive& drive : drives)
        ids.push_back(drive.id);
    return ids;
}

int FakeOpticalDevices::InsertedDiscType(const QString& device) {
    for (const Drive& drive : drives)
        if (drive.id.device == device)
            return drive.discType;
    return kDiscUnknown;
}

} // namespace platform
