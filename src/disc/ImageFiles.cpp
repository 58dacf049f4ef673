#include "disc/ImageFiles.h"

#include "shell/PendingOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace disc {

QString UniqueImageBase(const QString& folder, const QString& base, const QStringList& extensions) {
    const QDir dir(folder);
    // The names other runs are writing now count as taken.
    QStringList pending;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QString finalName;
        if (ParsePendingOutputName(entry, nullptr, &finalName))
            pending << finalName;
    }
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1(%2)").arg(base).arg(n);
        const QString path = dir.filePath(name);
        bool free = true;
        for (const QString& ext : extensions)
            free = free && !NameIsTaken(path + ext) && !pending.contains(name + ext);
        if (free)
            return path;
    }
}

QString PartialName(const QString& finalPath) {
    const QFileInfo info(finalPath);
    return info.dir().filePath(QStringLiteral(".trovik-part-%1-discim.").arg(::getpid()) + info.fileName());
}

bool PublishFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // link() refuses an existing target, so a file that appeared meanwhile is never replaced.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(to))
        return false;
    // File systems without hard links, or another file system: QFile::rename never overwrites.
    return QFile::rename(from, to);
}

} // namespace disc
