#include "disc/CdParts.h"

#include "disc/CdBurnSteps.h"
#include "engine/EncoderLocation.h"
#include "shell/TemporaryFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace cdburn {

bool CutIntoCdParts(const QString& whole, int count, bool svcd, qint64 durationMs, const std::atomic<bool>& cancel,
                    QString& error) {
    if (durationMs <= 0) {
        error = QStringLiteral("The playing time of %1 is not known; it cannot be divided into CDs.").arg(whole);
        return false;
    }
    QStringList times;
    for (int i = 1; i < count; ++i)
        times << QString::number(double(durationMs) * i / count / 1000.0, 'f', 3);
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
    for (int n = 1; n <= count; ++n)
        CTemporaryFiles::AddTempFile(CdPartName(whole, n));
    QProcess cut;
    cut.setProcessChannelMode(QProcess::MergedChannels);
    cut.start(GetEncoderPath(), arguments);
    if (!cut.waitForStarted(10000)) {
        error = QStringLiteral("The encoder could not be started to divide the video into CDs.");
        return false;
    }
    while (!cut.waitForFinished(100)) {
        if (cancel) {
            cut.kill();
            cut.waitForFinished(5000);
            return false;
        }
    }
    const QString output = QString::fromLocal8Bit(cut.readAll()).trimmed();
    if (cut.exitStatus() != QProcess::NormalExit || cut.exitCode() != 0) {
        error = QStringLiteral("The video could not be divided into CDs: %1").arg(output.section(QLatin1Char('\n'), -1));
        return false;
    }
    for (int n = 1; n <= count; ++n) {
        if (QFileInfo(CdPartName(whole, n)).size() <= 0) {
            error = QStringLiteral("The video could not be divided into %1 CDs (part %2 is missing).").arg(count).arg(n);
            return false;
        }
    }
    return true;
}

} // namespace cdburn
