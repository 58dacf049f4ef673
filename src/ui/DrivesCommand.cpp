/*
 * Builds the text of the drives listing and prints it. DrivesListing asks the platform device list
 * for each optical drive and writes one line per drive: its device name, its vendor and product,
 * then either that it cannot be opened, the no-disc type name, or the disc's type, state and free
 * space. It then adds one line for the disc image target, whose free space is measured at the
 * output folder. RunDrivesCommand logs the command and writes that text to `out` in the local
 * 8-bit encoding.
 */
#include "ui/DrivesCommand.h"

#include "disc/BurnerLibrary.h"
#include "disc/ImageFiles.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"

#include <QDir>

namespace {

QString StateWord(platform::DiscState state) {
    switch (state) {
    case platform::DiscState::Empty: return QStringLiteral("no disc");
    case platform::DiscState::Blank: return QStringLiteral("blank");
    case platform::DiscState::Appendable: return QStringLiteral("appendable");
    case platform::DiscState::Full: return QStringLiteral("full");
    case platform::DiscState::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Decimal megabytes, truncated by integer division: 2,500,000 bytes gives "2 MB free".
QString Megabytes(qint64 bytes) { return QStringLiteral("%1 MB free").arg(bytes / 1000000); }

} // namespace

QString DrivesListing(const QString& outputFolder) {
    QString text;
    platform::IOpticalDevices& devices = platform::OpticalDevices();
    for (const platform::OpticalDriveId& drive : devices.Drives()) {
        // Joining then trimming means a missing vendor or product leaves no stray space; when both
        // are empty the model is empty and no parentheses are added.
        const QString model = QStringList{drive.vendor, drive.product}.join(QLatin1Char(' ')).trimmed();
        QString line = drive.device;
        if (!model.isEmpty())
            line += QStringLiteral(" (") + model + QLatin1Char(')');
        const platform::DiscInfo info = devices.QueryDisc(drive.device);
        // An unreadable drive is reported before the disc state is looked at, so its state is
        // never shown.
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
    // The image target line is added whatever drives were found, and it is always listed as blank.
    text += QStringLiteral("%1: blank, %2 in %3\n")
                .arg(disc::kImageFileDevice, Megabytes(disc::FreeBytesAt(outputFolder)),
                     QDir::toNativeSeparators(outputFolder));
    return text;
}

int RunDrivesCommand(const QString& outputFolder, std::FILE* out) {
    WriteLog(L"Command line: drives");
    // Converted to the local 8-bit encoding so the console shows non-ASCII drive names and folders
    // in its own code page.
    const QByteArray bytes = DrivesListing(outputFolder).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
    return 0;
}
