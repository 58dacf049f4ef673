#include "disc/TrackStreamer.h"

#include "disc/IsoWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace disc {

StreamResult StreamDvdIso(const QString& root, const QString& label, const QString& device, qint64 bytes,
                          const platform::DeviceProgress& progress, const std::atomic<bool>& cancel) {
    StreamResult result;
    QTemporaryDir pipeFolder(QDir::temp().filePath(QStringLiteral("trovik-burn-XXXXXX")));
    const QString fifo = pipeFolder.filePath(QStringLiteral("image.fifo"));
    const QByteArray fifoName = QFile::encodeName(fifo);
    if (!pipeFolder.isValid() || ::mkfifo(fifoName.constData(), 0600) != 0) {
        result.device = {platform::DeviceStatus::SourceError, QStringLiteral("Cannot create a pipe for the image")};
        return result;
    }
    // Held open while genisoimage runs, so that neither side waits for the other to open the
    // pipe; closed when genisoimage has ended, so that the recorder then sees the data's end.
    const int keeper = ::open(fifoName.constData(), O_RDWR | O_CLOEXEC);
    std::atomic<bool> stopTool{false};
    std::thread maker([&] {
        result.tool = WriteDvdIso(root, label, fifo, 0, {}, stopTool);
        if (keeper >= 0)
            ::close(keeper);
    });
    // A stop reaches genisoimage at once too: a recorder may wait for the pipe's end before
    // it reports that it has stopped.
    std::atomic<bool> writing{true};
    std::thread relay([&] {
        while (writing && !stopTool) {
            if (cancel)
                stopTool = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // A failing genisoimage ends the data early; the recorder then fails with SourceError.
    result.device = platform::OpticalDevices().WriteTrack(device, {fifo, bytes}, progress, cancel);
    if (!result.device.ok())
        stopTool = true; // nobody reads the pipe any more
    writing = false;
    relay.join();
    maker.join();
    if (cancel)
        result.device.status = platform::DeviceStatus::Cancelled;
    return result;
}

} // namespace disc
