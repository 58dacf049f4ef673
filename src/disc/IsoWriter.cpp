/*
 * Builds genisoimage command lines for a DVD-Video ISO. One run only measures the image size, and
 * another writes the image; both use the same volume options, so the measured size matches what is
 * written. DvdVideoRoot finds the folder genisoimage must be given, the one holding VIDEO_TS.
 */
#include "disc/IsoWriter.h"

#include "disc/VolumeLabel.h"
#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>

namespace disc {
namespace {

QStringList CommonArguments(const DvdVolumeTexts& texts) {
    // Publisher and application texts that clean to empty add no option at all.
    QStringList arguments{QStringLiteral("-dvd-video"), QStringLiteral("-input-charset"), QStringLiteral("utf-8"),
                          QStringLiteral("-V"), CleanLabel(texts.label, kVolumeIdBytes, QStringLiteral("DVD_VIDEO"))};
    // The ISO 9660 fields hold 128 bytes each.
    if (const QString publisher = CleanLabel(texts.publisher, 128, QString()); !publisher.isEmpty())
        arguments << QStringLiteral("-publisher") << publisher;
    if (const QString application = CleanLabel(texts.application, 128, QString()); !application.isEmpty())
        arguments << QStringLiteral("-A") << application;
    return arguments;
}

} // namespace

QString DvdVideoRoot(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
    // Given the VIDEO_TS folder itself, the root is its parent; for example, /media/x/VIDEO_TS
    // gives /media/x.
    if (info.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        return info.absolutePath();
    // Otherwise the folder is the root only when a VIDEO_TS folder sits inside it; anything else
    // yields an empty string.
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("VIDEO_TS"))).isDir())
        return info.absoluteFilePath();
    return {};
}

qint64 DvdIsoBytes(const QString& root, const DvdVolumeTexts& texts, const platform::CancelToken& cancel,
                   QString* error) {
    QStringList arguments = CommonArguments(texts);
    // The "--" ends the options, so a root beginning with a dash is taken as a path.
    arguments << QStringLiteral("-quiet") << QStringLiteral("-print-size") << QStringLiteral("--") << root;
    qint64 extents = -1;
    // -print-size makes genisoimage print a count of 2048-byte extents; the last line that parses
    // as a whole number wins.
    const ToolResult run = RunTool(DiscTool::Genisoimage, arguments,
                                   [&](const QString& line) {
                                       bool ok = false;
                                       const qint64 value = line.trimmed().toLongLong(&ok);
                                       if (ok)
                                           extents = value;
                                   },
                                   cancel);
    // A run that succeeded but printed no number also fails. When the tool never started, the
    // error names it as missing instead of quoting empty output.
    if (!run.ok() || extents < 0) {
        if (error)
            *error = run.started ? run.lastLines : MissingToolText(DiscTool::Genisoimage);
        WriteLog(L"genisoimage -print-size failed: %s", run.lastLines);
        return -1;
    }
    // For example, 2,000,000 extents give 4,096,000,000 bytes.
    return extents * 2048;
}

ToolResult WriteDvdIso(const QString& root, const DvdVolumeTexts& texts, const QString& output,
                       const platform::CancelToken& cancel, const ToolStreams& streams) {
    QStringList arguments = CommonArguments(texts);
    arguments << QStringLiteral("-quiet") << QStringLiteral("-o") << output << QStringLiteral("--") << root;
    return RunTool(DiscTool::Genisoimage, arguments, {}, cancel, streams);
}

} // namespace disc
