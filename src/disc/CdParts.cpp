/*
 * Splits one encoded MPEG into its CD parts by running the external encoder with stream copy and
 * its segment muxer, cutting at equal shares of the playing time. The cut times, an output pattern
 * that numbers the files as CdPartName does, and the argument list are built first. The parts are
 * registered as temporary files before the encoder runs under the cancel token. Its output is kept
 * for the error text, and each part is checked afterwards.
 */
#include "disc/CdParts.h"

#include "disc/CdBurnSteps.h"
#include "engine/EncoderLocation.h"
#include "platform/ChildProcess.h"
#include "shell/Log.h"
#include "shell/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <string_view>

namespace cdburn {

bool CutIntoCdParts(const QString& whole, int count, bool svcd, qint64 durationMs, const platform::CancelToken& cancel,
                    QString& error) {
    // Without a known duration, no cut times can be computed.
    if (durationMs <= 0) {
        error = QStringLiteral("The playing time of %1 is not known; it cannot be divided into CDs.").arg(whole);
        return false;
    }
    QStringList times;
    // Cut times are in seconds at millisecond precision: 3 600 000 ms over 3 CDs gives
    // "1200.000,2400.000". A count of 1 leaves the list empty.
    for (int i = 1; i < count; ++i)
        times << QString::number(double(durationMs) * i / count / 1000.0, 'f', 3);
    // The pattern is built from part 0's name so its numbering matches CdPartName. Literal percent
    // signs are doubled so the printf-style pattern keeps them, then the "0" five places from the
    // end becomes %d.
    QString pattern = CdPartName(whole, 0);
    pattern.replace(QLatin1Char('%'), QStringLiteral("%%"));
    pattern.replace(pattern.size() - 5, 1, QStringLiteral("%d"));
    const QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-y"), QStringLiteral("-i"), whole, QStringLiteral("-map"),
                                QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-f"), QStringLiteral("segment"), QStringLiteral("-segment_format"),
                                svcd ? QStringLiteral("svcd") : QStringLiteral("vcd"), QStringLiteral("-segment_times"),
                                times.join(QLatin1Char(',')), QStringLiteral("-segment_start_number"),
                                QStringLiteral("1"), QStringLiteral("-reset_timestamps"), QStringLiteral("1"), pattern};
    // They are registered before the run, so parts left by a failed or cancelled cut are already
    // listed.
    for (int n = 1; n <= count; ++n)
        CTemporaryFiles::AddTempFile(CdPartName(whole, n));
    platform::ChildLaunch launch;
    launch.argv.push_back(QFile::encodeName(GetEncoderPath()).toStdString());
    for (const QString& a : arguments)
        launch.argv.push_back(QFile::encodeName(a).toStdString());
    launch.graceMs = 1000;
    QByteArray output;
    const platform::ChildResult run = platform::RunChild(
        launch,
        [&](std::string_view chunk) {
            output.append(chunk.data(), qsizetype(chunk.size()));
            // Only the last 64 KiB of output are kept: enough for the final error line, without
            // unbounded growth.
            if (output.size() > 65536)
                output.remove(0, output.size() - 65536);
        },
        &cancel);
    // A cancelled cut returns false with error left empty.
    if (run.end == platform::ChildResult::End::Cancelled)
        return false;
    if (run.end == platform::ChildResult::End::FailedToStart) {
        WriteLog(L"The encoder %s could not be started: %s", GetEncoderPath(),
                 QString::fromLocal8Bit(std::strerror(run.error)));
        error = QStringLiteral("The encoder could not be started to divide the video into CDs.");
        return false;
    }
    if (!run.Succeeded()) {
        const QString text = QString::fromLocal8Bit(output).trimmed();
        // Only the last line of the encoder's trimmed output is quoted.
        error = QStringLiteral("The video could not be divided into CDs: %1").arg(text.section(QLatin1Char('\n'), -1));
        return false;
    }
    for (int n = 1; n <= count; ++n) {
        // A missing file reports size 0, so both absent and empty parts fail here.
        if (QFileInfo(CdPartName(whole, n)).size() <= 0) {
            error = QStringLiteral("The video could not be divided into %1 CDs (part %2 is missing).").arg(count).arg(n);
            return false;
        }
    }
    return true;
}

} // namespace cdburn
