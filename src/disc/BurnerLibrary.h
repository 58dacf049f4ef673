#pragma once
// The burning library: one current burn project (a DVD-Video folder, or one MPEG file for a
// Video CD or Super Video CD), written to the selected recorder or to a disc image file, with
// its events reported through registered callbacks. Every operation returns a status code of
// disc/BurningErrors.h (0 = success).
//
// Targets. GetDevices lists the real recorders (by device path, "/dev/sr0") and then the
// pseudo drive "Disc image file" (kImageFileDevice), which is always blank and whose free
// space is that of the image's destination folder. For the image target the caller names
// the destination with SetImageDestination(folder, base name): a DVD project becomes
// "<folder>/<base>.iso", a VCD/SVCD project "<folder>/<base>.cue" + "<base>.bin"; an existing
// file is never overwritten ("<base>(1).iso", ...). The image is written under a hidden
// temporary name in that folder and renamed into place when complete and read back; a
// stopped or failed write leaves nothing behind. ImageFiles() names the files made.
// SetDevice also takes a file recorder ("stdio:/path", platform/OpticalDevices.h) for a DVD
// project: a blank DVD while the file is missing or empty, written and read back as a disc
// is (disc/DvdVideoWriter.h), and its file named in ImageFiles().
//
// Threads. The operations are called from one thread at a time (the caller's). Burn returns
// at once; the write runs on a thread of the library, which calls the process, finalize and
// burn-done callbacks. AddFile of a VCD/SVCD project starts the analysis (building the
// BIN/CUE) on a thread of the library, which calls the video scanner and scan-done callbacks.
// EraseDialog is modal: it returns when the erase has ended; its progress arrives through the
// process callback from a thread of the library meanwhile. A callback may call Abort; it must
// not call the other operations. Callbacks detached by ResetCallbacks are never called again.
#include "platform/OpticalDevices.h"
#include "workflow/Prompt.h"

#include <QString>

#include <functional>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace disc {

enum BurnerProjectType : int {
    BS_BURNER_CUE = 1,
    BS_BURNER_VCD = 3,
    BS_BURNER_SVCD = 4,
    BS_BURNER_VIDEODVD = 5,
};

// The library's options (not a project's): kept from SetOptions until changed.
struct BurnerOptions {
    std::string label;           // volume label ("Video DVD", "Video CD")
    unsigned char dvdVideo = 0;  // 1: lay a DVD project out as DVD-Video (the byte at 654)
    bool verify = true;          // read the image or disc back after writing
    bool eject = true;           // eject a written disc
};

struct BurnerFileRecord {
    QString source;                          // the MPEG file
    QString destination = QStringLiteral("\\");
    unsigned char flag = 1;
    int value = 0;
};

struct BurnerFolderRecord {
    QString source; // the VIDEO_TS folder (or the folder holding it)
    QString destination = QStringLiteral("\\");
    QString pattern = QStringLiteral("*.*");
    int mask = 63;
    unsigned char flag = 0;
    int mode = 2;
};

struct BurnerDevice {
    QString device;      // what SetDevice takes: "/dev/sr0", or kImageFileDevice
    QString displayName; // "/dev/sr0 VENDOR PRODUCT", or "Disc image file"
};

inline const QString kImageFileDevice = QStringLiteral("Disc image file");

using FinalizeEventCallback = void (*)(void* context);
// `errorText` is null on success, else the failure's text (valid during the call only).
using BurnDoneEventCallback = void (*)(const QString* errorText, void* context);
using ProcessEventCallback = void (*)(float percent, void* context);
using VideoScannerEventCallback = void (*)(float percent, void* context);
using VideoScanDoneEventCallback = void (*)(void* context);

// The question EraseDialog asks: how to erase the disc in `device`, or not at all.
enum class EraseChoice { Cancel, Fast, Full };
class IEraseChooser {
public:
    virtual ~IEraseChooser() = default;
    virtual EraseChoice ChooseErase(const QString& title, const QString& device, const QString& discName) = 0;
};

// Asks through a prompt: "Erase the <disc> in <device>?" (OK/Cancel), then "Quick erase?"
// (Yes: fast, No: full); the outcome is shown as a message.
class PromptEraseChooser : public IEraseChooser {
public:
    explicit PromptEraseChooser(IPrompt& prompt) : m_prompt(prompt) {}
    EraseChoice ChooseErase(const QString& title, const QString& device, const QString& discName) override;
    IPrompt& Prompt() { return m_prompt; }

private:
    IPrompt& m_prompt;
};

class BurnerLibrary {
public:
    BurnerLibrary();
    ~BurnerLibrary(); // stops and waits for the library's threads
    BurnerLibrary(const BurnerLibrary&) = delete;
    BurnerLibrary& operator=(const BurnerLibrary&) = delete;

    int Initialize();
    int CreateProject(int type);
    int DeleteProject();
    int GetOptions(BurnerOptions& options) const;
    int SetOptions(const BurnerOptions& options);
    int AddFile(const BurnerFileRecord& file);
    int AddDir(const BurnerFolderRecord& folder);
    int GetDevices(std::vector<BurnerDevice>& devices);
    int SetDevice(const QString& device);
    // Where an image target writes (see above); needed before Burn to the image pseudo drive.
    int SetImageDestination(const QString& folder, const QString& baseName);
    int Prepare();
    // 23: no disc, 21: the disc is not blank (may be called again after a disc change).
    int Burn();
    int ClearAll();
    int Abort();
    int ResetCallbacks();
    // Erases the disc in the selected recorder after asking the chooser; 0 also when the
    // user chose not to erase. Waits for the erase: for callers on a worker thread.
    int EraseDialog(const QString& title);
    // The same in two halves, for a caller whose thread must stay free (the window's):
    // AskErase checks the recorder and asks the chooser on the caller's thread; `choice` is
    // the answer (Cancel: nothing to erase). StartErase then erases on the library's own
    // thread and returns at once; `ended` gets the status there when the erase has ended.
    // `stop` (it must outlive the erase), when raised, ends the erase as soon as the recorder
    // allows (a running blank of a real drive only at its end) with kAbortedByUser. Non-zero:
    // the erase did not start (`ended` is not called).
    int AskErase(const QString& title, EraseChoice& choice);
    int StartErase(EraseChoice choice, const platform::CancelToken* stop, std::function<void(int status)> ended);

    void SetFinalizeEventCallback(FinalizeEventCallback callback, void* context);
    void SetBurnDoneEventCallback(BurnDoneEventCallback callback, void* context);
    void SetProcessEventCallback(ProcessEventCallback callback, void* context);
    void SetVideoScannerEventCallback(VideoScannerEventCallback callback, void* context);
    void SetVideoScanDoneEventCallback(VideoScanDoneEventCallback callback, void* context);
    // Installed by the window model (not owned); without one EraseDialog returns 1.
    void SetEraseChooser(IEraseChooser* chooser);

    // The files the last image write published (final names).
    QStringList ImageFiles() const;
    // The words of the last failure (a tool's output, a missing program), for the log.
    QString LastErrorText() const;
    // True while a burn, an analysis or an erase runs.
    bool IsBusy() const;
    // Waits up to `ms` for the library's threads to end; true when idle.
    bool WaitIdle(int ms);

private:
    struct State;
    std::unique_ptr<State> d;
};

// The process-wide library the window model and the jobs use.
BurnerLibrary& TheBurnerLibrary();

} // namespace disc
