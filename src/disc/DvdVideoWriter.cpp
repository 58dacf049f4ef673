#include "disc/DvdVideoWriter.h"

#include "disc/DiscLayers.h"

#include "disc/BurnerLibrary.h"
#include "disc/BurningErrors.h"
#include "disc/FileGrowthWatcher.h"
#include "disc/ImageFiles.h"
#include "disc/ImageReadBack.h"
#include "disc/ImageRelay.h"
#include "disc/StableImage.h"
#include "platform/OpticalDevices.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <memory>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace disc {
namespace {

using platform::DeviceStatus;

// A named pipe in the private work folder.
bool MakePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

int OpenPipe(const QString& path, int flags) { return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC); }

// A pipe of 1 MiB instead of 64 KiB: far fewer wake-ups of either side for an image's bytes.
void WidenPipe(int fd) {
    if (fd >= 0)
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20); // a smaller pipe works too, only slower
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The image of `request.root` made by genisoimage on a thread of its own into `pipe`. It stops
// with `cancel`, or alone (Stop) when what reads the image has failed.
class ImageMaker {
public:
    ImageMaker(const DvdWriteRequest& request, const QString& pipe, const platform::CancelToken& cancel)
        : m_stop(&cancel) {
        // Held open while genisoimage runs, so that it never waits for a reader and the reading
        // end sees the image's end only when genisoimage has ended.
        m_keeper = OpenPipe(pipe, O_RDWR);
        m_out = OpenPipe(pipe, O_RDONLY | O_NONBLOCK);
        WidenPipe(m_out);
        m_thread = std::thread([this, request, pipe] {
            m_tool = WriteDvdIso(request.root, request.texts, pipe, m_stop);
            CloseFd(m_keeper);
        });
    }
    ~ImageMaker() {
        Stop();
        Join();
        CloseFd(m_out);
    }
    int Output() const { return m_out; }
    void Stop() { m_stop.Cancel(); }
    const ToolResult& Join() {
        if (m_thread.joinable())
            m_thread.join();
        return m_tool;
    }

private:
    int m_keeper = -1;
    int m_out = -1;
    platform::CancelToken m_stop; // a child of the write's token
    std::thread m_thread;
    ToolResult m_tool;
};

struct Written {
    RelayResult relayed;
    ToolResult tool;
    platform::DeviceResult device;
};

// Image target: genisoimage writes the image straight into the open file `file` (through
// its descriptor, never by a name), as it would alone; then the dates, checksums and padding
// are pinned in place, without reading the files' own sectors again.
Written WriteImageFile(const DvdWriteRequest& request, int file, qint64 bytes, const DvdWriteEvents& events,
                       const platform::CancelToken& cancel) {
    Written written;
    const QString fdPath = QStringLiteral("/dev/fd/%1").arg(file);
    {
        std::unique_ptr<FileGrowthWatcher> watcher;
        if (events.progress)
            events.progress(0.0); // the write starts (a stop from here on ends genisoimage)
        if (events.progress && bytes > 0)
            watcher = std::make_unique<FileGrowthWatcher>(fdPath, double(bytes), 99.0, events.progress);
        ToolStreams streams;
        streams.passFds = {file};
        written.tool = WriteDvdIso(request.root, request.texts, fdPath, cancel, streams);
    }
    if (!written.tool.ok())
        return written;
    StableImageFilter stable;
    written.relayed = StabilizeImageFile(file, stable, cancel);
    return written;
}

// Recorder target: a second pipe is the recorder's track; the relay runs on a thread of its
// own and the recorder on the calling thread.
Written WriteRecorder(const DvdWriteRequest& request, const QString& pipe, const QString& trackPipe,
                      const QString& address, qint64 bytes, const DvdWriteEvents& events,
                      const platform::CancelToken& cancel) {
    Written written;
    // A stop reaches genisoimage and the relay at once through their child tokens: a recorder
    // may wait for the track's end before it reports that it has stopped.
    ImageMaker maker(request, pipe, cancel);
    platform::CancelToken stopRelay(&cancel); // also raised alone once nobody reads the track
    std::atomic<bool> relayDone{false};
    std::thread relay([&] {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = true; }
        } done{relayDone};
        // The track is opened for writing once the recorder has opened it for reading, and kept
        // open until all is sent: the recorder sees the track's end when it is closed.
        int track = -1;
        while (!stopRelay.IsCancelled()) {
            track = OpenPipe(trackPipe, O_WRONLY | O_NONBLOCK);
            if (track >= 0 || errno != ENXIO)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (track < 0) {
            maker.Stop();
            return;
        }
        // A reader of our own: a recorder that goes away leaves the writes waiting (until
        // stopRelay) instead of raising SIGPIPE.
        int guard = OpenPipe(trackPipe, O_RDONLY | O_NONBLOCK);
        WidenPipe(track);
        StableImageFilter stable;
        written.relayed = Relay(maker.Output(), track, bytes, {}, stopRelay, &stable, request.verify);
        if (!written.relayed.ok())
            maker.Stop();
        CloseFd(track);
        CloseFd(guard);
    });
    written.device = platform::OpticalDevices().WriteTrack(address, {trackPipe, bytes}, events.progress, cancel);
    if (written.device.ok()) {
        // The recorder has all of the track; the relay ends when genisoimage has ended.
        for (int waited = 0; !relayDone && waited < 10000; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopRelay.Cancel(); // nobody reads the track any more
    relay.join();
    written.tool = maker.Join();
    return written;
}

} // namespace

bool DvdWriteResult::cancelled() const { return status == burnstatus::kAbortedByUser; }

QString DvdWriteResult::Message() const {
    if (!text.isEmpty())
        return text;
    QString message = BurningErrorToMessage(status);
    if (!file.isEmpty())
        message.replace(QLatin1String("%s"), file);
    return message;
}

DvdWriteResult WriteDvdVideo(const DvdWriteRequest& request, const DvdWriteEvents& events,
                             const platform::CancelToken& cancel) {
    DvdWriteResult result;
    platform::IOpticalDevices& devices = platform::OpticalDevices();
    const bool image = request.device == kImageFileDevice;
    const bool fileRecorder = platform::IsFileRecorder(request.device);
    // Image and file recorder: the file beside its final name under a fresh temporary name. An
    // image is written and read through our descriptors only; the recorder code opens the file
    // recorder's one by that name.
    PendingOutput imageOut;
    auto fail = [&](int status, const QString& text = {}) {
        imageOut.Abandon();
        result.status = status;
        result.text = text;
        return result;
    };

    QString error;
    const qint64 bytes = DvdIsoBytes(request.root, request.texts, cancel, &error);
    if (cancel.IsCancelled())
        return fail(burnstatus::kAbortedByUser);
    if (bytes <= 0)
        return fail(burnstatus::kSourceNotReadable, error);
    QString address = request.device;
    if (image) {
        if (request.imageFolder.isEmpty())
            return fail(burnstatus::kInvalidDestinationPath);
        if (VolumeSpaceOf(request.imageFolder).available < bytes)
            return fail(131, QStringLiteral("Not enough free space in %1 for the disc image (%2 MB needed).")
                                 .arg(QDir::toNativeSeparators(request.imageFolder))
                                 .arg(bytes / 1000000));
        result.file = UniqueImageBase(request.imageFolder, request.imageBase, {QStringLiteral(".iso")}) +
                      QStringLiteral(".iso");
    } else {
        const platform::DiscInfo info = devices.QueryDisc(request.device);
        if (info.read && info.freeBlocks * 2048 < bytes) {
            const QString layers = SingleLayerDiscRefusal(bytes, info.freeBlocks * 2048);
            WriteLog(L"The image (%lld bytes) does not fit on the disc (%lld bytes free)", bytes, info.freeBlocks * 2048);
            return fail(131, layers); // "Volume overflow", or why a double-layer disc is needed
        }
        if (fileRecorder) {
            result.file = platform::FileRecorderPath(request.device);
            if (info.state != platform::DiscState::Blank)
                return fail(burnstatus::kDiscNotWritable); // a file with data in it is a used disc
        }
    }
    if (image || fileRecorder) {
        imageOut = PendingOutput(result.file);
        if (!imageOut.IsValid())
            return fail(burnstatus::kCouldNotCreateFile, BurningErrorToMessage(burnstatus::kCouldNotCreateFile)
                                                                 .replace(QLatin1String("%s"), result.file) +
                                                             QStringLiteral(": ") + imageOut.Error());
        // The recorder opens the file we created through its descriptor, never by its name,
        // which another user could swap in a folder open to others.
        if (fileRecorder)
            address = platform::kFileRecorderPrefix + imageOut.FdPath();
    }

    const WorkFolder work(QStringLiteral("burn"));
    if (!work.IsValid())
        return fail(burnstatus::kCouldNotCreateFile, work.Error());
    const QString pipe = work.FilePath(QStringLiteral("image.fifo"));
    const QString trackPipe = work.FilePath(QStringLiteral("track.fifo"));
    if (!image && (!MakePipe(pipe) || !MakePipe(trackPipe)))
        return fail(burnstatus::kCouldNotCreateFile,
                    QStringLiteral("Cannot make a pipe in the work folder %1").arg(work.Path()));

    WriteLog(L"Writing the DVD-Video image of %s (%lld bytes) to %s", request.root, bytes,
             result.file.isEmpty() ? request.device : result.file);
    const Written written = image ? WriteImageFile(request, imageOut.Fd(), bytes, events, cancel)
                                  : WriteRecorder(request, pipe, trackPipe, address, bytes, events, cancel);
    if (cancel.IsCancelled() || written.device.status == DeviceStatus::Cancelled)
        return fail(burnstatus::kAbortedByUser);
    // genisoimage failing on its own comes first: the recorder's failure then follows from it.
    // A genisoimage stopped here was stopped because the recorder failed.
    if (!written.tool.ok() && !written.tool.cancelled)
        return fail(burnstatus::kCommandFailed, ToolFailureText(DiscTool::Genisoimage, written.tool));
    if (!written.device.ok()) {
        WriteLog(L"The recorder failed: %s", written.device.message);
        return fail(StatusOfDevice(written.device.status));
    }
    if (!written.relayed.ok())
        return fail(image ? burnstatus::kCouldNotCreateFile : burnstatus::kWriteError,
                    image ? BurningErrorToMessage(burnstatus::kCouldNotCreateFile)
                                    .replace(QLatin1String("%s"), result.file) +
                                QStringLiteral(": ") + written.relayed.error
                          : written.relayed.error);
    if (!written.tool.ok())
        return fail(burnstatus::kCommandFailed, ToolFailureText(DiscTool::Genisoimage, written.tool));
    if (written.relayed.bytes != bytes)
        return fail(burnstatus::kCommandFailed,
                    QStringLiteral("genisoimage wrote %1 bytes of %2").arg(written.relayed.bytes).arg(bytes));
    if (events.progress)
        events.progress(100.0);
    if (events.finalizing)
        events.finalizing();
    if (!image && !fileRecorder) {
        const platform::DeviceResult closed = devices.CloseSession(request.device);
        if (!closed.ok())
            return fail(StatusOfDevice(closed.status), closed.message);
    }

    if (request.verify && image) {
        const DvdReadBack back = ReadDvdVideo(imageOut.FdPath()); // the very file written
        if (!back.opened)
            return fail(burnstatus::kBurnedNotReadable);
        if (back.titles != ReadDvdVideo(request.root).titles)
            return fail(burnstatus::kBurnedDiffers);
    } else if (request.verify) {
        // The disc is read back over the image's length and compared with what was sent.
        ImageDigest back;
        qint64 read = 0;
        const platform::DeviceResult readBack = devices.ReadTrack(
            address, bytes,
            [&](const char* data, qint64 size) {
                back.Add(data, size);
                read += size;
                return true;
            },
            cancel);
        if (cancel.IsCancelled() || readBack.status == DeviceStatus::Cancelled)
            return fail(burnstatus::kAbortedByUser);
        if (!readBack.ok() || read != bytes) {
            WriteLog(L"Read-back failed: %s", readBack.message);
            return fail(burnstatus::kBurnedNotReadable);
        }
        if (back.Result() != written.relayed.digest)
            return fail(burnstatus::kBurnedDiffers);
        WriteLog(L"The written disc reads back as sent");
    }

    if (image || fileRecorder) {
        if (cancel.IsCancelled()) // a stop asked for while checking: the file is not given its name
            return fail(burnstatus::kAbortedByUser);
        const QString used = imageOut.Commit();
        if (used.isEmpty()) {
            WriteLog(L"The image cannot be given its name %s: %s", result.file, imageOut.Error());
            return fail(burnstatus::kCouldNotCreateFile);
        }
        result.file = used;
    }
    if (!image && !fileRecorder && request.eject)
        devices.Eject(request.device);
    return result;
}

} // namespace disc
