/*
 * Runs vcdimager to make a Video CD's BIN/CUE pair, rewrites a cue sheet's FILE line to name
 * another BIN file, and runs cdrdao to write the pair. vcdimager prints no progress, so
 * BuildVideoCdImage estimates the final BIN size and lets a watcher report the file's growth
 * through the callback; cdrdao's own percentages are passed on directly.
 */
#include "disc/VcdBuilder.h"

#include "disc/FileGrowthWatcher.h"
#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace disc {

ToolResult BuildVideoCdImage(VideoCdKind kind, const QString& mpegFile, const QString& cueFile,
                             const QString& binFile, const QString& label,
                             const std::function<void(double)>& progress,
                             const platform::CancelToken& cancel) {
    // Removes earlier outputs so the watcher cannot take an old BIN file's size as progress.
    QFile::remove(cueFile); // leftovers of this work folder only
    QFile::remove(binFile);
    const QStringList arguments{QStringLiteral("--type=%1").arg(kind == VideoCdKind::Svcd ? QStringLiteral("svcd")
                                                                                           : QStringLiteral("vcd2")),
                                QStringLiteral("--iso-volume-label=%1").arg(label.left(32).toUpper()),
                                QStringLiteral("--cue-file=%1").arg(cueFile),
                                QStringLiteral("--bin-file=%1").arg(binFile), QStringLiteral("--"), mpegFile};
    // Raw 2352-byte sectors carry 2324 (form 2) bytes of the MPEG stream each.
    const double expected = double(QFileInfo(mpegFile).size()) * 2352.0 / 2324.0 + 300.0 * 2352.0;
    ToolResult run;
    {
        // The watcher exists only while the tool runs and is gone before the final 100 is sent.
        const FileGrowthWatcher watcher(binFile, expected, 99.0, progress);
        run = RunTool(DiscTool::Vcdimager, arguments, {}, cancel);
    }
    if (!run.ok())
        WriteLog(L"vcdimager failed: %s", run.lastLines);
    else if (progress)
        progress(100);
    return run;
}

bool RetargetCueSheet(const QString& sourceCue, int cueFd, const QString& binName) {
    QFile in(sourceCue);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    // Multiline mode, so ^ matches at the start of every line and each FILE line is rewritten.
    static const QRegularExpression fileLine(QStringLiteral("^FILE \"[^\"]*\" BINARY"),
                                             QRegularExpression::MultilineOption);
    QString quoted = binName;
    // Double quotes become underscores so the name cannot close the quoted field early.
    quoted.replace(QLatin1Char('"'), QLatin1Char('_'));
    text.replace(fileLine, QStringLiteral("FILE \"%1\" BINARY").arg(quoted));
    const QByteArray bytes = text.toUtf8();
    // Emptied first so no tail of longer earlier content remains after the new text.
    if (::ftruncate(cueFd, 0) != 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        // pwrite at offset done writes from the file's start whatever the descriptor's position
        // is. Short writes loop, EINTR retries, and 0 or any other error fails.
        const ssize_t n = ::pwrite(cueFd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

ToolResult WriteVideoCd(const QString& cueFile, const QString& device, bool eject,
                        const std::function<void(double)>& progress, const platform::CancelToken& cancel) {
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--device"), device, QStringLiteral("-n")};
    if (eject)
        arguments << QStringLiteral("--eject");
    arguments << cueFile;
    return RunTool(DiscTool::Cdrdao, arguments,
                   [&](const QString& line) {
                       // Lines without a percentage give a negative value and are ignored.
                       const double percent = ParseCdrdaoPercent(line);
                       if (percent >= 0 && progress)
                           progress(percent);
                   },
                   cancel);
}

} // namespace disc
