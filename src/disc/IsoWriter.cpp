#include "disc/IsoWriter.h"

#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace disc {
namespace {

QStringList CommonArguments(const QString& label) {
    QString volume = label.left(32);
    if (volume.isEmpty())
        volume = QStringLiteral("DVD_VIDEO");
    return {QStringLiteral("-dvd-video"), QStringLiteral("-input-charset"), QStringLiteral("utf-8"),
            QStringLiteral("-V"), volume};
}

} // namespace

QString DvdVideoRoot(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
    if (info.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        return info.absolutePath();
    if (QFileInfo(QDir(folder).filePath(QStringLiteral("VIDEO_TS"))).isDir())
        return info.absoluteFilePath();
    return {};
}

qint64 DvdIsoBytes(const QString& root, const QString& label, QString* error) {
    const std::atomic<bool> never{false};
    QStringList arguments = CommonArguments(label);
    arguments << QStringLiteral("-quiet") << QStringLiteral("-print-size") << QStringLiteral("--") << root;
    qint64 extents = -1;
    const ToolResult run = RunTool(DiscTool::Genisoimage, arguments,
                                   [&](const QString& line) {
                                       bool ok = false;
                                       const qint64 value = line.trimmed().toLongLong(&ok);
                                       if (ok)
                                           extents = value;
                                   },
                                   never);
    if (!run.ok() || extents < 0) {
        if (error)
            *error = run.started ? run.lastLines : MissingToolText(DiscTool::Genisoimage);
        WriteLog(L"genisoimage -print-size failed: %s", run.lastLines);
        return -1;
    }
    return extents * 2048;
}

ToolResult WriteDvdIso(const QString& root, const QString& label, const QString& output, qint64 expectedBytes,
                       const std::function<void(double)>& progress, const std::atomic<bool>& cancel) {
    QStringList arguments = CommonArguments(label);
    arguments << QStringLiteral("-o") << output << QStringLiteral("--") << root;
    const bool bySize = expectedBytes > 0 && progress;
    std::mutex lock;
    std::condition_variable wake;
    bool running = bySize;
    std::thread watcher;
    if (bySize) {
        watcher = std::thread([&] {
            std::unique_lock<std::mutex> guard(lock);
            double last = 0;
            progress(0); // the write has begun
            while (running) {
                wake.wait_for(guard, std::chrono::milliseconds(100));
                const double percent =
                    std::min(99.9, 100.0 * double(QFileInfo(output).size()) / double(expectedBytes));
                if (running && percent > last) {
                    last = percent;
                    progress(percent);
                }
            }
        });
    }
    const ToolResult run = RunTool(DiscTool::Genisoimage, arguments,
                                   [&](const QString& line) {
                                       const double percent = ParseGenisoimagePercent(line);
                                       if (!bySize && percent >= 0 && progress)
                                           progress(percent);
                                   },
                                   cancel);
    if (watcher.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock);
            running = false;
        }
        wake.notify_all();
        watcher.join();
    }
    return run;
}

} // namespace disc
