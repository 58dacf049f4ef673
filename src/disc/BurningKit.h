#pragma once
// The disc operations the DVD tools (Clone, the drive lists) use: the size of a DVD-Video
// folder's image, whether a drive holds a disc fit for it, writing the folder to a DVD, the
// type of the disc in a drive, and the message functions through which this layer talks to
// the user. Drives are named by device path ("/dev/sr0"); kImageFileDevice (disc/BurnerLibrary.h)
// names the disc image target, which is always blank and writes "<folder>/<base>.iso" as set
// with hdtodvdSetImageDestination.
//
// Threads: hdtodvdBurnFolder runs on its caller's thread and calls the installed host (the
// message functions, the progress, PumpMessages) from that thread; a caller on a worker thread
// installs a host that forwards to the window thread. hdtodvdBurnFolderStop may be called from
// any thread. One burn runs at a time.
#include "platform/CancelToken.h"
#include "workflow/Job.h"

#include <QString>

#include <cstdint>

// Installs where the message functions and the progress go (not owned; nullptr detaches:
// messages are then only logged and questions answered with their negative button).
void SetBurningKitHost(IJobHost* host);

bool initBurningComponent();
// 0 with the image size of `folder` (the VIDEO_TS folder or the one holding it) in `size`;
// 1 when it cannot be sized. The three text fields are the file system's volume label,
// publisher id and application id.
int hdtodvdGetFolderSize(const QString& folder, const QString& label, const QString& publisher,
                         const QString& application, std::int64_t& size);
// 0 with `deviceOut` = `device` when the drive holds a disc that takes `sizeLow` + `sizeHigh`
// << 32 bytes; 2 with `deviceOut` empty otherwise (also when the drive cannot be asked).
int hdtodvdCheckDevice(const QString& device, std::uint32_t sizeLow, std::uint32_t sizeHigh, QString& deviceOut);
// 0 written, read back as sent and ejected, 4 stopped, 3 failed (the failure already shown).
// `device` may also be a file recorder ("stdio:/path"). The texts are as for the size.
// `jobStop`: the stop of the job the burn belongs to, seen from the burn's first step on (a
// stop raised before the burn began ends it with 4 and nothing written); it must outlive the
// call. hdtodvdBurnFolderStop stops the burn as well.
int hdtodvdBurnFolder(const QString& folder, const QString& label, const QString& publisher,
                      const QString& application, const QString& device,
                      const platform::CancelToken* jobStop = nullptr);
void hdtodvdBurnFolderStop();
// Where hdtodvdBurnFolder writes for the image target; the name gets "(N)" when taken.
void hdtodvdSetImageDestination(const QString& folder, const QString& baseName);
// The image file the last burn to the image target made.
QString hdtodvdLastImageFile();
// The disc type code of the disc in `device`; 0 when the drive cannot be opened.
int QueryInsertedDiscType(const QString& device);
QString DiscTypeToString(int code);

// The burn progress event: reason codes as the kit reports them; `a` and `b` are the total
// and the done amount for reason 12, the total and the remaining amount for reason 39.
void BurnProgressCallback(int reason, std::int64_t a, std::int64_t b);

// Message functions (captions "Error", "Warning", "Information").
void DisplayError(const QString& text);
PromptAnswer AskWarning(const QString& text);
void DisplayWarning(const QString& text);
void DisplayMessage(const QString& text);
PromptAnswer DisplayMessageOkCancel(const QString& text);
PromptAnswer DisplayMessageYesNo(const QString& text);
PromptAnswer ShowMessageBox(const QString& text, const QString& caption, PromptButtons buttons, MessageIcon icon);
void DisplayProgress(const QString& text, double percent);
void DisplayScanProgress(const QString& text);
void HideScanProgress();
void UpdateProgress(double percent);
void PumpMessages();
