/*
 * Builds the text of the drives command from three parts. First comes one line per optical drive
 * in the platform's device list, with its disc queried on each call. Next is a line for the disc
 * image target, whose free space is that of the output folder's volume. Last come the three
 * DvdSourceLists drive lists in aligned columns. RunDrivesCommand runs OpenDVD on the lists before
 * printing, because DriveListsListing only reads what the lists hold.
 */
#include "cli/DrivesCommand.h"
#include "cli/CommandLine.h"

#include "disc/BurnerLibrary.h"
#include "disc/ImageFiles.h"
#include "dvdtools/DvdSourceLists.h"
#include "platform/OpticalDevices.h"
#include "platform/Volumes.h"
#include "shell/Log.h"

#include <QDir>

#include <algorithm>

namespace {

QString StateWord(platform::DiscState state) {
    switch (state) {
    case platform::DiscState::Empty: return QStringLiteral("no disc");
    case platform::DiscState::Blank: return QStringLiteral("blank");
    case platform::DiscState::Appendable: return QStringLiteral("appendable");
    case platform::DiscState::Full: return QStringLiteral("full");
    case platform::DiscState::Unknown: break;
    }
    // Unknown, and any value not listed in the switch, ends up with this word.
    return QStringLiteral("unknown");
}

// Decimal megabytes, truncated: 4,700,000,000 bytes gives "4700 MB free", and 999,999 bytes gives
// "0 MB free".
QString Megabytes(qint64 bytes) { return QStringLiteral("%1 MB free").arg(bytes / 1000000); }

} // namespace

QString DrivesListing(const QString& outputFolder) {
    QString text;
    platform::IOpticalDevices& devices = platform::OpticalDevices();
    for (const platform::OpticalDriveId& drive : devices.Drives()) {
        // Trimming after the join means a drive with neither vendor nor product gets an empty
        // model, so no parentheses are added.
        const QString model = QStringList{drive.vendor, drive.product}.join(QLatin1Char(' ')).trimmed();
        QString line = drive.device;
        if (!model.isEmpty())
            line += QStringLiteral(" (") + model + QLatin1Char(')');
        // The disc is queried again on every call. When the query could not read the drive, only
        // "cannot be opened" follows. An empty drive shows just the no-disc type name.
        const platform::DiscInfo info = devices.QueryDisc(drive.device);
        // freeBlocks counts 2048-byte sectors, so 1000 free blocks show as "2 MB free" (2,048,000
        // bytes).
        if (!info.read)
            line += QStringLiteral(": cannot be opened");
        else if (info.state == platform::DiscState::Empty)
            line += QStringLiteral(": ") + platform::DiscTypeName(platform::kDiscNone);
        else
            line += QStringLiteral(": %1, %2, %3")
                        .arg(platform::DiscTypeName(info.discType), StateWord(info.state),
                             Megabytes(info.freeBlocks * 2048));
        text += line + QLatin1Char('\n');
    }
    // The image target is always listed as blank. A negative available figure from VolumeSpaceOf
    // is clamped to 0 MB.
    text += QStringLiteral("%1: blank, %2 in %3\n")
                .arg(disc::kImageFileDevice, Megabytes(std::max<qint64>(0, VolumeSpaceOf(outputFolder).available)),
                     QDir::toNativeSeparators(outputFolder));
    return text;
}

QString DriveListsListing(const dvdtools::DvdSourceLists& lists) {
    const struct {
        const char* heading;
        const dvdtools::DriveList& list;
    } sections[] = {{"Clone source", lists.CloneSource()},
                    {"Clone target", lists.CloneTarget()},
                    {"Extract source", lists.ExtractSource()}};
    // The widest trimmed title across all three sections sets the column width, so durations line
    // up across sections and not only within one.
    int titleWidth = 0;
    for (const auto& section : sections)
        for (const dvdtools::DriveEntry& e : section.list.entries)
            titleWidth = std::max(titleWidth, int(e.title.trimmed().size()));
    QString text;
    for (const auto& section : sections) {
        text += QLatin1String(section.heading) + QStringLiteral(":\n");
        if (section.list.entries.empty())
            text += QStringLiteral("  (none)\n");
        for (size_t i = 0; i < section.list.entries.size(); ++i) {
            const dvdtools::DriveEntry& e = section.list.entries[i];
            // Image targets print eight spaces where a duration would go.
            const bool image = e.kind == dvdtools::EntryKind::ImageTarget;
            // Only the entry whose index equals `selected` gets " *"; every other entry starts
            // with two spaces, so a selected value matching no index marks nothing.
            text += QStringLiteral("%1 %2  %3  %4\n")
                        .arg(int(i) == section.list.selected ? QStringLiteral(" *") : QStringLiteral("  "),
                             e.title.trimmed().leftJustified(titleWidth), image ? QStringLiteral("        ") : e.duration,
                             e.device);
        }
    }
    return text;
}

int RunDrivesCommand(const QString& outputFolder, std::FILE* out) {
    WriteLog(L"Command line: drives");
    dvdtools::DvdSourceLists lists(platform::OpticalDevices());
    // OpenDVD scans the drives into the lists, and the listing only reads them, so it must run
    // first.
    lists.OpenDVD();
    // Both listings go out in one local-8-bit fwrite with a blank line between them. The status is
    // 0 whatever the drives report.
    const QByteArray bytes = (DrivesListing(outputFolder) + QLatin1Char('\n') + DriveListsListing(lists)).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
    return 0;
}
