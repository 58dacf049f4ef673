/*
 * Puts the optical-drive layer and the DVD-Video writer behind a flat set of functions that return
 * small integer codes, and sends every user message and progress update through one installed
 * host. Several values are shared between calls: the host pointer, the running burn's stop token
 * (guarded by g_burnLock), the image destination and the last image file (guarded by g_imageLock),
 * and the last write percent shown. hdtodvdBurnFolder finds the VIDEO_TS root and sizes its image,
 * checks the target, then writes. BurnProgressCallback turns the writer's reason codes into a
 * status text and a percent for DisplayProgress. For the image target, hdtodvdSetImageDestination
 * must be called before hdtodvdCheckDevice or hdtodvdBurnFolder, or both refuse it.
 */
#include "disc/BurningKit.h"

#include "disc/BurnerLibrary.h"
#include "disc/ImageFiles.h"
#include "disc/DvdVideoWriter.h"
#include "platform/OpticalDevices.h"
#include "platform/Volumes.h"
#include "shell/Log.h"

#include <QFile>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Each user loads this into a local once, so a concurrent SetBurningKitHost cannot swap the host
// in the middle of a call. While it is null, messages are only logged and progress is dropped.
std::atomic<IJobHost*> g_host{nullptr};
// The running burn's stop, owned by hdtodvdBurnFolder for the length of the burn; null while
// none runs. hdtodvdBurnFolderStop raises it.
std::mutex g_burnLock;
platform::CancelToken* g_burnStop = nullptr;
// Guards the three strings on the next line. Folder and base are written by
// hdtodvdSetImageDestination and read by the device check and the burn; the last image is written
// only when a burn ends well.
std::mutex g_imageLock;
QString g_imageFolder, g_imageBase, g_lastImage;
// Reason 12 exchanges the new percent with this one and skips the report when they match. Nothing
// resets it when a burn starts, so a first write percent equal to the last one shown earlier is
// skipped as a repeat.
std::atomic<std::int64_t> g_lastWritePercent{0}; // one value for the whole run

// Put in front of every burn-step failure, both in the log and in the error shown to the user.
const QString kFailurePrefix = QStringLiteral("DVDVideoTrackAtOnceFromTreeEx:main(): ");

bool IsImageTarget(const QString& device) { return device == disc::kImageFileDevice; }

// The kinds of DVD this layer writes a DVD-Video folder to.
bool IsWritableDvdKind(int type) {
    using namespace platform;
    // hdtodvdCheckDevice requires this as well as the drive's own list of writable types, so CD
    // kinds never pass here. The stdio file recorder kind is accepted like a real DVD.
    return type == kDiscDvdPlusR || type == kDiscDvdR || type == kDiscDvdPlusRw || type == kDiscDvdRwRestricted ||
           type == kDiscDvdRwSequential || type == kDiscDvdPlusRDl || type == kDiscDvdRDl || type == kDiscDvdRam ||
           type == kDiscStdioFile;
}

QString ImageFolder() {
    // Copies the folder under the lock, so a concurrent hdtodvdSetImageDestination cannot tear the
    // read.
    std::lock_guard<std::mutex> guard(g_imageLock);
    return g_imageFolder;
}

PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons) {
    IJobHost* host = g_host;
    // The negative answer depends on the buttons: YesNo gives No, OkCancel gives Cancel, and Ok
    // alone gives Ok. It is returned when there is no host and is passed to the host's Ask.
    const PromptAnswer negative = buttons == PromptButtons::YesNo ? PromptAnswer::No
                                  : buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel
                                                                       : PromptAnswer::Ok;
    if (!host) {
        WriteLog(L"%s: %s", caption, text);
        return negative;
    }
    // An Ok-only prompt offers no choice, so it is shown as a message and answered Ok without
    // asking.
    if (buttons == PromptButtons::Ok) {
        host->Prompt().ShowMessage(text, caption, icon);
        return PromptAnswer::Ok;
    }
    return host->Prompt().Ask(text, caption, icon, buttons, negative);
}

// The failure of one burn step: shown, and the burn ends with 3.
int BurnFailure(const QString& what) {
    // Returns 3 so that every burn step can end the burn with `return BurnFailure(...)`. With a
    // host installed, DisplayError goes to the host from the burn's thread.
    WriteLog(L"%s", kFailurePrefix + what);
    DisplayError(kFailurePrefix + what);
    return 3;
}

} // namespace

void SetBurningKitHost(IJobHost* host) { g_host = host; }

bool initBurningComponent() {
    WriteLog(L"initBurningComponent()");
    // The only check is that the image-making tool's path can be found. When it cannot, the error
    // is shown and the component reports false.
    if (disc::ToolPath(disc::DiscTool::Genisoimage).isEmpty()) {
        DisplayError(QStringLiteral("Failed to initialize burning component") + QStringLiteral("\n") +
                     disc::MissingToolText(disc::DiscTool::Genisoimage));
        return false;
    }
    return true;
}

int hdtodvdGetFolderSize(const QString& folder, const QString& label, const QString& publisher,
                         const QString& application, std::int64_t& size) {
    WriteLog(L"hdtodvdGetFolderSize()");
    WriteLog(L"DVDVideoGetTreeSize");
    WriteLog(L"Folder: %s; texts: %s, %s, %s", folder, label, publisher, application);
    const QString root = disc::DvdVideoRoot(folder);
    // The kit has no stop call for sizing (a read of the folder's tree): nothing raises this.
    const platform::CancelToken sizing;
    // With no VIDEO_TS root, or with a failed sizing (a result of 0 or less is clamped to 0), size
    // is 0 and the call returns 1. For example, a sizing result of -1 gives size 0 and return 1.
    size = root.isEmpty() ? 0
                          : std::max<std::int64_t>(0, disc::DvdIsoBytes(root, {label, publisher, application}, sizing));
    WriteLog(L"Destroy DVD-Video file system");
    return size == 0 ? 1 : 0;
}

int hdtodvdCheckDevice(const QString& device, std::uint32_t sizeLow, std::uint32_t sizeHigh, QString& deviceOut) {
    WriteLog(L"hdtodvdCheckDevice()");
    WriteLog(L"CheckDevice");
    deviceOut.clear();
    // The two halves are joined into one byte count. For example, sizeHigh 1 and sizeLow 0 give
    // 4294967296 bytes.
    const std::int64_t required = std::int64_t((std::uint64_t(sizeHigh) << 32) | sizeLow);
    bool suitable = false;
    if (IsImageTarget(device)) {
        const QString folder = ImageFolder();
        // The image target fits only when a folder has been set and the volume holding it has at
        // least the required bytes free.
        suitable = !folder.isEmpty() && VolumeSpaceOf(folder).available >= required;
    } else if (platform::IsRecorder(device)) {
        WriteLog(L"FindDeviceEx_QueryDevice");
        platform::IOpticalDevices& devices = platform::OpticalDevices();
        const platform::DiscInfo info = devices.QueryDisc(device);
        if (info.read) {
            // With nothing to fit, any blank writable disc is accepted without looking at its
            // type.
            if (required == 0 && info.state == platform::DiscState::Blank && info.writable) {
                suitable = true;
            } else {
                WriteLog(L"Get inserted media info");
                bool writes = false;
                // The drive must list the inserted disc's type among the types it can write.
                for (int type : devices.WritableDiscTypes(device))
                    writes = writes || type == info.discType;
                if (writes && IsWritableDvdKind(info.discType)) {
                    WriteLog(L"Try to read track information");
                    // Free space counts 2048-byte blocks. For example, 2,295,104 free blocks give
                    // 4,700,372,992 bytes. A disc that is not blank never fits, whatever its
                    // space.
                    suitable = info.state == platform::DiscState::Blank && info.freeBlocks * 2048 >= required;
                }
            }
        }
        WriteLog(L"Check was CdvdBurnerGrabber allocated");
    }
    // A device that is neither the image target nor a recorder also ends here, with deviceOut left
    // empty.
    if (!suitable)
        return 2;
    deviceOut = device;
    return 0;
}

int hdtodvdBurnFolder(const QString& folder, const QString& label, const QString& publisher,
                      const QString& application, const QString& device, const platform::CancelToken* jobStop) {
    WriteLog(L"hdtodvdBurnFolder()");
    // The local token is tied to the job's stop, so either the job or hdtodvdBurnFolderStop can
    // end this burn.
    platform::CancelToken stop(jobStop);
    {
        std::lock_guard<std::mutex> guard(g_burnLock);
        // A second burn while one is registered is refused with 3, and the running burn's token is
        // left untouched.
        if (g_burnStop)
            return BurnFailure(QStringLiteral("another burn is running"));
        g_burnStop = &stop;
    }
    // Declared after `stop`, so its destructor runs first on every return. g_burnStop is therefore
    // cleared before the token it points to is destroyed.
    struct EndBurn {
        ~EndBurn() {
            std::lock_guard<std::mutex> guard(g_burnLock);
            g_burnStop = nullptr;
        }
    } endBurn;
    platform::IOpticalDevices& devices = platform::OpticalDevices();

    WriteLog(L"Try to create DVD-Video file system");
    WriteLog(L"Texts: %s, %s, %s", label, publisher, application);
    disc::DvdWriteRequest request;
    request.root = disc::DvdVideoRoot(folder);
    request.texts = {label, publisher, application};
    request.device = device;
    // Checked before the folder is read, so a stop raised before the call ends with 4 and nothing
    // written.
    if (stop.IsCancelled()) {
        WriteLog(L"Burning stopped by the user");
        return 4;
    }
    if (request.root.isEmpty())
        return BurnFailure(QStringLiteral("no VIDEO_TS folder in %1").arg(folder));
    // Reasons 4 and 5 bracket the sizing of the image, as "analyze started" and "analyze
    // finished".
    BurnProgressCallback(4, 0, 0);
    QString sizeError;
    const qint64 bytes = disc::DvdIsoBytes(request.root, request.texts, stop, &sizeError);
    if (stop.IsCancelled()) {
        WriteLog(L"Burning stopped by the user");
        return 4;
    }
    if (bytes <= 0)
        return BurnFailure(QStringLiteral("the DVD-Video file system could not be made: %1").arg(sizeError));
    BurnProgressCallback(5, 0, 0);

    if (IsImageTarget(device)) {
        // The destination is copied under the lock at this moment. A later
        // hdtodvdSetImageDestination does not change this burn.
        std::lock_guard<std::mutex> guard(g_imageLock);
        request.imageFolder = g_imageFolder;
        request.imageBase = g_imageBase;
        if (request.imageFolder.isEmpty())
            return BurnFailure(QStringLiteral("no folder was chosen for the disc image"));
    } else {
        WriteLog(L"Try to construct CD/DVD/Blu-Ray/HD-DVD burner");
        // The disc is queried once, and every recorder check below uses this one snapshot.
        const platform::DiscInfo info = devices.QueryDisc(device);
        if (!platform::IsRecorder(device) || !info.read)
            return BurnFailure(QStringLiteral("the drive %1 cannot be opened").arg(device));
        WriteLog(L"Try to get CD/DVD/Blu-Ray/HD-DVD burner information");
        WriteLog(L"Try to probe supported write modes");
        if (devices.WritableDiscTypes(device).empty())
            return BurnFailure(QStringLiteral("Track-At-Once is unsupported!!!"));
        WriteLog(L"Try to test unit ready");
        if (info.state == platform::DiscState::Empty)
            return BurnFailure(QStringLiteral("the drive %1 holds no disc").arg(device));
        WriteLog(L"Try to get BUP here");
        WriteLog(L"Try to set BUP status");
        WriteLog(L"Try to set maximum supported CD/DVD/Blu-Ray/HD-DVD speeds here");
        WriteLog(L"Try to get current read/write speeds to show what we'll have");
        WriteLog(L"Try to read track information");
        WriteLog(L"Try to read disc information");
        if (info.state != platform::DiscState::Blank)
            return BurnFailure(QStringLiteral("the disc in %1 is not blank").arg(device));
        WriteLog(L"Get size of image we'll store (assume this call cannot fail)");
        // The same 2048-byte-block space rule as hdtodvdCheckDevice, now against the measured
        // image size.
        if (info.freeBlocks * 2048 < bytes)
            return BurnFailure(QStringLiteral("the disc in %1 is too small").arg(device));
        WriteLog(L"Try to send OPC");
        WriteLog(L"Get pointer to ISO9660/Joliet file tree");
    }

    // The write's progress arrives on this thread, as the kit's callback does.
    disc::DvdWriteEvents events;
    // A writer value p becomes b = p*10 out of a = 1000. For example, 42.5 gives 425, which
    // BurnProgressCallback shows as 42%.
    events.progress = [](double p) { BurnProgressCallback(12, 1000, std::int64_t(p * 10)); };
    events.finalizing = [] { WriteLog(L"Try to close the session"); };
    const disc::DvdWriteResult written = disc::WriteDvdVideo(request, events, stop);
    // A stop is taken from either the local token or the writer's own result, and ends with 4
    // ahead of any failure message.
    if (stop.IsCancelled() || written.cancelled()) {
        WriteLog(L"Burning stopped by the user");
        return 4;
    }
    if (!written.ok())
        return BurnFailure(written.Message());
    // Only a written file is recorded. A failed or stopped burn leaves the previous value for
    // hdtodvdLastImageFile.
    if (!written.file.isEmpty()) {
        std::lock_guard<std::mutex> guard(g_imageLock);
        g_lastImage = written.file;
    }
    if (!IsImageTarget(device))
        WriteLog(L"Try to eject the disc");
    WriteLog(L"Check do we have DVD-Video file system created");
    WriteLog(L"Check was burner grabber allocated");
    return 0;
}

void hdtodvdBurnFolderStop() {
    WriteLog(L"hdtodvdBurnFolderStop()");
    WriteLog(L"DVDVideoTrackAtOnceFromTreeExStop");
    // Holding the lock keeps the burn from clearing and destroying its token between the check and
    // Cancel. With no burn registered, nothing happens; the call does not wait for the burn to
    // end.
    std::lock_guard<std::mutex> guard(g_burnLock);
    if (g_burnStop)
        g_burnStop->Cancel();
}

void hdtodvdSetImageDestination(const QString& folder, const QString& baseName) {
    std::lock_guard<std::mutex> guard(g_imageLock);
    g_imageFolder = folder;
    g_imageBase = baseName;
}

QString hdtodvdLastImageFile() {
    std::lock_guard<std::mutex> guard(g_imageLock);
    return g_lastImage;
}

int QueryInsertedDiscType(const QString& device) {
    // The image target always reports a recordable DVD kind, so callers treat it as a blank DVD.
    if (IsImageTarget(device))
        return platform::kDiscDvdPlusR; // an image is a blank recordable DVD
    const platform::DiscInfo info = platform::OpticalDevices().QueryDisc(device);
    WriteLog(L"Check was CdvdBurnerGrabber allocated");
    // A drive whose disc cannot be read reports kDiscUnknown rather than a stale type.
    return info.read ? info.discType : platform::kDiscUnknown;
}

QString DiscTypeToString(int code) { return platform::DiscTypeName(code); }

void BurnProgressCallback(int reason, std::int64_t a, std::int64_t b) {
    QString text;
    std::int64_t percent = 0;
    // Each known reason maps to a text and a percent (100 for the "finished" events). Unknown
    // reasons return without any display.
    switch (reason) {
    case 4: text = QStringLiteral("Target file analyze started"); break;
    case 5: text = QStringLiteral("Target file analyze finished"), percent = 100; break;
    case 6: text = QStringLiteral("Waiting for cache full"); break;
    case 7: text = QStringLiteral("Cache is full"), percent = 100; break;
    case 8: text = QStringLiteral("Cache synchronization started"); break;
    case 9: text = QStringLiteral("Cache synchronization finished"), percent = 100; break;
    case 12: {
        if (a <= 0)
            return;
        // Integer percent of done over total. For example, a = 1000 and b = 425 give 42.
        percent = b * 100 / a;
        if (g_lastWritePercent.exchange(percent) == percent)
            return;
        text = QStringLiteral("Writing to disc...");
        break;
    }
    case 21: text = QStringLiteral("DVD+RW format started"); break;
    case 22: text = QStringLiteral("DVD+RW format finished"), percent = 100; break;
    case 27: text = QStringLiteral("Padding begin"); break;
    case 28: text = QStringLiteral("Padding end"), percent = 100; break;
    case 30: text = QStringLiteral("DVD-RW quick format started"); break;
    case 31: text = QStringLiteral("DVD-RW quick format finished"), percent = 100; break;
    case 39:
        if (a <= 0)
            return;
        text = QStringLiteral("Writing padding...");
        // For reason 39, b is what remains. For example, a = 200 and b = 50 give (200-50)/200*100
        // = 75%.
        percent = std::int64_t(double(a - b) / double(a) * 100.0);
        break;
    default: return;
    }
    DisplayProgress(text, double(percent));
    // Lets the host process its events after each shown step, so a burn running on the window
    // thread still repaints.
    PumpMessages();
}

void DisplayError(const QString& text) {
    WriteLog(L"DisplayError");
    // Uses the Ok button only, so the call always goes through ShowMessage. Without a host the
    // text is only logged.
    Ask(text, MessageCaption::Error(), MessageIcon::Error, PromptButtons::Ok);
}

PromptAnswer AskWarning(const QString& text) {
    WriteLog(L"AskWarning");
    return Ask(text, MessageCaption::Warning(), MessageIcon::Question, PromptButtons::YesNo);
}

void DisplayWarning(const QString& text) {
    WriteLog(L"DisplayWarning");
    Ask(text, MessageCaption::Warning(), MessageIcon::Warning, PromptButtons::Ok);
}

void DisplayMessage(const QString& text) {
    WriteLog(L"DisplayMessage");
    Ask(text, MessageCaption::Information(), MessageIcon::Information, PromptButtons::Ok);
}

PromptAnswer DisplayMessageOkCancel(const QString& text) {
    WriteLog(L"DisplayMessageOkCancel");
    return Ask(text, MessageCaption::Information(), MessageIcon::Question, PromptButtons::OkCancel);
}

PromptAnswer DisplayMessageYesNo(const QString& text) {
    WriteLog(L"DisplayMessageYesNo");
    return Ask(text, MessageCaption::Information(), MessageIcon::Question, PromptButtons::YesNo);
}

PromptAnswer ShowMessageBox(const QString& text, const QString& caption, PromptButtons buttons, MessageIcon icon) {
    WriteLog(L"ShowMessageBox");
    return Ask(text, caption, icon, buttons);
}

void DisplayProgress(const QString& text, double percent) {
    if (IJobHost* host = g_host) {
        // The status text gets one leading space. Without a host, both the status and the bar are
        // dropped.
        host->SetJobStatus(QLatin1Char(' ') + text);
        host->SetJobProgress(percent);
    }
}

void DisplayScanProgress(const QString& text) {
    WriteLog(L"DisplayScanProgress");
    if (IJobHost* host = g_host)
        host->SetJobStatus(text);
}

void HideScanProgress() {
    WriteLog(L"HideScanProgress");
    if (IJobHost* host = g_host)
        host->SetJobStatus(QString());
}

void UpdateProgress(double percent) {
    WriteLog(L"UpdateProgress");
    if (IJobHost* host = g_host)
        host->SetJobProgress(percent);
}

void PumpMessages() {
    if (IJobHost* host = g_host)
        host->ProcessEvents();
}
