#include "disc/TrackStreamer.h"

#include "disc/IsoWriter.h"

#include "shell/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace disc {

StreamResult StreamDvdIso(const QString& root, const QString& label, const QString& device, qint64 bytes,
                          const platform::DeviceProgress& progress, const std::atomic<bool>& cancel) {
    StreamResult result;
    QTemporaryDir pipeFolder(QDir::temp().filePath(WorkFolderTemplate(QStringLiteral("burn"))));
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
    std::atomic<bool> recorderDone{false};
    std::thread maker([&] {
        result.tool = WriteDvdIso(root, label, fifo, 0, {}, stopTool);
        if (keeper >= 0)
            ::close(keeper);
        // A genisoimage that ended early (failed or stopped) may end before the recorder opens
        // the pipe, and that open would then wait for a writer for ever: open and close the
        // writing end once a reader is there, so that the recorder sees the end at once.
        while (!recorderDone) {
            const int end = ::open(fifoName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (end >= 0) {
                ::close(end);
                break;
            }
            if (errno != ENXIO)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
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
    recorderDone = true;
    relay.join();
    maker.join();
    if (cancel)
        result.device.status = platform::DeviceStatus::Cancelled;
    return result;
}

} // namespace disc
