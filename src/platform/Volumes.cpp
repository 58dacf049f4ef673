/*
 * Describes this machine's storage for the rest of the program, from QStorageInfo and sysfs.
 * ListLocalVolumes filters the mounted volumes through IsPseudoFileSystem and asks
 * IsRemovableDevice for each one's flag. WritableFolderOn matches candidate folders against one
 * such volume by mount point. No state is kept between calls.
 */
#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

bool IsPseudoFileSystem(const QByteArray& fs) {
    // Besides kernel and virtual file systems, the list holds network, optical, image and layered
    // ones, so none of these is reported as a local volume.
    static const QList<QByteArray> skip = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2",
                                           "securityfs", "pstore", "debugfs", "tracefs", "configfs", "fusectl",
                                           "mqueue", "hugetlbfs", "bpf", "autofs", "binfmt_misc", "overlay",
                                           "squashfs", "iso9660", "udf", "nfs", "nfs4", "cifs", "smb3",
                                           "sshfs", "fuse.sshfs", "ramfs", "efivarfs", "nsfs", "rpc_pipefs"};
    return skip.contains(fs);
}

} // namespace

bool IsRemovableDevice(const QString& device) {
    // /dev/sdb1 -> /sys/class/block/sdb1 -> its parent disk's "removable" flag.
    const QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return false;
    QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // Two tries. A disk such as sdb has its own removable file. A partition such as sdb1 has none,
    // so the second pass looks in its parent, the disk. An unknown device makes the canonical path
    // empty and gives false.
    for (int depth = 0; depth < 2 && !sysPath.isEmpty(); ++depth) {
        QFile flag(sysPath + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        sysPath = QFileInfo(sysPath).path(); // partition -> disk
    }
    return false;
}

std::vector<VolumeInfo> ListLocalVolumes() {
    std::vector<VolumeInfo> list;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady() || IsPseudoFileSystem(s.fileSystemType()))
            continue;
        VolumeInfo v;
        v.root = s.rootPath();
        v.device = QString::fromLocal8Bit(s.device());
        v.fsType = QString::fromLatin1(s.fileSystemType());
        v.readOnly = s.isReadOnly();
        v.removable = IsRemovableDevice(v.device);
        v.bytesAvailable = s.bytesAvailable();
        v.bytesTotal = s.bytesTotal();
        list.push_back(v);
    }
    return list;
}

QStringList ListOpticalDevices() {
    QStringList list;
    const QDir dev(QStringLiteral("/dev"));
    // QDir::System is needed: device nodes are not regular files, so Files alone would not list
    // them.
    for (const QString& name : dev.entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files, QDir::Name))
        list << dev.absoluteFilePath(name);
    return list;
}

VolumeSpace VolumeSpaceOf(const QString& folder) {
    QFileInfo info(QFileInfo(folder.isEmpty() ? QDir::rootPath() : folder).absoluteFilePath());
    // Climbs to the nearest existing folder: for "/media/usb/new/sub" where only "/media/usb"
    // exists, two steps up. The root stops the climb.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    QStorageInfo storage(info.absoluteFilePath());
    VolumeSpace volume;
    if (!storage.isValid() || !storage.isReady())
        return volume;
    volume.root = storage.rootPath();
    volume.available = storage.bytesAvailable();
    return volume;
}

QString WritableFolderOn(const VolumeInfo& volume) {
    const QStringList candidates = {QDir::tempPath(), QDir::homePath(),
                                    QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), volume.root};
    // The first existing, writable candidate on the volume wins, so the mount point itself is only
    // the last resort.
    for (const QString& c : candidates) {
        const QFileInfo info(c);
        if (c.isEmpty() || !info.isDir() || !info.isWritable())
            continue;
        if (QStorageInfo(c).rootPath() == volume.root)
            return info.absoluteFilePath();
    }
    return {};
}
