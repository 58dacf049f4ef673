/*
 * Implements the burning library on one shared State. The caller's thread sets the project, device
 * and options. Burn, AddFile and StartErase each hand copies of what they need to a thread slot
 * that State owns (burner, scannerThread, eraser). Those threads report through State's relay
 * methods, which copy a callback and its context under the mutex and call it after unlocking. The
 * atomic flags burning, erasing and scanState are read without the lock: they keep one burn or
 * erase at a time and let Burn wait for a running analysis. Each thread is joined before its slot
 * is reused and in the destructor.
 */
#include "disc/BurnerLibrary.h"

#include "disc/BurningErrors.h"
#include "disc/DvdVideoWriter.h"
#include "disc/ImageFiles.h"
#include "disc/ImageReadBack.h"
#include "disc/IsoWriter.h"
#include "disc/VcdBuilder.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <condition_variable>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace disc {
namespace {

using platform::DeviceStatus;
using platform::DiscState;

// The Video CD kinds, CUE included, burn from the BIN/CUE pair built by the analysis; false sends
// Burn down the DVD path.
bool IsCdProject(int type) { return type == BS_BURNER_VCD || type == BS_BURNER_SVCD || type == BS_BURNER_CUE; }

// Deletes the published `path` when it is still the file `published` (a device and inode),
// so that nothing another user put under that name meanwhile is touched.
void UnpublishIfOurs(const QString& path, const struct stat& published) {
    // lstat rather than stat, so a symbolic link now standing at `path` is compared as itself and
    // never followed; only an exact device and inode match is unlinked.
    struct stat now {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &now) == 0 && now.st_dev == published.st_dev && now.st_ino == published.st_ino)
        ::unlink(encoded.constData());
}

// Joining a thread that never started, or was already joined, throws; skipping an empty slot lets
// every join site call this unconditionally.
void JoinThread(std::thread& thread) {
    if (thread.joinable())
        thread.join();
}

} // namespace

// Everything the caller's thread and the library's threads share. It sits behind the unique_ptr so
// the threads can hold a raw State* that stays valid until the destructor has joined them.
struct BurnerLibrary::State {
    mutable std::mutex lock; // guards everything below that the library's threads touch
    // Each callback is stored with its context, and the setter macro below swaps both together
    // under `lock`.
    FinalizeEventCallback finalize = nullptr;
    void* finalizeContext = nullptr;
    BurnDoneEventCallback burnDone = nullptr;
    void* burnDoneContext = nullptr;
    ProcessEventCallback process = nullptr;
    void* processContext = nullptr;
    VideoScannerEventCallback scanner = nullptr;
    void* scannerContext = nullptr;
    VideoScanDoneEventCallback scanDone = nullptr;
    void* scanDoneContext = nullptr;
    IEraseChooser* chooser = nullptr;

    BurnerOptions options;
    int project = 0; // 0: none
    QString folder;  // DVD: the folder holding VIDEO_TS
    QString mpegFile;
    std::unique_ptr<WorkFolder> work; // VCD/SVCD: the BIN/CUE of the analysis
    // Atomic so IsBusy and Burn can read it without the lock; the analysis thread writes 2 or 3 as
    // it ends.
    std::atomic<int> scanState{0};       // 0 none, 1 running, 2 done, 3 failed
    QString device;
    QString imageFolder, imageBase;
    QStringList imageFiles;
    QString lastError;

    // Raised by Abort (and on destruction); lowered as a burn or an analysis begins.
    platform::CancelToken cancelBurn; // the burn, its read-back included
    platform::CancelToken cancelScan; // the analysis
    // An erase runs to its end once begun (a running blank cannot be stopped safely): its
    // token is never raised.
    const platform::CancelToken eraseRuns;
    // Set by Burn before its thread starts and cleared in BurnDone; CreateProject, DeleteProject,
    // AskErase and StartErase refuse while it is set.
    std::atomic<bool> burning{false};
    std::atomic<bool> erasing{false};
    std::thread burner, scannerThread, eraser;
    // The last percentage passed on by Process. It starts at -1 so the first report of a run, 0
    // included, always gets through; Burn and StartErase reset it.
    float lastPercent = -1.0f;

    void Process(float percent) {
        ProcessEventCallback fn;
        void* context;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Reports closer than a hundredth of a percent are dropped. 12.341 and 12.348 both
            // give 1234, so the second is skipped, while 12.351 gives 1235 and passes. The reset
            // value -1 gives -100.
            if (int(percent * 100) == int(lastPercent * 100))
                return;
            lastPercent = percent;
            fn = process;
            context = processContext;
        }
        // The callback runs after the lock is released, so it never keeps the caller's thread
        // waiting in a locked getter or setter.
        if (fn)
            fn(percent, context);
    }
    void Finalize() {
        std::unique_lock<std::mutex> guard(lock);
        const auto fn = finalize;
        void* context = finalizeContext;
        guard.unlock();
        if (fn)
            fn(context);
    }
    void BurnDone(const QString* text) {
        std::unique_lock<std::mutex> guard(lock);
        const auto fn = burnDone;
        void* context = burnDoneContext;
        // The failure text is stored for LastErrorText before the callback sees it; a success
        // leaves the previous text in place.
        if (text)
            lastError = *text;
        guard.unlock();
        WriteLog(L"Burn done: %s", text ? *text : QStringLiteral("success"));
        // Cleared before the callback runs, so IsBusy no longer counts the burn once burn-done is
        // seen. The burner thread itself may still be ending; Burn and WaitIdle cover that by
        // joining it.
        burning = false;
        if (fn)
            fn(text, context);
    }
    void Scanner(float percent) {
        std::unique_lock<std::mutex> guard(lock);
        const auto fn = scanner;
        void* context = scannerContext;
        guard.unlock();
        if (fn)
            fn(percent, context);
    }
    void ScanDone() {
        std::unique_lock<std::mutex> guard(lock);
        const auto fn = scanDone;
        void* context = scanDoneContext;
        guard.unlock();
        if (fn)
            fn(context);
    }
    void Fail(const QString& text) { BurnDone(&text); }
    void FailCode(int code) {
        const QString text = BurningErrorToMessage(code);
        BurnDone(&text);
    }

    void StopScan() {
        // Cancel, join, then Reset. Lowering the token before the join could let the running
        // analysis miss its stop, and leaving it raised would cancel the next analysis at once.
        cancelScan.Cancel();
        JoinThread(scannerThread);
        cancelScan.Reset();
    }

    void BurnDvd(DvdWriteRequest request);
    void BurnCdImage(QString cue, QString bin, QString folderOut, QString base, bool verify);
    void BurnCdDevice(QString cue, QString target, bool verify, bool eject);
};

// Runs on the burner thread. Progress and finalizing come back through the relays, and every path
// ends in exactly one BurnDone, through Fail or directly.
void BurnerLibrary::State::BurnDvd(DvdWriteRequest request) {
    DvdWriteEvents events;
    events.progress = [this](double p) { Process(float(p)); };
    events.finalizing = [this] { Finalize(); };
    const DvdWriteResult written = WriteDvdVideo(request, events, cancelBurn);
    if (written.status == burnstatus::kDiscNotWritable) // the disc was taken for blank until written to
        return Fail(QStringLiteral("Erase disc before writing."));
    if (!written.ok())
        return Fail(written.Message());
    // Only an image or file-recorder write names a file; a burn to a real disc leaves ImageFiles
    // empty, as Burn cleared it.
    if (!written.file.isEmpty()) {
        std::lock_guard<std::mutex> guard(lock);
        imageFiles = QStringList{written.file};
    }
    BurnDone(nullptr);
}

// vcdimager wrote the pair into the run's private work folder, where it is read back; the files
// in the output folder (which others may write) are only ever reached through descriptors of
// ours: the BIN is moved in beside its final name, the cue sheet written through a descriptor,
// each renamed into place without replacing anything, the BIN first so that the sheet names
// the BIN's final name.
void BurnerLibrary::State::BurnCdImage(QString cue, QString bin, QString folderOut, QString base, bool verify) {
    const qint64 bytes = QFileInfo(bin).size();
    // Only the BIN's size is compared with the free space. For example, 734003200 bytes against
    // 700000000 available fails and reports 734 MB (decimal megabytes, rounded down).
    if (VolumeSpaceOf(folderOut).available < bytes)
        return Fail(QStringLiteral("Not enough free space in %1 for the disc image (%2 MB needed).")
                        .arg(QDir::toNativeSeparators(folderOut))
                        .arg(bytes / 1000000));
    // One base name that is free for both extensions, so the .cue and the .bin share a name.
    const QString path = UniqueImageBase(folderOut, base, {QStringLiteral(".cue"), QStringLiteral(".bin")});
    const auto cannotCreate = [this](const QString& file, const QString& why) {
        WriteLog(L"Cannot create %s: %s", file, why);
        // The status text carries a %s placeholder, which is replaced by the file's path.
        return Fail(BurningErrorToMessage(burnstatus::kCouldNotCreateFile).replace(QLatin1String("%s"), file));
    };
    Process(0.0f);
    // The pair is read back while it is still in the private work folder, before anything is
    // published. A cancel during the read is reported as an abort, not as an unreadable image.
    if (verify && !ReadVideoCd(cue, cancelBurn))
        return FailCode(cancelBurn.IsCancelled() ? burnstatus::kAbortedByUser : burnstatus::kBurnedNotReadable);
    if (cancelBurn.IsCancelled())
        return FailCode(burnstatus::kAbortedByUser);
    // From here the BIN is an open descriptor beside its final name, not yet under it.
    PendingOutput binOut = PendingOutput::MovedIn(bin, path + QStringLiteral(".bin"));
    if (!binOut.IsValid())
        return cannotCreate(path + QStringLiteral(".bin"), binOut.Error());
    PendingOutput cueOut(path + QStringLiteral(".cue"));
    if (!cueOut.IsValid())
        return cannotCreate(path + QStringLiteral(".cue"), cueOut.Error());
    if (cancelBurn.IsCancelled())
        return FailCode(burnstatus::kAbortedByUser);
    // Progress is set to 100 and finalize is signalled before the renames, which are the last
    // step.
    Process(100.0f);
    Finalize();
    struct stat published {};
    ::fstat(binOut.Fd(), &published);
    const QString finalBin = binOut.Commit();
    if (finalBin.isEmpty())
        return cannotCreate(path + QStringLiteral(".bin"), binOut.Error());
    // The sheet is named and written after the BIN's name is known.
    const QString finalBase = finalBin.left(finalBin.size() - 4);
    cueOut.SetFinalPath(finalBase + QStringLiteral(".cue"));
    QString finalCue;
    // The sheet is rewritten from the work folder's copy through cueOut's descriptor. It names the
    // BIN by file name only, since both files sit in the same folder.
    if (RetargetCueSheet(cue, cueOut.Fd(), QFileInfo(finalBin).fileName()))
        finalCue = cueOut.Commit();
    if (finalCue.isEmpty()) {
        // A BIN without its sheet is taken back, but only while the name still holds the file just
        // published.
        UnpublishIfOurs(finalBin, published);
        return cannotCreate(finalBase + QStringLiteral(".cue"), cueOut.Error());
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        imageFiles = QStringList{finalCue, finalBin};
    }
    BurnDone(nullptr);
}

void BurnerLibrary::State::BurnCdDevice(QString cue, QString target, bool verify, bool eject) {
    // The cancel check comes before the tool's result, so a stopped write reports the abort rather
    // than the tool's failure.
    const ToolResult run = WriteVideoCd(cue, target, eject, [&](double p) { Process(float(p)); }, cancelBurn);
    if (cancelBurn.IsCancelled())
        return FailCode(burnstatus::kAbortedByUser);
    if (!run.ok())
        return Fail(ToolFailureText(DiscTool::Cdrdao, run));
    Process(100.0f);
    Finalize();
    // Reading back needs the disc in the drive, so an ejected disc is never verified.
    if (verify && !eject && !ReadVideoCd(target, cancelBurn, true))
        return FailCode(cancelBurn.IsCancelled() ? burnstatus::kAbortedByUser : burnstatus::kBurnedNotReadable);
    BurnDone(nullptr);
}

BurnerLibrary::BurnerLibrary() : d(std::make_unique<State>()) {}

// Only the burn and the analysis can be stopped. A running erase is waited for to its end, because
// eraseRuns is never raised.
BurnerLibrary::~BurnerLibrary() {
    d->cancelBurn.Cancel();
    d->cancelScan.Cancel();
    JoinThread(d->burner);
    JoinThread(d->scannerThread);
    JoinThread(d->eraser);
}

// Missing tools are only logged and Initialize still succeeds; AddFile reports a missing vcdimager
// when it is needed.
int BurnerLibrary::Initialize() {
    WriteLog(L"BurnerLibrary::Initialize");
    for (DiscTool tool : {DiscTool::Genisoimage, DiscTool::Vcdimager, DiscTool::Cdrdao})
        if (ToolPath(tool).isEmpty())
            WriteLog(L"%s", MissingToolText(tool));
    return burnstatus::kOk;
}

int BurnerLibrary::CreateProject(int type) {
    WriteLog(L"BurnerLibrary::CreateProject %d", type);
    // BS_BURNER_CUE is accepted here, though AddFile takes files only for VCD and SVCD projects.
    if (type != BS_BURNER_CUE && type != BS_BURNER_VCD && type != BS_BURNER_SVCD && type != BS_BURNER_VIDEODVD)
        return burnstatus::kBadParameter;
    if (d->burning)
        return burnstatus::kDeviceBusy;
    // A new project drops the old one's sources and stops any analysis still running.
    ClearAll();
    d->project = type;
    return burnstatus::kOk;
}

int BurnerLibrary::DeleteProject() {
    WriteLog(L"BurnerLibrary::DeleteProject");
    if (d->burning)
        return burnstatus::kDeviceBusy;
    ClearAll();
    d->project = 0;
    return burnstatus::kOk;
}

int BurnerLibrary::GetOptions(BurnerOptions& options) const {
    std::lock_guard<std::mutex> guard(d->lock);
    options = d->options;
    return burnstatus::kOk;
}

int BurnerLibrary::SetOptions(const BurnerOptions& options) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->options = options;
    return burnstatus::kOk;
}

int BurnerLibrary::AddFile(const BurnerFileRecord& file) {
    WriteLog(L"BurnerLibrary::AddFile %s", file.source);
    if (d->project != BS_BURNER_VCD && d->project != BS_BURNER_SVCD)
        return burnstatus::kNotAllowed;
    if (!QFileInfo(file.source).isFile())
        return burnstatus::kFileNotFound;
    if (ToolPath(DiscTool::Vcdimager).isEmpty()) {
        std::lock_guard<std::mutex> guard(d->lock);
        d->lastError = MissingToolText(DiscTool::Vcdimager);
        return burnstatus::kCommandFailed;
    }
    // The previous analysis is stopped and joined before its work folder is replaced, since that
    // thread writes into it and scannerThread is assigned again below.
    d->StopScan();
    auto work = std::make_unique<WorkFolder>(QStringLiteral("vcd"));
    if (!work->IsValid()) {
        std::lock_guard<std::mutex> guard(d->lock);
        d->lastError = work->Error();
        return burnstatus::kCouldNotCreateFile;
    }
    const QString cue = work->FilePath(QStringLiteral("videocd.cue"));
    const QString bin = work->FilePath(QStringLiteral("videocd.bin"));
    const VideoCdKind kind = d->project == BS_BURNER_SVCD ? VideoCdKind::Svcd : VideoCdKind::Vcd;
    QString label;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->mpegFile = file.source;
        d->work = std::move(work);
        // The label is read under the lock here, so the analysis uses the options as they stand at
        // this call.
        label = QString::fromStdString(d->options.label);
    }
    // Set before the thread starts, so IsBusy and Burn see the analysis as running from this
    // call's return on.
    d->scanState = 1;
    // The thread gets copies of the paths, the source and the label; only the cancel token and the
    // relays are reached through `this`.
    d->scannerThread = std::thread([this, kind, source = file.source, cue, bin, label] {
        const ToolResult run = BuildVideoCdImage(kind, source, cue, bin, label,
                                                 [this](double p) { d->Scanner(float(p)); }, d->cancelScan);
        if (!run.ok()) {
            std::lock_guard<std::mutex> guard(d->lock);
            // run.started tells a tool that ran and failed (its last output lines are kept) from
            // one that could not be started at all.
            d->lastError = run.started ? run.lastLines : MissingToolText(DiscTool::Vcdimager);
        }
        d->scanState = run.ok() ? 2 : 3;
        // A stopped analysis ends without the scan-done callback; scanState is still set as above.
        if (!run.cancelled)
            d->ScanDone();
    });
    return burnstatus::kOk;
}

int BurnerLibrary::AddDir(const BurnerFolderRecord& folder) {
    WriteLog(L"BurnerLibrary::AddDir %s", folder.source);
    if (d->project != BS_BURNER_VIDEODVD)
        return burnstatus::kNotAllowed;
    // The result is the folder that holds VIDEO_TS, or empty when none is found there.
    const QString root = DvdVideoRoot(folder.source);
    if (root.isEmpty())
        return burnstatus::kInvalidSourcePath;
    std::lock_guard<std::mutex> guard(d->lock);
    d->folder = root;
    return burnstatus::kOk;
}

int BurnerLibrary::GetDevices(std::vector<BurnerDevice>& devices) {
    devices.clear();
    for (const platform::OpticalDriveId& drive : platform::OpticalDevices().Drives()) {
        QString name = drive.device;
        // Vendor and product are joined by a space and trimmed. With both empty the name stays
        // "/dev/sr0"; with only a product it becomes "/dev/sr0 PRODUCT".
        const QString model = QStringList{drive.vendor, drive.product}.join(QLatin1Char(' ')).trimmed();
        if (!model.isEmpty())
            name += QLatin1Char(' ') + model;
        devices.push_back({drive.device, name});
    }
    // The image pseudo drive comes after every real recorder, with its name used for both fields.
    devices.push_back({kImageFileDevice, kImageFileDevice});
    return burnstatus::kOk;
}

int BurnerLibrary::SetDevice(const QString& device) {
    WriteLog(L"BurnerLibrary::SetDevice %s", device);
    if (device.isEmpty())
        return burnstatus::kNoDeviceSpecified;
    // The pseudo drive is accepted by name; anything else must be a recorder as the platform sees
    // it.
    if (device != kImageFileDevice && !platform::IsRecorder(device))
        return burnstatus::kInvalidDevice;
    std::lock_guard<std::mutex> guard(d->lock);
    d->device = device;
    return burnstatus::kOk;
}

int BurnerLibrary::SetImageDestination(const QString& folder, const QString& baseName) {
    // A slash in the base name is refused, so the image can land only in `folder` itself.
    if (folder.isEmpty() || baseName.isEmpty() || baseName.contains(QLatin1Char('/')))
        return burnstatus::kInvalidDestinationPath;
    std::lock_guard<std::mutex> guard(d->lock);
    d->imageFolder = folder;
    d->imageBase = baseName;
    return burnstatus::kOk;
}

// Checks only that a project and a device are set; the medium and the sources are checked by Burn.
int BurnerLibrary::Prepare() {
    if (d->project == 0)
        return burnstatus::kBadRequest;
    return d->device.isEmpty() ? burnstatus::kNoDeviceSpecified : burnstatus::kOk;
}

int BurnerLibrary::Burn() {
    WriteLog(L"BurnerLibrary::Burn");
    if (d->burning || d->erasing)
        return burnstatus::kDeviceBusy;
    if (d->project == 0)
        return burnstatus::kBadRequest;
    if (d->device.isEmpty())
        return burnstatus::kNoDeviceSpecified;
    const bool cd = IsCdProject(d->project);
    if (cd) {
        if (d->scanState == 1) {
            // Burn blocks the caller here until a running analysis has ended; nothing is
            // cancelled.
            JoinThread(d->scannerThread); // the analysis ends before the burn begins
        }
        // After the join scanState is 2 or 3. A 3 (failed analysis) gives kInvalidFormat; any
        // other state means there is no analysis to burn from.
        if (d->scanState != 2 || !d->work)
            return d->scanState == 3 ? burnstatus::kInvalidFormat : burnstatus::kBadRequest;
    } else if (d->folder.isEmpty()) {
        return burnstatus::kInvalidSourcePath;
    }
    const bool image = d->device == kImageFileDevice;
    if (image) {
        // mkpath also succeeds for an existing folder, so this both creates and checks the
        // destination.
        if (d->imageFolder.isEmpty() || !QDir().mkpath(d->imageFolder))
            return burnstatus::kInvalidDestinationPath;
    } else {
        const platform::DiscInfo info = platform::OpticalDevices().QueryDisc(d->device);
        if (!info.read)
            return burnstatus::kInvalidDevice;
        // Order matters: an appendable or full disc gets its own not-writable status, which asks
        // for an erase, before the generic wrong-medium check.
        if (info.state == DiscState::Empty || info.discType == platform::kDiscNone)
            return burnstatus::kNoMedium;
        if (info.state == DiscState::Appendable || info.state == DiscState::Full)
            return burnstatus::kDiscNotWritable;
        // A DVD disc for a CD project, a CD disc for a DVD project, or a blank disc the drive
        // cannot write is the wrong medium.
        if (info.state != DiscState::Blank || !info.writable || platform::IsDvdDiscType(info.discType) == cd)
            return burnstatus::kWrongMedium;
    }
    // The previous burner has already cleared `burning`, but its thread object must be joined
    // before a new std::thread is assigned; assigning over a joinable thread terminates the
    // program.
    JoinThread(d->burner);
    // Lowered before `burning` is set and the thread starts, so an Abort made before this Burn
    // does not stop it.
    d->cancelBurn.Reset();
    d->burning = true;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->lastPercent = -1.0f;
        d->imageFiles.clear();
    }
    const BurnerOptions options = d->options;
    const QString label = QString::fromStdString(options.label);
    // The threads get the raw State; it stays valid because the destructor joins them before the
    // unique_ptr frees it.
    State* s = d.get();
    if (cd) {
        // Only the paths are passed; the work folder itself stays owned by State.
        const QString cue = d->work->FilePath(QStringLiteral("videocd.cue"));
        const QString bin = d->work->FilePath(QStringLiteral("videocd.bin"));
        if (image)
            d->burner = std::thread(&State::BurnCdImage, s, cue, bin, d->imageFolder, d->imageBase, options.verify);
        else
            d->burner = std::thread(&State::BurnCdDevice, s, cue, d->device, options.verify, options.eject);
    } else {
        DvdWriteRequest request;
        request.root = d->folder;
        request.texts = {label, {}, ProgramIdentificationText()};
        request.device = d->device;
        request.imageFolder = d->imageFolder;
        request.imageBase = d->imageBase;
        request.verify = options.verify;
        request.eject = options.eject;
        d->burner = std::thread(&State::BurnDvd, s, request);
    }
    return burnstatus::kOk;
}

int BurnerLibrary::ClearAll() {
    WriteLog(L"BurnerLibrary::ClearAll");
    // The analysis is stopped before the lock is taken: its thread takes the lock, and StopScan
    // waits for that thread.
    d->StopScan();
    std::lock_guard<std::mutex> guard(d->lock);
    d->folder.clear();
    d->mpegFile.clear();
    d->work.reset();
    // Lowered after StopScan, overriding the value the stopped analysis may have written.
    d->scanState = 0;
    return burnstatus::kOk;
}

int BurnerLibrary::Abort() {
    WriteLog(L"BurnerLibrary::Abort");
    // Only raises the tokens; the threads notice them and end on their own. A running erase is not
    // affected.
    d->cancelBurn.Cancel();
    d->cancelScan.Cancel();
    return burnstatus::kOk;
}

int BurnerLibrary::ResetCallbacks() {
    std::lock_guard<std::mutex> guard(d->lock);
    d->finalize = nullptr;
    d->burnDone = nullptr;
    d->process = nullptr;
    d->scanner = nullptr;
    d->scanDone = nullptr;
    return burnstatus::kOk;
}

int BurnerLibrary::EraseDialog(const QString& title) {
    WriteLog(L"BurnerLibrary::EraseDialog %s", title);
    EraseChoice choice = EraseChoice::Cancel;
    // Returns here when a check fails or the answer is Cancel; a Cancel returns 0, since AskErase
    // succeeded.
    if (const int r = AskErase(title, choice); r != burnstatus::kOk || choice == EraseChoice::Cancel)
        return r;
    // The waiting state lives on this stack, and the lambda below reaches it by reference from the
    // eraser thread.
    std::mutex lock;
    std::condition_variable ended;
    std::optional<int> status;
    // With no stop token the erase uses eraseRuns and cannot be stopped. A non-zero start status
    // means `ended` never runs, so nothing is waited for.
    if (const int r = StartErase(choice, nullptr, [&](int s) {
            std::lock_guard<std::mutex> guard(lock);
            status = s;
            ended.notify_all();
        }))
        return r;
    {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers a wake-up before the status is set as well as a status set before
        // the wait begins.
        ended.wait(guard, [&] { return status.has_value(); });
    }
    // Joined before returning so the eraser thread has left the lambda that reaches these locals
    // before they go out of scope; this also waits for `erasing` to be cleared.
    JoinThread(d->eraser);
    return *status;
}

int BurnerLibrary::AskErase(const QString& title, EraseChoice& choice) {
    WriteLog(L"BurnerLibrary::AskErase %s", title);
    choice = EraseChoice::Cancel;
    if (d->burning || d->erasing)
        return burnstatus::kDeviceBusy;
    if (d->device.isEmpty())
        return burnstatus::kNoDeviceSpecified;
    if (d->device == kImageFileDevice)
        return burnstatus::kNotAllowedForBurner;
    // Read under the lock because SetEraseChooser may swap it. The chooser is asked with the lock
    // released, since it may show a modal prompt.
    IEraseChooser* chooser;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        chooser = d->chooser;
    }
    if (!chooser)
        return burnstatus::kNotAllowed;
    const platform::DiscInfo info = platform::OpticalDevices().QueryDisc(d->device);
    if (!info.read)
        return burnstatus::kInvalidDevice;
    // Unlike Burn, this refuses a disc only when it is absent or not erasable; a blank erasable
    // disc is still offered.
    if (info.state == DiscState::Empty)
        return burnstatus::kNoMedium;
    if (!info.erasable)
        return burnstatus::kNotErasable;
    choice = chooser->ChooseErase(title, d->device, platform::DiscTypeName(info.discType));
    return burnstatus::kOk;
}

int BurnerLibrary::StartErase(EraseChoice choice, const platform::CancelToken* stop,
                              std::function<void(int status)> ended) {
    if (choice == EraseChoice::Cancel)
        return burnstatus::kBadParameter;
    // exchange claims the erase slot atomically. When a burn runs, the short-circuit leaves
    // `erasing` unset.
    if (d->burning || d->erasing.exchange(true))
        return burnstatus::kDeviceBusy;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->lastPercent = -1.0f;
    }
    // The previous eraser's thread object is joined before reuse, as for the burner.
    JoinThread(d->eraser);
    const QString device = d->device;
    State* state = d.get();
    // The device is captured as it is now, so a later SetDevice does not redirect a running erase.
    d->eraser = std::thread([state, device, choice, stop, ended = std::move(ended)] {
        const platform::DeviceResult result =
            platform::OpticalDevices().Erase(device, choice == EraseChoice::Fast,
                                             [state](double p) { state->Process(float(p)); },
                                             stop ? *stop : state->eraseRuns);
        WriteLog(L"Erase ended: %s", result.ok() ? QStringLiteral("done") : result.message);
        // The device's status is translated into the library's status codes before `ended` sees
        // it.
        const int status = StatusOfDevice(result.status);
        if (ended)
            ended(status);
        state->erasing = false; // after `ended`: who waits for the library idle waits for it too
    });
    return burnstatus::kOk;
}

// Stores a callback and its context together under the lock, so a relay always copies a matching
// pair.
#define TROVIK_SET_CALLBACK(name, member)                                                                  \
    std::lock_guard<std::mutex> guard(d->lock);                                                            \
    d->member = callback;                                                                                  \
    d->member##Context = context;

void BurnerLibrary::SetFinalizeEventCallback(FinalizeEventCallback callback, void* context) {
    TROVIK_SET_CALLBACK(finalize, finalize)
}
void BurnerLibrary::SetBurnDoneEventCallback(BurnDoneEventCallback callback, void* context) {
    TROVIK_SET_CALLBACK(burnDone, burnDone)
}
void BurnerLibrary::SetProcessEventCallback(ProcessEventCallback callback, void* context) {
    TROVIK_SET_CALLBACK(process, process)
}
void BurnerLibrary::SetVideoScannerEventCallback(VideoScannerEventCallback callback, void* context) {
    TROVIK_SET_CALLBACK(scanner, scanner)
}
void BurnerLibrary::SetVideoScanDoneEventCallback(VideoScanDoneEventCallback callback, void* context) {
    TROVIK_SET_CALLBACK(scanDone, scanDone)
}
#undef TROVIK_SET_CALLBACK

void BurnerLibrary::SetEraseChooser(IEraseChooser* chooser) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->chooser = chooser;
}

// A copy taken under the lock, so it is consistent even while the burner thread replaces the list.
QStringList BurnerLibrary::ImageFiles() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->imageFiles;
}

QString BurnerLibrary::LastErrorText() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->lastError;
}

// Reads only atomics, without the lock; an analysis counts while scanState is 1.
bool BurnerLibrary::IsBusy() const { return d->burning || d->erasing || d->scanState == 1; }

bool BurnerLibrary::WaitIdle(int ms) {
    // `waited` counts sleeps, not clock time. With ms = 25 a busy library is checked at 0, 10, 20
    // and 30, and false is returned at 30.
    for (int waited = 0; IsBusy(); waited += 10) {
        if (waited >= ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Each flag is cleared just before its thread ends, so these joins are short; they leave every
    // slot free for reuse.
    JoinThread(d->burner);
    JoinThread(d->scannerThread);
    JoinThread(d->eraser);
    return true;
}

EraseChoice PromptEraseChooser::ChooseErase(const QString& title, const QString& device, const QString& discName) {
    const PromptAnswer erase =
        m_prompt.Ask(QStringLiteral("Erase the %1 disc in %2? Everything on it will be lost.").arg(discName, device),
                     title, MessageIcon::Question, PromptButtons::OkCancel, PromptAnswer::Cancel);
    // Any answer but OK, the Cancel default included, means no erase.
    if (erase != PromptAnswer::Ok)
        return EraseChoice::Cancel;
    const PromptAnswer fast = m_prompt.Ask(
        QStringLiteral("Quick erase? Choose Yes for a quick erase, No for a full erase (slower, for discs that "
                       "will not burn after a quick one)."),
        title, MessageIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    // Only an explicit No picks a full erase; Yes, the default, and any other answer give a fast
    // one.
    return fast == PromptAnswer::No ? EraseChoice::Full : EraseChoice::Fast;
}

BurnerLibrary& TheBurnerLibrary() {
    // Built on first use; its destructor runs at program exit and waits for the library's threads.
    static BurnerLibrary library;
    return library;
}

} // namespace disc
