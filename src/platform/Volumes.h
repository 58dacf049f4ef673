#pragma once
// Mounted volumes and optical drives of this machine.
#include <QString>
#include <QStringList>
#include <vector>

struct VolumeInfo {
    QString root;      // mount point
    QString device;    // block device, e.g. /dev/sda1
    QString fsType;
    bool removable = false; // on a removable block device (USB stick, card reader)
    bool readOnly = false;
    qint64 bytesAvailable = 0; // free space available to this user; 0 when unknown
    qint64 bytesTotal = 0;
};

// Real local file systems that are mounted and ready: no pseudo, virtual or network
// file systems and no optical media. Fixed and removable volumes alike.
std::vector<VolumeInfo> ListLocalVolumes();

// The optical drives (/dev/sr*), sorted by name.
QStringList ListOpticalDevices();

// True when the block device behind `device` (e.g. /dev/sdb1) reports itself removable.
bool IsRemovableDevice(const QString& device);

struct VolumeSpace {
    QString root;           // the volume's mount point ("/", "/media/usb")
    qint64 available = -1;  // bytes this user may write there; -1 when unknown
};

// The volume that holds `folder`, or would hold it: for a folder not made yet, the nearest
// existing folder above it is asked.
VolumeSpace VolumeSpaceOf(const QString& folder);

// A folder of this user on `volume`: the temporary, home or videos folder when one of them
// lies on that volume, else the mount point itself, when this user can write there. An
// absolute path without a trailing '/'; empty when there is none.
QString WritableFolderOn(const VolumeInfo& volume);
