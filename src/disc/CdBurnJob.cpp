/*
 * Burns one or more Video CD or SVCD discs (or disc images) through the burning library, one CD at
 * a time on a worker thread. StartCDBurn registers the library's event handlers with the job as
 * their context, then starts VCDBurnThread, which runs BurnAll and ends the job with its outcome.
 * For each CD, BurnAll waits on two AutoResetEvents that the scan-done and burn-done handlers set;
 * OnCancel releases both events so those waits return false. Status and progress reach the host
 * through Post, which queues them onto the job's thread. Text and lists shared between the threads
 * are guarded by m_lock.
 */
#include "disc/CdBurnJob.h"

#include "disc/BurningErrors.h"
#include "disc/CdBurnSteps.h"
#include "disc/CdParts.h"
#include "shell/Log.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

using namespace cdburn;

namespace {

// Burn results that ask for another disc, with the same values as burnstatus::kNoMedium and
// kDiscNotWritable. They keep BurnAll's retry loop asking for a disc.
constexpr int kCdNoDisc = 23;
constexpr int kCdNotBlank = 21;

} // namespace

// ---------------------------------------------------------------- AutoResetEvent

void AutoResetEvent::Set() {
    std::lock_guard<std::mutex> guard(m_lock);
    // A Set made before any Wait stays pending until the next Wait consumes it or a Reset clears
    // it.
    m_signalled = true;
    m_changed.notify_all();
}

void AutoResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Drops a pending signal, so a Set left over from an earlier step cannot satisfy the next
    // Wait.
    m_signalled = false;
}

void AutoResetEvent::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Permanent: every later Wait returns false at once, and Reset does not undo it.
    m_released = true;
    m_changed.notify_all();
}

bool AutoResetEvent::Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    // Blocks until there is a signal or a release. A release wins even when a signal is pending,
    // and a signal is consumed, so one Set lets exactly one Wait through.
    m_changed.wait(guard, [this] { return m_signalled || m_released; });
    if (m_released)
        return false;
    m_signalled = false;
    return true;
}

// ---------------------------------------------------------------- the job

CdBurnJob::CdBurnJob(IJobHost& host, CdBurnRequest request, disc::BurnerLibrary& library, QObject* parent)
    : Job(host, parent), m_request(std::move(request)), m_library(library), m_worker(*this, host) {}

CdBurnJob::~CdBurnJob() {
    // An ended job has detached its handlers already (another job's may be registered now).
    if (m_thread.joinable()) {
        // Only reached while the worker thread was never joined. Cancel makes its waits return, so
        // the join below can finish.
        Cancel(); // an ended job's thread is on its way out by itself
        JoinWorkers();
    }
}

void CdBurnJob::JoinWorkers() {
    if (m_thread.joinable()) {
        m_thread.join();
        // After the join, waits up to 60000 ms for the library to go idle; the result is ignored.
        m_library.WaitIdle(60000);
    }
}

JobOutcome CdBurnJob::StoppedBeforeStart() const {
    // The same texts as CancelEnding, without the log lines, for a job stopped before StartCDBurn
    // ran.
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    stopped.message = QStringLiteral("Burning process canceled by user");
    stopped.status = QStringLiteral("Cancel");
    return stopped;
}

QStringList CdBurnJob::BurnedFiles() const {
    // Returns a copy, because the worker thread appends to the list while the job runs.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_burnedFiles;
}

void CdBurnJob::OnStart() { StartCDBurn(); }

void CdBurnJob::StartCDBurn() {
    WriteLog(L"Start burning CD actions: ");
    // Refuses the job before touching the library. No handlers are registered and no thread
    // starts, so the destructor has nothing to join.
    if (m_request.files.isEmpty() || m_request.cdCount < 1) {
        WriteLog(L"No converted file to burn");
        JobOutcome refused;
        refused.end = JobEnd::Refused;
        End(refused);
        return;
    }
    m_busy = true;
    WriteLog(L"SetFinalizeEventCallback");
    // All handlers are registered before the thread starts, so the first library event already
    // finds this job as its context.
    m_library.SetFinalizeEventCallback(&CdBurnJob::OnFinalize, this);
    WriteLog(L"SetBurnDoneEventCallback");
    m_library.SetBurnDoneEventCallback(&CdBurnJob::OnBurnDone, this);
    WriteLog(L"SetProcessEventCallback");
    m_library.SetProcessEventCallback(&CdBurnJob::OnProcess, this);
    WriteLog(L"SetVideoScannerEventCallback");
    m_library.SetVideoScannerEventCallback(&CdBurnJob::OnScanProgress, this);
    WriteLog(L"SetVideoScanDoneEventCallback");
    m_library.SetVideoScanDoneEventCallback(&CdBurnJob::OnScanDone, this);
    WriteLog(L"Start VCDBurnThread");
    m_thread = std::thread(&CdBurnJob::VCDBurnThread, this);
}

void CdBurnJob::OnCancel() {
    WriteLog(L"CdBurnJob::Cancel");
    // Stops the worker's prompts first. Then the handlers are detached, the library's work is
    // aborted, and both waits are released, because the events that would set them can no longer
    // arrive.
    m_worker.SetStopped(true);
    // Once the handlers are detached the scan-done and burn-done events never come: the
    // waits are released instead, and the library's running work is stopped.
    m_library.ResetCallbacks();
    m_library.Abort();
    m_pMPEGScanned.Release();
    m_pCDBurned.Release();
}

void CdBurnJob::VCDBurnThread() {
    WriteLog(L"CTrovikVideoConverter1Dlg::VCDBurnThread");
    JobOutcome outcome;
    try {
        outcome = BurnAll();
    } catch (...) {
        WriteLog(L"Burning Error - catch block");
        outcome = JobOutcome{};
        outcome.end = JobEnd::Failed;
        outcome.message = QStringLiteral("Burning Error");
    }
    // Cleared before cleanup, so a handler firing late under a stop no longer calls Abort.
    m_busy = false;
    if (outcome.end != JobEnd::Done) {
        // Any outcome other than Done aborts the library, waits up to 60 s for it, and clears its
        // work; the handlers are detached in every case.
        m_library.Abort();
        if (!m_library.WaitIdle(60000))
            WriteLog(L"The burning library is still busy");
        m_library.ClearAll(); // the CD image's work folder of the library goes now, not at the next job
    }
    m_library.ResetCallbacks();
    End(outcome); // delivered on the job's thread once this thread has been joined
}

JobOutcome CdBurnJob::BurnAll() {
    const int count = m_request.cdCount;
    m_currentCd = 1;
    m_cdErrors = false;

    // The recorder: an index past the list (a recorder removed since it was chosen) is refused.
    std::vector<disc::BurnerDevice> devices;
    if (const int r = m_library.GetDevices(devices); r != 0)
        return ErrorEnding(r);
    const auto named = std::find_if(devices.begin(), devices.end(),
                                    [&](const disc::BurnerDevice& d) { return d.device == m_request.device; });
    // An empty device name falls back to the stored index. A name found in the list gives its
    // position, and a name not found gives -1, which is refused. For example, with devices [A, B]
    // and the name "B", the index is 1.
    const int index = m_request.device.isEmpty() ? m_request.deviceIndex
                      : named == devices.end()   ? -1
                                                 : int(named - devices.begin());
    if (index < 0 || index >= int(devices.size())) {
        WriteLog(L"Recorder %s (index %d) not among %d devices", m_request.device, m_request.deviceIndex,
                 int(devices.size()));
        JobOutcome failed;
        failed.end = JobEnd::Failed;
        failed.status = QStringLiteral("Error!");
        failed.message = QStringLiteral("The CD recorder chosen in the settings is not connected. Please choose a "
                                        "recorder (or the disc image file) in the %1 settings and convert again.")
                             .arg(m_request.format == kFormatSVCD ? QStringLiteral("SVCD")
                                                                                : QStringLiteral("VCD"));
        return failed;
    }
    const QString device = devices[size_t(index)].device;
    m_image = device == disc::kImageFileDevice;
    m_device = device;

    QString error;
    // A failure caused by a stop during the cut ends as stopped, not failed.
    if (!PrepareParts(error)) {
        if (IsCancelled())
            return CancelEnding();
        WriteLog(L"%s", error);
        JobOutcome failed;
        failed.end = JobEnd::Failed;
        failed.status = QStringLiteral("Error!");
        failed.message = QStringLiteral("Burning error: ") + error;
        return failed;
    }

    for (int n = 1; n <= count; ++n) {
        m_currentCd = n;
        // 1. the CD
        if (!m_image && !ShowDlg(InsertEmptyCdPrompt(n, count)))
            return CancelEnding();
        if (IsCancelled())
            return CancelEnding();
        // 2. the project
        WriteLog(L"DeleteProject");
        m_library.DeleteProject();
        const bool svcd = m_request.format == kFormatSVCD;
        WriteLog(svcd ? L"CreateProject(BS_BURNER_SVCD)" : L"CreateProject(BS_BURNER_VCD)");
        if (const int r = m_library.CreateProject(svcd ? disc::BS_BURNER_SVCD : disc::BS_BURNER_VCD); r != 0)
            return ErrorEnding(r);
        // 3. options
        WriteLog(L"GetOptions");
        disc::BurnerOptions options;
        m_library.GetOptions(options);
        options.label = "Video CD";
        WriteLog(L"SetOptions");
        m_library.SetOptions(options);
        // 4. the file of CD n
        disc::BurnerFileRecord record;
        record.source = CdFileName(m_request.files.first(), n, count, m_request.encoderEngine);
        // A part whose name came out otherwise (made unique) is taken from the list itself.
        if (!QFileInfo::exists(record.source) && QFileInfo::exists(m_request.files.value(n - 1)))
            record.source = m_request.files.value(n - 1);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Recorded before AddFile, so BurnedFiles also lists a file whose burn then fails.
            m_burnedFiles << record.source;
        }
        WriteLog(L"m_pMPEGScanned->ResetEvent()");
        // Reset before AddFile, so only the scan-done event of this CD's file can release the wait
        // below.
        m_pMPEGScanned.Reset();
        WriteLog(L"AddFile");
        if (const int r = m_library.AddFile(record); r != 0)
            return ErrorEnding(r);
        // 5.-7. the analysis
        SetStatusAndPrefix(AnalyzingStatus(n, count));
        // The wait returns false only after OnCancel's release, and that ends the job as stopped.
        if (!m_pMPEGScanned.Wait() || IsCancelled())
            return CancelEnding();
        // 8. the recorder
        WriteLog(L"GetDevices");
        // Only the status is checked. The device chosen before the loop is the one set next.
        if (const int r = m_library.GetDevices(devices); r != 0)
            return ErrorEnding(r);
        WriteLog(L"SetDevice");
        if (const int r = m_library.SetDevice(device); r != 0)
            return ErrorEnding(r);
        if (m_image) {
            const QString base = CdImageBaseName(m_request.input, n, count);
            if (const int r = m_library.SetImageDestination(m_request.outputFolder, base); r != 0)
                return ErrorEnding(r);
        }
        // 9.
        WriteLog(L"Prepare");
        if (const int r = m_library.Prepare(); r != 0)
            return ErrorEnding(r);
        // 10. the burn, asking for another disc while there is none or it is not blank
        WriteLog(L"m_pCDBurned->ResetEvent");
        // Reset before each Burn call, including the retries in the loop below, so only that
        // attempt's burn-done event counts.
        m_pCDBurned.Reset();
        WriteLog(L"Burn");
        int r = m_library.Burn();
        bool proceed = true;
        // With no disc, the user is asked OK/Cancel. With a disc that is not blank, ShowDlg also
        // offers to erase it. Each accepted answer retries Burn; a refusal or a stop leaves the
        // loop.
        while ((r == kCdNoDisc || r == kCdNotBlank) && proceed && !IsCancelled()) {
            if (r == kCdNoDisc)
                proceed = m_worker.Prompt().Ask(InsertBlankCdPrompt(n, count), MessageCaption::Message(),
                                                MessageIcon::Information, PromptButtons::OkCancel,
                                                PromptAnswer::Cancel) == PromptAnswer::Ok;
            else
                proceed = ShowDlg(NotBlankCdPrompt(n, count));
            if (proceed && !IsCancelled()) {
                WriteLog(L"m_pCDBurned->ResetEvent");
                m_pCDBurned.Reset();
                r = m_library.Burn();
            }
        }
        // 11.
        if (!proceed || IsCancelled())
            return CancelEnding(L"Burning canceled VCD");
        if (r != 0)
            return ErrorEnding(r);
        // 12.-14.
        SetStatusAndPrefix(BurningStatus(n, count));
        if (!m_pCDBurned.Wait() || IsCancelled())
            return CancelEnding(L"Burning canceled VCD 2");
        // For the image target, the library's image files of this CD are collected before ClearAll
        // drops its state for the next CD.
        if (m_image) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_imageFiles << m_library.ImageFiles();
        }
        m_library.ClearAll();
    }
    return OnFinishVCDBurn();
}

bool CdBurnJob::PrepareParts(QString& error) {
    const int count = m_request.cdCount;
    const QString& first = m_request.files.first();
    // Nothing is cut for a single CD, when several files were given, or when the first file's CD 1
    // name already names a part.
    if (count <= 1 || m_request.files.size() > 1 || IsCdPartName(CdFileName(first, 1, 1, m_request.encoderEngine)))
        return true;
    // The encoder made the whole video as one file: it is divided into the CDs' parts here.
    const QString whole = CdFileName(first, 1, 1, m_request.encoderEngine);
    WriteLog(L"Dividing %s into %d CDs", whole, count);
    SetStatusAndPrefix(QStringLiteral("Dividing the video into %1 CDs...").arg(count));
    if (!CutIntoCdParts(whole, count, m_request.format == kFormatSVCD, m_request.durationMs, Token(), error))
        return false;
    // Only the first entry changes. BurnAll derives every CD's file from it through CdFileName.
    m_request.files.first() = CdPartName(whole, 1);
    return true;
}

bool CdBurnJob::ShowDlg(const QString& text) {
    WriteLog(L"CTrovikVideoConverter1Dlg::ShowDlg - show CCDCountDlg dialog");
    for (;;) {
        if (IsCancelled())
            return false; // no more questions after Stop
        // Continue (OK), Cancel, or "Erase Rewritable CD"; unattended, Cancel.
        const PromptAnswer answer =
            m_worker.Prompt().AskWithExtra(text, MessageCaption::Message(), MessageIcon::Question,
                                           PromptButtons::OkCancel, QStringLiteral("Erase Rewritable CD"),
                                           PromptAnswer::Cancel);
        // Any answer but the extra button ends the question. The result is true only for Ok when
        // no stop was raised, so a stop during the dialog counts as refusal.
        if (answer != PromptAnswer::Extra || IsCancelled())
            return answer == PromptAnswer::Ok && !IsCancelled();
        // "Erase Rewritable CD": the library's erase dialog; the question stays.
        WriteLog(L"CCDCountDlg::OnErase");
        // The erase works on the chosen recorder. m_erasing keeps OnProcess from showing the
        // erase's progress as burn progress, and the chooser is detached before this local goes
        // out of scope.
        m_library.SetDevice(m_device);
        disc::PromptEraseChooser chooser(m_worker.Prompt());
        m_library.SetEraseChooser(&chooser);
        m_erasing = true;
        const int r = m_library.EraseDialog(QStringLiteral("Erase CD"));
        m_erasing = false;
        m_library.SetEraseChooser(nullptr);
        if (r != 0) {
            WriteLog(L"EraseDialog: %s", BurningErrorToMessage(r));
            m_worker.Prompt().ShowMessage(BurningErrorToMessage(r), MessageCaption::Message(), MessageIcon::Warning);
        }
    }
}

JobOutcome CdBurnJob::ErrorEnding(int code) {
    QString text = BurningErrorToMessage(code);
    WriteLog(L"Burning error: %s", text);
    const QString detail = m_library.LastErrorText().trimmed();
    if (!detail.isEmpty())
        WriteLog(L"Library: %s", detail);
    // Only for codes 13 and 15 is the last line of the library's detail appended. For example, a
    // detail of "a\nb" adds "\nb".
    if (!detail.isEmpty() && (code == burnstatus::kCommandFailed || code == burnstatus::kInvalidFormat))
        text += QLatin1Char('\n') + detail.section(QLatin1Char('\n'), -1);
    JobOutcome failed;
    failed.end = JobEnd::Failed;
    failed.message = QStringLiteral("Burning error: ") + text;
    failed.status = QStringLiteral("Error!");
    return failed;
}

JobOutcome CdBurnJob::CancelEnding(const wchar_t* log) {
    if (log)
        WriteLog(log);
    WriteLog(L"Burning process canceled by user");
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    stopped.message = QStringLiteral("Burning process canceled by user");
    stopped.status = QStringLiteral("Cancel");
    return stopped;
}

JobOutcome CdBurnJob::OnFinishVCDBurn() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnFinishVCDBurn");
    // The bar is set to 100 before any stop is checked; Post drops it if the job was cancelled by
    // the time it runs.
    Post({false, 100, {}, {}, QStringLiteral("Completed %1.00%").arg(100)});
    if (IsCancelled())
        return CancelEnding();
    JobOutcome outcome;
    // Held while reading the failure and image lists, which the burn-done handler fills from the
    // library's thread.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cdErrors) {
        WriteLog(L"CD\\CDs have been burnt with errors!");
        outcome.end = JobEnd::Failed;
    } else {
        WriteLog(L"CD\\CDs created successfully!");
    }
    outcome.message = CdFinishMessage(m_request.cdCount, m_failures, m_imageFiles);
    outcome.createdFiles = m_imageFiles;
    // For a recorder, the created files list names the device itself, since the discs hold the
    // result.
    if (!m_image)
        outcome.createdFiles << m_device; // the written discs
    outcome.status = QStringLiteral("Ready");
    return outcome;
}

// ---------------------------------------------------------------- status and bar

// A status text, a bar value, or both as "<prefix> Completed: <value>%<suffix>" (the value
// placed by the host first), on the job's thread.
void CdBurnJob::Post(const Report& report) {
    QMetaObject::invokeMethod(
        this,
        [this, report] {
            // Reports that arrive after a stop are dropped on the job's thread, whichever thread
            // posted them.
            if (IsCancelled())
                return;
            // A completed report goes to SetJobCompleted. Otherwise a value of 0 or more sets the
            // bar, and -1 leaves it unchanged.
            if (report.completed)
                Host().SetJobCompleted(report.prefix, report.value, report.suffix);
            else if (report.value >= 0)
                Host().SetJobProgress(report.value);
            if (!report.status.isEmpty())
                Host().SetJobStatus(report.status);
        },
        Qt::QueuedConnection);
}

void CdBurnJob::SetStatusAndPrefix(const QString& text) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The text becomes both the prefix of later "Completed" values and the plain status that
        // AppendDone extends.
        m_prefix = text;
        m_plainStatus = text;
    }
    Post({false, -1, {}, {}, text});
}

void CdBurnJob::ShowValue(double value, const QString& statusAfter) {
    Report report{true, value, {}, {}, statusAfter};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_value = value;
        m_plainStatus = statusAfter;
        // The prefix is read under the same lock as the value, so the report and the stored state
        // agree.
        report.prefix = m_prefix;
    }
    Post(report);
}

void CdBurnJob::AppendDone() {
    Report report;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // With no plain status, the last value is re-posted with "Done!" as its suffix. Otherwise
        // "Done!" is appended to the status, cut to 100 characters first.
        if (m_plainStatus.isEmpty()) {
            report = {true, m_value, m_prefix, QStringLiteral("Done!"), {}};
        } else {
            m_plainStatus = m_plainStatus.left(100) + QStringLiteral("Done!");
            report.status = m_plainStatus;
        }
    }
    Post(report);
}

// ---------------------------------------------------------------- the library's handlers

void CdBurnJob::OnScanProgress(float percent, void* context) {
    auto* job = static_cast<CdBurnJob*>(context);
    // Context is the job passed at registration. The first event after a stop clears m_busy and is
    // dropped; later ones still post, but Post drops them.
    if (job->IsCancelled() && job->m_busy) {
        job->m_busy = false;
        return;
    }
    // The scan percent is placed into this CD's band of the whole bar by CdBandValue.
    job->ShowValue(CdBandValue(job->m_currentCd, job->m_request.cdCount, CdPhase::Scan, percent));
}

void CdBurnJob::OnScanDone(void* context) {
    auto* job = static_cast<CdBurnJob*>(context);
    job->AppendDone();
    // Set after the "Done!" report is queued, so BurnAll's scan wait only returns after it.
    job->m_pMPEGScanned.Set();
}

void CdBurnJob::OnProcess(float percent, void* context) {
    auto* job = static_cast<CdBurnJob*>(context);
    if (job->m_erasing)
        return; // the erase dialog's progress is its own
    if (job->IsCancelled() && job->m_busy) {
        // Under a stop, the first write event aborts the library's running work.
        job->m_library.Abort();
        job->m_busy = false;
        return;
    }
    job->ShowValue(CdBandValue(job->m_currentCd, job->m_request.cdCount, CdPhase::Write, percent));
}

void CdBurnJob::OnFinalize(void* context) {
    auto* job = static_cast<CdBurnJob*>(context);
    if (job->IsCancelled() && job->m_busy) {
        job->m_library.Abort();
        job->m_busy = false;
        return;
    }
    const int n = job->m_currentCd;
    const int count = job->m_request.cdCount;
    // Posted twice: first the value alone, then the same value with the finalizing status.
    job->ShowValue(CdBandValue(n, count, CdPhase::Finalize));
    job->ShowValue(CdBandValue(n, count, CdPhase::Finalize), FinalizingStatus(n, count));
}

void CdBurnJob::OnBurnDone(const QString* text, void* context) {
    auto* job = static_cast<CdBurnJob*>(context);
    const int n = job->m_currentCd;
    const int count = job->m_request.cdCount;
    // A non-null text marks this CD as failed. With several CDs it is kept as "CD #<n>: <text>",
    // for example "CD #2: <text>", and the job then ends as failed with all texts.
    if (text) {
        job->m_cdErrors = true;
        WriteLog(L"CD %d failed: %s", n, *text);
        std::lock_guard<std::mutex> guard(job->m_lock);
        job->m_failures << (count > 1 ? QStringLiteral("CD #%1: %2").arg(n).arg(*text) : *text);
    }
    job->ShowValue(CdBandValue(n, count, CdPhase::Done));
    job->AppendDone();
    // Set last, so BurnAll moves to the next CD only after this CD's final reports are queued.
    job->m_pCDBurned.Set();
}
