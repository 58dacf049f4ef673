/*
 * Burns a video DVD, or a disc image, from an authored VIDEO_TS folder as a Job on the model's
 * thread, by driving the burning library. OnStart registers the library callbacks, builds the
 * project, picks the recorder, prepares, and makes the first Burn call. The library's own thread
 * reports progress, finalizing and burn-done events; each is posted back as a queued call to
 * OnProcess, OnFinalize or OnFinishDVD. When Burn answers "no medium" or "not writable",
 * PromptsFor and AskNotBlank ask the user, and an erase chosen there runs on the library's thread
 * until AfterErase picks the question up again. Every ending passes through Finish, which acts
 * only once and detaches the callbacks, and HasEnded makes handlers that arrive late do nothing.
 */
#include "disc/DvdBurnJob.h"

#include "platform/OpticalDevices.h"

#include "disc/BurningErrors.h"
#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using disc::BurnerLibrary;

namespace {

const QString kMessageCaption = QStringLiteral("Message");

// These are the two Burn answers where the user may change or erase the disc and try again. Zero
// means the burn started, and any other nonzero value ends the job through ErrorEnding.
bool AsksForAnotherDisc(int r) {
    return r == burnstatus::kNoMedium || r == burnstatus::kDiscNotWritable;
}

} // namespace

DvdBurnJob::DvdBurnJob(IJobHost& host, DvdBurnRequest request, BurnerLibrary& library, QObject* parent)
    : Job(host, parent), m_request(std::move(request)), m_library(library) {
    // The timer is started only by OnCancel after it aborts a running burn. Every 50 it checks
    // whether the library has gone idle, and only then does the job take its cancel ending.
    m_abortWatch.setInterval(50);
    connect(&m_abortWatch, &QTimer::timeout, this, [this] {
        if (m_library.IsBusy())
            return;
        m_abortWatch.stop();
        // A burn-done event already posted is handled first; the ending is taken once.
        QMetaObject::invokeMethod(
            this, [this] { CancelEnding(dvdburn::kProcessCanceled); }, Qt::QueuedConnection);
    });
}

// Nothing was handed to the library unless OnStart ran. The callbacks are detached before the wait
// so that no event is posted to a job that is being destroyed. A burn still running is aborted,
// and the library gets up to 120000 to become idle.
DvdBurnJob::~DvdBurnJob() {
    if (!m_registered)
        return;
    m_library.ResetCallbacks();
    m_library.SetEraseChooser(nullptr);
    if (m_burning)
        m_library.Abort();
    m_library.WaitIdle(120000);
}

// ------------------------------------------------------------------ library events

void DvdBurnJob::FinalizeEvent(void* context) {
    // The context is the `this` that RegisterHandlers passed to the library, so the cast recovers
    // the job.
    auto* job = static_cast<DvdBurnJob*>(context);
    // This runs on the library's thread, and the queued call moves the handling onto the job's
    // thread.
    QMetaObject::invokeMethod(
        job, [job] { job->OnFinalize(); }, Qt::QueuedConnection);
}

void DvdBurnJob::BurnDoneEvent(const QString* text, void* context) {
    auto* job = static_cast<DvdBurnJob*>(context);
    // The text is the library's only during this call: the posted call owns a copy.
    std::optional<QString> failure;
    // A null text means the burn succeeded, and any text is the library's failure message.
    if (text)
        failure = *text;
    QMetaObject::invokeMethod(
        job, [job, failure] { job->OnFinishDVD(failure); }, Qt::QueuedConnection);
}

// This runs on the library's thread, so m_erasing is read here through an atomic.
void DvdBurnJob::ProcessEvent(float percent, void* context) {
    auto* job = static_cast<DvdBurnJob*>(context);
    if (job->m_erasing.load()) // the erase dialog's progress is not the burn's
        return;
    QMetaObject::invokeMethod(
        job, [job, percent] { job->OnProcess(percent); }, Qt::QueuedConnection);
}

void DvdBurnJob::OnFinalize() {
    // Events queued before the job ended or was stopped are dropped. From here on, progress is
    // shown under the finalizing text and no longer under "Burning in progress...".
    if (HasEnded() || IsCancelled())
        return;
    m_statusPrefix = dvdburn::kFinalizing;
    Host().SetJobStatus(m_statusPrefix);
}

void DvdBurnJob::OnProcess(double percent) {
    if (HasEnded() || m_erasing.load() || IsCancelled())
        return;
    // The percent is shown after whichever prefix is current, the burning one or the finalizing
    // one.
    Host().SetJobCompleted(m_statusPrefix, percent);
}

// ------------------------------------------------------------------ the burn

void DvdBurnJob::RegisterHandlers() {
    WriteLog(L"SetFinalizeEventCallback");
    // Each static handler gets `this` back as its context, which is how it reaches the right job.
    m_library.SetFinalizeEventCallback(&DvdBurnJob::FinalizeEvent, this);
    WriteLog(L"SetBurnDoneEventCallback");
    m_library.SetBurnDoneEventCallback(&DvdBurnJob::BurnDoneEvent, this);
    WriteLog(L"SetProcessEventCallback");
    m_library.SetProcessEventCallback(&DvdBurnJob::ProcessEvent, this);
    // The erase dialog asks through this job's prompt.
    m_chooser = std::make_unique<disc::PromptEraseChooser>(Host().Prompt());
    m_library.SetEraseChooser(m_chooser.get());
    // This flag decides whether Finish, JoinWorkers and the destructor detach from the library or
    // wait on it.
    m_registered = true;
}

JobOutcome DvdBurnJob::StoppedBeforeStart() const {
    // This is the same ending and status word as a cancel given at the first prompt.
    return {JobEnd::Stopped, dvdburn::kBurnCanceled, {}, {}, QStringLiteral("Canceled")};
}

void DvdBurnJob::OnStart() {
    RegisterHandlers();
    disc::BurnerOptions options;
    // The current options are read first, so only the label and the video-DVD flag change.
    m_library.GetOptions(options);
    options.label = dvdburn::kLabel.toStdString();
    options.dvdVideo = 1;
    m_library.SetOptions(options);

    WriteLog(L"DeleteProject");
    // Any project left from an earlier burn is dropped before the new one is made.
    m_library.DeleteProject();
    WriteLog(L"CreateProject(BS_BURNER_VIDEODVD)");
    // Each library step returns nonzero on failure, and that code becomes the user's message
    // through ErrorEnding.
    if (const int r = m_library.CreateProject(disc::BS_BURNER_VIDEODVD))
        return ErrorEnding(r);

    disc::BurnerFolderRecord folder;
    folder.source = m_request.videoTsFolder;
    WriteLog(L"AddDir() Destination Path: %s; File Specification: %s; Source Dir Path: %s",
             folder.destination, folder.pattern, folder.source);
    if (const int r = m_library.AddDir(folder))
        return ErrorEnding(r);

    WriteLog(L"GetDevices()");
    std::vector<disc::BurnerDevice> devices;
    if (const int r = m_library.GetDevices(devices))
        return ErrorEnding(r);
    // A device path, when one is given, takes the place of the stored index. For example, if the
    // path "X" is not in the list, index becomes -1, and that is then either a file recorder
    // appended at the end or an ending.
    int index = m_request.deviceIndex;
    if (!m_request.device.isEmpty()) {
        index = -1;
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].device == m_request.device)
                index = int(i);
    }
    if (index < 0 && platform::IsFileRecorder(m_request.device)) {
        // A file written as a disc is no drive of the list; SetDevice checks it.
        devices.push_back({m_request.device, m_request.device});
        index = int(devices.size()) - 1;
    }
    if (index < 0 || index >= int(devices.size())) {
        // A recorder chosen earlier and removed since.
        const QString which = m_request.device.isEmpty()
                                  ? QStringLiteral("number %1").arg(m_request.deviceIndex + 1)
                                  : m_request.device;
        WriteLog(L"The DVD recorder %s is not among the %d devices", which, int(devices.size()));
        return Finish(
            {JobEnd::Failed,
             QStringLiteral("The DVD recorder chosen (%1) is not connected. Please choose a recorder on "
                            "the DVD settings page and convert again.")
                 .arg(which),
             {},
             {},
             QStringLiteral("Error!")});
    }
    m_device = devices[size_t(index)].device;
    WriteLog(L"SetDevice");
    if (const int r = m_library.SetDevice(m_device))
        return ErrorEnding(r);
    // Only the image-file device needs to know where the image goes and under what base name.
    if (m_device == disc::kImageFileDevice) {
        if (const int r = m_library.SetImageDestination(m_request.outputFolder, m_request.imageBaseName))
            return ErrorEnding(r);
    }
    WriteLog(L"Prepare()");
    if (const int r = m_library.Prepare())
        return ErrorEnding(r);
    WriteLog(L"Start burning DVD");
    // false marks this as the first burn. PromptsFor leaves the status line alone, and a cancel
    // ends with kBurnCanceled.
    BurnWithPrompts(false);
}

// The question repeats until the user answers Ok or Cancel, or until an erase has really started.
// Any answer other than Extra is folded into Ok or Cancel, and the dialog's default is Cancel.
PromptAnswer DvdBurnJob::AskNotBlank() {
    for (;;) {
        const PromptAnswer answer = Host().Prompt().AskWithExtra(
            dvdburn::kNotBlank, kMessageCaption, MessageIcon::Question, PromptButtons::OkCancel,
            dvdburn::kEraseButton, PromptAnswer::Cancel);
        if (answer != PromptAnswer::Extra)
            return answer == PromptAnswer::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
        // If a stop arrived while the question was open, no erase dialog is offered.
        if (IsCancelled())
            return PromptAnswer::Cancel;
        WriteLog(L"EraseDialog");
        disc::EraseChoice choice = disc::EraseChoice::Cancel;
        // The choice stays Cancel if the dialog is dismissed. In that case r is 0, no message is
        // shown, and the not-blank question simply comes back.
        int r = m_library.AskErase(dvdburn::kEraseTitle, choice);
        if (r == 0 && choice != disc::EraseChoice::Cancel) {
            // The erase runs on the library's thread, this thread stays free (the window
            // paints, Stop is heard); its end asks again (AfterErase).
            m_erasing = true;
            // The job's cancel token lets a stop end the erase. The completion callback runs on
            // the library's thread and posts AfterErase back to this thread.
            r = m_library.StartErase(choice, &Token(), [this](int status) {
                QMetaObject::invokeMethod(
                    this, [this, status] { AfterErase(status); }, Qt::QueuedConnection);
            });
            if (r == 0) {
                Host().SetJobStatus(QStringLiteral("Erasing the disc..."));
                return PromptAnswer::Extra;
            }
            // The erase did not start, so the flag is cleared and burn progress is shown again.
            // The failure is then reported and the question is asked once more.
            m_erasing = false;
        }
        if (r != 0) {
            WriteLog(L"Erase error: %s", BurningErrorToMessage(r));
            Host().Prompt().ShowMessage(QStringLiteral("The disc could not be erased: ") +
                                            BurningErrorToMessage(r),
                                        kMessageCaption, MessageIcon::Warning);
        }
    }
}

void DvdBurnJob::AfterErase(int status) {
    m_library.WaitIdle(10000); // the erase's thread is ending: the library takes a burn again
    m_erasing = false;
    if (HasEnded())
        return;
    // The cancel text is kBurnCanceled for the first burn and kProcessCanceled for a burn after an
    // erase.
    if (IsCancelled())
        return CancelEnding(m_setStatusLine ? dvdburn::kProcessCanceled : dvdburn::kBurnCanceled);
    if (status != 0) {
        WriteLog(L"Erase error: %s", BurningErrorToMessage(status));
        Host().Prompt().ShowMessage(QStringLiteral("The disc could not be erased: ") + BurningErrorToMessage(status),
                                    kMessageCaption, MessageIcon::Warning);
    }
    // As after the erase dialog of a running question: the question comes again.
    PromptsFor(burnstatus::kDiscNotWritable);
}

void DvdBurnJob::BurnWithPrompts(bool setStatusLine) {
    // The flag is kept in a member because PromptsFor and AfterErase need it after an erase.
    m_setStatusLine = setStatusLine;
    PromptsFor(m_library.Burn());
}

void DvdBurnJob::PromptsFor(int r) {
    const QString canceledText = m_setStatusLine ? dvdburn::kProcessCanceled : dvdburn::kBurnCanceled;
    PromptAnswer answer = PromptAnswer::Ok;
    // Worked case: Burn answers "no medium", the user inserts a disc and presses Ok, and Burn
    // returns 0, so the loop ends and the burn is marked as running. If the answer stays "not
    // writable" and the user presses Ok again, the question comes back.
    while (AsksForAnotherDisc(r) && answer == PromptAnswer::Ok && !IsCancelled()) {
        if (r == burnstatus::kNoMedium) {
            answer = Host().Prompt().Ask(dvdburn::kInsertBlank, kMessageCaption, MessageIcon::Question,
                                         PromptButtons::OkCancel, PromptAnswer::Cancel) == PromptAnswer::Ok
                         ? PromptAnswer::Ok
                         : PromptAnswer::Cancel;
        } else {
            answer = AskNotBlank();
            if (answer == PromptAnswer::Extra)
                return; // an erase runs; AfterErase goes on
        }
        if (answer == PromptAnswer::Ok && !IsCancelled())
            r = m_library.Burn();
    }
    if (answer == PromptAnswer::Cancel || IsCancelled()) {
        WriteLog(L"Burning canceled DVD");
        if (r == 0) { // a burn began before the stop arrived
            // Waiting for the library to go idle means the ending comes only after it has stopped
            // writing.
            m_library.Abort();
            m_library.WaitIdle(120000);
        }
        return CancelEnding(canceledText);
    }
    if (r != 0)
        return ErrorEnding(r);
    // This flag tells OnCancel and the destructor that a burn is running and must be aborted.
    m_burning = true;
    m_statusPrefix = dvdburn::kBurningPrefix;
    if (m_setStatusLine)
        Host().SetJobStatus(m_statusPrefix);
}

void DvdBurnJob::OnFinishDVD(std::optional<QString> failure) {
    // The flag is cleared before the HasEnded check so that a late event still leaves the job
    // marked as not burning.
    m_burning = false;
    if (HasEnded())
        return;
    // Stopping the timer keeps it from posting a second cancel ending. Any ending it already
    // posted finds HasEnded set.
    m_abortWatch.stop();
    if (IsCancelled())
        return CancelEnding(dvdburn::kProcessCanceled);
    // This one failure text does not end the job. The erase offer runs as a separate queued call,
    // and the job stays running until that call leads to a burn or an ending.
    if (failure && *failure == dvdburn::kEraseBeforeWriting) {
        WriteLog(L"Erase disc before writing");
        QMetaObject::invokeMethod(
            this, [this] { OnEraseDisk(); }, Qt::QueuedConnection);
        return;
    }
    // Progress is set to 100 for a burn with errors as well as for a success.
    Host().SetJobProgress(100);
    Host().SetJobStatus(QStringLiteral("Completed %1.00%").arg(100));
    if (failure) {
        WriteLog(L"DVD has been Burned With Errors");
        WriteLog(L"Burn failure: %s", *failure);
        return Finish(
            {JobEnd::Failed, dvdburn::kWithErrors + QLatin1Char('\n') + *failure, {}, {}, QString()});
    }
    WriteLog(L"DVD created successfully!");
    JobOutcome done{JobEnd::Done, dvdburn::kCreated, {}, {}, QStringLiteral("Ready")};
    done.createdFiles = m_library.ImageFiles(); // an image, or a file recorder's file
    if (m_device == disc::kImageFileDevice) {
        if (!done.createdFiles.isEmpty()) {
            // The image stands for the disc: the success dialog plays it or opens its folder.
            done.message.clear();
            Host().Prompt().ShowSuccess(done.createdFiles.first());
        }
    }
    Finish(done);
}

void DvdBurnJob::OnEraseDisk() {
    // The logged name is used as it stands.
    WriteLog(L"CTrovikVideoConverter1Dlg::OnEraseDisk");
    if (HasEnded())
        return;
    // The burn after this point sets the status line itself, and a cancel here ends with
    // kProcessCanceled.
    m_setStatusLine = true;
    // If the job is already stopped, the question is not shown.
    const PromptAnswer answer = IsCancelled() ? PromptAnswer::Cancel : AskNotBlank();
    if (answer == PromptAnswer::Extra)
        return; // an erase runs; AfterErase goes on
    if (answer == PromptAnswer::Cancel || IsCancelled())
        return CancelEnding(dvdburn::kProcessCanceled);
    WriteLog(L"Burn()");
    BurnWithPrompts(true);
}

// ------------------------------------------------------------------ endings

void DvdBurnJob::ErrorEnding(int code) {
    // The user sees a message derived from the code, while the library's own detail text only goes
    // to the log.
    const QString text = BurningErrorToMessage(code);
    WriteLog(L"Burning error: %s", text);
    const QString detail = m_library.LastErrorText();
    if (!detail.isEmpty())
        WriteLog(L"Burning library: %s", detail);
    Finish({JobEnd::Failed, QStringLiteral("Burning error: ") + text, {}, {}, QStringLiteral("Error!")});
}

void DvdBurnJob::CancelEnding(const QString& text) {
    if (HasEnded())
        return;
    WriteLog(L"%s", text);
    // The status word is "Canceled" only for kBurnCanceled, and "Cancel" for every other text.
    Finish({JobEnd::Stopped,
            text,
            {},
            {},
            text == dvdburn::kBurnCanceled ? QStringLiteral("Canceled") : QStringLiteral("Cancel")});
}

void DvdBurnJob::Finish(JobOutcome outcome) {
    // Only the first ending counts, because the abort watch, burn-done events and cancels can each
    // try to end the job.
    if (HasEnded())
        return;
    m_burning = false;
    m_abortWatch.stop();
    // Detaching here means no library event or erase question reaches the job after End.
    if (m_registered) {
        m_library.ResetCallbacks();
        m_library.SetEraseChooser(nullptr);
    }
    End(std::move(outcome));
}

void DvdBurnJob::JoinWorkers() {
    // The library writes on threads of its own: finished comes once it has stopped.
    if (m_registered)
        m_library.WaitIdle(120000);
}

void DvdBurnJob::OnCancel() {
    WriteLog(L"DVD burn: stop asked");
    // Only a running burn is aborted here, and the abort watch takes the ending once the library
    // is idle.
    if (m_burning) {
        m_library.Abort();
        m_abortWatch.start();
    }
    // An erase stops with the token (AfterErase ends the job); otherwise a prompt is open:
    // its loop sees the token when it returns.
}
