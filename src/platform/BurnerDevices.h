#pragma once
// The entries of the "DVD device" lists of the disc formats' settings pages: the optical
// drives of this machine, then a disc image file as the last entry, so a disc format can be
// chosen without a burner. The device index stored with a format counts in this list: an
// index equal to the number of drives means the image file.
#include <QString>
#include <QStringList>

// The text of the image-file entry.
QString DiscImageEntryText();

// The text shown for one drive: "<vendor> <model> (/dev/sr0)" when the drive tells its
// name, else the device path.
QString BurnerDisplayName(const QString& devicePath);

// The list's texts for the given drives (device paths, in the order the burning code
// counts them), the image-file entry last.
QStringList DeviceListTexts(const QStringList& burnerDevices);

// True when `deviceIndex` picks the image-file entry of a list over `burnerCount` drives.
bool IsDiscImageDevice(int deviceIndex, int burnerCount);
