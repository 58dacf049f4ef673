#include "platform/BurnerDevices.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// One line of a drive's sysfs attribute, trimmed; empty when it cannot be read.
QString ReadDriveAttribute(const QString& deviceName, const char* attribute) {
    QFile file(QStringLiteral("/sys/class/block/%1/device/%2").arg(deviceName, QLatin1String(attribute)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.read(256)).simplified();
}

} // namespace

QString DiscImageEntryText() {
    return QStringLiteral("Disc image file (ISO)");
}

QString BurnerDisplayName(const QString& devicePath) {
    const QString name = QFileInfo(devicePath).fileName();
    const QString product =
        (ReadDriveAttribute(name, "vendor") + QLatin1Char(' ') + ReadDriveAttribute(name, "model"))
            .simplified();
    if (product.isEmpty())
        return devicePath;
    return QStringLiteral("%1 (%2)").arg(product, devicePath);
}

QStringList DeviceListTexts(const QStringList& burnerDevices) {
    QStringList texts;
    for (const QString& device : burnerDevices)
        texts << BurnerDisplayName(device);
    texts << DiscImageEntryText();
    return texts;
}

bool IsDiscImageDevice(int deviceIndex, int burnerCount) {
    // Out-of-range indices are brought into the list, as the page does: below 0 is the first entry.
    return std::max(deviceIndex, 0) >= burnerCount;
}
