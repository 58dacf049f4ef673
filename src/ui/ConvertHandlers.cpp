// The Convert command of the main window: from the input list to the conversion job, its
// end and the disc job after it, Stop, and the one end of every job.
#include "ui/MainWindowModel.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/EncodingParameters.h"
#include "engine/ConvertFileTask.h"
#include "engine/StopFlag.h"
#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TempFolders.h"
#include "shell/TemporaryFiles.h"
#include "workflow/ConversionJob.h"
#include "workflow/ConversionPlan.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/videolib/ConvertFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>

namespace {

const QString kFreeSpaceMessage = QStringLiteral(
    "Please free %1 GB on your hard drive or reduce the output quality (not recommended) and then restart the "
    "conversion!");

// Intermediate files of disc jobs go to a private work folder of this run inside the
// temporary folder: no other user can prepare it, and no other run shares it.
QString DiscIntermediateFolder(int format) {
    return CTemporaryFiles::MakeWorkFolder(QDir::tempPath(), format == kFormatDVD   ? QStringLiteral("dvd")
                                                             : format == kFormatVCD ? QStringLiteral("vcd")
                                                                                    : QStringLiteral("svcd"));
}

bool OutputExists(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

QString DiscScratchFolderOn(const QString& driveFolder, const QString& name) {
    const QString folder = CTemporaryFiles::MakeWorkFolder(driveFolder, name);
    return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

void CTrovikVideoConverter1Dlg::RemoveAllFiles() {
    m_runInputs.clear();
    m_runOutputs.clear();
}

void CTrovikVideoConverter1Dlg::CleanTempFiles() {
    if (m_discWorkFolder.isEmpty())
        WriteLog(L"CTrovikVideoConverter1Dlg::CleanTempFiles");
    CTemporaryFiles::DeleteTempFiles();
    if (!m_discWorkFolder.isEmpty())
        ::CleanTempFiles({}, m_discWorkFolder);
    m_progress.SetStatusPrefix(QString());
}

// ---------------------------------------------------------------- jobs

void CTrovikVideoConverter1Dlg::SetJobStatus(const QString& text) { SetStatusLine(text); }

void CTrovikVideoConverter1Dlg::SetJobProgress(double percent) {
    SetProgressBar(int(std::clamp(percent, 0.0, double(ConversionProgress::FullScale))));
}

void CTrovikVideoConverter1Dlg::ProcessEvents() { QCoreApplication::processEvents(); }

void CTrovikVideoConverter1Dlg::RunJob(std::unique_ptr<Job> job) {
    if (m_job)
        m_job.release()->deleteLater(); // the conversion a disc job follows
    Job* running = job.get();
    m_job = std::move(job);
    m_busy = true;
    m_progress.SetCancelled(false);
    if (m_controlsEnabled)
        EnableControls(false);
    connect(running, &Job::finished, this, [this, running](const JobOutcome& outcome) {
        if (m_job.get() == running)
            EndJob(outcome);
    });
    running->Start();
}

void CTrovikVideoConverter1Dlg::EndJob(const JobOutcome& outcome) {
    static const wchar_t* const kEnds[] = {L"done", L"failed", L"stopped", L"refused"};
    WriteLog(L"CTrovikVideoConverter1Dlg::EndJob - %s", kEnds[int(outcome.end)]);
    if (m_job)
        m_job.release()->deleteLater(); // it may still be inside its finished signal
    m_conversion = nullptr;
    m_lastJobEnd = outcome.end;
    const bool stoppedByStop = outcome.end == JobEnd::Stopped && m_progress.IsCancelled();
    m_busy = false;
    m_conversionInProgress = false;
    m_progress.SetCancelled(false);
    m_progress.SetExtract(false);
    StopFlag::Instance().Set(false);
    if (outcome.end == JobEnd::Stopped)
        SetProgressBar(0);
    if (!outcome.status.isEmpty())
        SetStatusLine(outcome.status);
    else if (outcome.end == JobEnd::Done)
        SetStatusLine(QStringLiteral("Ready"));
    else if (stoppedByStop && StatusLine().contains(QStringLiteral(" Completed: ")))
        SetStatusLine(QStringLiteral("Completed: 0.00%")); // what Stop showed, not a late percentage
    CleanTempFiles();
    RemoveAllFiles();
    m_createdFiles = outcome.createdFiles;
    m_settings.runOutputFolder = m_settings.outputFolder;
    EnableControls(true);
    if (!outcome.message.isEmpty()) {
        const bool failed = outcome.end == JobEnd::Failed;
        m_prompt.ShowMessage(outcome.message, failed ? MessageCaption::Error() : MessageCaption::Message(),
                             failed ? MessageIcon::Error : MessageIcon::Information);
    }
    emit jobEnded();
}

void CTrovikVideoConverter1Dlg::RefuseJob() {
    JobOutcome refused;
    refused.end = JobEnd::Refused;
    EndJob(refused);
}

// ---------------------------------------------------------------- Convert

namespace {
// True when a file can be created in `folder` (made first when missing).
bool OutputFolderIsWritable(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".trovik-write-check-XXXXXX")));
    return probe.open();
}
} // namespace

void CTrovikVideoConverter1Dlg::OnButtonConvert() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonConvert");
    const int format = m_settings.outputFormat;
    const QString stillStopping =
        QStringLiteral("The previous conversion is still stopping. Please try again in a moment.");
    // A stopped run may still be winding down; never let two runs overlap. The running
    // job ends (and says so) on its own.
    if (m_job) {
        m_prompt.ShowMessage(stillStopping, MessageCaption::Message(), MessageIcon::Information);
        return;
    }
    if (RunningBackgroundTasks() > 0 && !WaitForBackgroundTasks(15000)) {
        m_prompt.ShowMessage(stillStopping, MessageCaption::Message(), MessageIcon::Information);
        RefuseJob();
        return;
    }

    // Half-written outputs that a killed run left in the output folder.
    SweepLeftovers({m_settings.outputFolder});
    m_refused = 0;
    m_progress.SetCurrentFile(1);
    m_progress.SetFileCount(m_files.Count());
    m_discWorkFolder.clear();
    m_discScratchFolder.clear();
    if (m_files.Count() == 0) {
        m_prompt.ShowMessage(QStringLiteral("No input files added.\nPlease click 'Add File' to add files!"),
                             MessageCaption::Application(), MessageIcon::Warning);
        RefuseJob();
        return;
    }

    // A folder that cannot take the outputs is said before anything is converted, instead of
    // the files going somewhere else.
    if (!OutputFolderIsWritable(m_settings.outputFolder)) {
        m_prompt.ShowMessage(QStringLiteral("The output folder \"%1\" cannot be written to.\nPlease choose another "
                                            "folder with 'Select Folder to Convert'.")
                                 .arg(m_settings.outputFolder),
                             MessageCaption::Application(), MessageIcon::Error);
        m_refused = m_files.Count(); // none of them can come out
        RefuseJob();
        return;
    }

    WriteLog(L"Start preparing for conversion to %d (0-avi, 1-mpeg, 2-wmv, 3-rm, 4-dvd, 5-vcd, 6-svcd)", format);
    StopFlag::Instance().Set(false);
    m_ffmpegEngine = true;
    m_totalDurationMs = qint64(m_files.GetTotalDuration()) * 1000;
    m_createdFiles.clear();
    m_progress.SetOutputFormat(format);
    m_progress.BeginRun(m_files.Count());
    // The previous run's temporary files and work folders go before this run makes its own.
    CTemporaryFiles::DeleteTempFiles();
    m_runOutputFolder = m_settings.outputFolder;
    if (IsDiscFormat(format)) {
        m_runOutputFolder = DiscIntermediateFolder(format);
        if (m_runOutputFolder.isEmpty()) {
            m_prompt.ShowMessage(QStringLiteral("Cannot create a work folder in %1").arg(QDir::tempPath()),
                                 MessageCaption::Error(), MessageIcon::Error);
            RefuseJob();
            return;
        }
    }

    if (format == kFormatDVD) {
        if (const QString refusal = DvdTitleCountRefusal(m_files.Count()); !refusal.isEmpty()) {
            WriteLog(L"%d videos are too many for one DVD", m_files.Count());
            m_prompt.ShowMessage(refusal, QString(), MessageIcon::Warning);
            m_refused = m_files.Count();
            RefuseJob();
            return;
        }
        if (!DvdRunFits(m_totalDurationMs)) {
            WriteLog(L"The videos (%d s) do not fit on one DVD", int(m_totalDurationMs / 1000));
            m_prompt.ShowMessage(
                QStringLiteral("The videos are too long for one DVD: %1 minutes in all, and a DVD holds at most "
                               "%2 minutes at an acceptable quality.\nPlease remove some files and convert again.")
                    .arg(m_totalDurationMs / 60000)
                    .arg(kDvdBudgetBits / (qint64(kDvdLowestVideoKbps + kDvdAudioKbps) * 1000) / 60),
                QString(), MessageIcon::Warning);
            RefuseJob();
            return;
        }
        m_dvdBitRate = ComputeDvdBitRate(m_totalDurationMs, m_settings.dvdBitrate);
        const qint64 estimatedMB = EstimateDvdSizeMB(m_totalDurationMs, m_dvdBitRate);
        const qint64 freeMB = FreeMegabytes(m_runOutputFolder);
        if (double(freeMB) > DvdWorkSpaceNeededMB(estimatedMB)) {
            m_discScratchFolder = m_discWorkFolder = m_runOutputFolder + QLatin1Char('/');
        } else if (GetAvailableDrives(estimatedMB + 200, m_discScratchFolder, m_discWorkFolder)) {
            const bool oneVolume = m_discScratchFolder == m_discWorkFolder;
            m_discScratchFolder = DiscScratchFolderOn(m_discScratchFolder, QStringLiteral("temp"));
            m_discWorkFolder =
                oneVolume ? m_discScratchFolder : DiscScratchFolderOn(m_discWorkFolder, QStringLiteral("temp"));
            if (m_discScratchFolder.isEmpty())
                m_discScratchFolder = m_runOutputFolder + QLatin1Char('/');
            if (m_discWorkFolder.isEmpty())
                m_discWorkFolder = m_runOutputFolder + QLatin1Char('/');
        } else {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg((3.0 * double(estimatedMB) + 600.0) / 1000.0, 0, 'f', 3),
                                 QString(), MessageIcon::Warning);
            m_discWorkFolder.clear();
            RefuseJob();
            return;
        }
    } else if (format == kFormatVCD || format == kFormatSVCD) {
        m_selectedFile = m_files.Count() > 1 ? m_files.Selection() : 0;
        if (m_files.Count() > 1) {
            const QString start = QStringLiteral("Trovik DVD Creator Pro can burn only one (the selected) file per ") +
                                  (format == kFormatSVCD ? QStringLiteral("S") : QString());
            if (m_selectedFile < 0) {
                m_prompt.ShowMessage(start + QStringLiteral("VCD. Please select a file and press 'Start' again."),
                                     QString(), MessageIcon::None);
                RefuseJob();
                return;
            }
            const PromptAnswer answer = m_prompt.Ask(
                start + QStringLiteral("VCD. Please click 'OK' to continue or 'Cancel' to abort burning."),
                MessageCaption::Message(), MessageIcon::None, PromptButtons::OkCancel, PromptAnswer::Ok);
            if (answer != PromptAnswer::Ok) {
                RefuseJob();
                return;
            }
        }
        QString first;
        QString second;
        if (!GetAvailableDrives(350, first, second)) {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg(1.05, 0, 'f', 3), QString(), MessageIcon::Warning);
            RefuseJob();
            return;
        }
        m_discScratchFolder = DiscScratchFolderOn(second, QStringLiteral("tempVCD"));
        if (m_discScratchFolder.isEmpty())
            m_discScratchFolder = m_runOutputFolder + QLatin1Char('/');
        m_discWorkFolder = m_discScratchFolder;
    }

    const bool single = format == kFormatVCD || format == kFormatSVCD;
    ConversionRequest request;
    request.format = format;
    request.paths = m_files.Paths();
    for (const VideoData& record : m_files.Records())
        request.durationsMs << qint64(record.duration) * 1000;
    request.selected = m_selectedFile;
    request.runFolder = m_runOutputFolder;
    request.settings = m_settings;
    request.dvdBitRate = m_dvdBitRate;

    WriteLog(L"Convert using FFMpeg");
    ConversionPlan plan = PlanConversion(request, m_prompt, m_refused);
    m_runInputs = plan.inputs;
    m_runOutputs = plan.outputs;
    if (m_runInputs.isEmpty()) {
        RefuseJob();
        return;
    }
    m_cdCount = 1;
    if (single)
        m_totalDurationMs = request.durationsMs.value(m_selectedFile);
    // The progress shares are those of the files that really run; a refused file would
    // otherwise leave the bar short.
    m_progress.SetFileCount(int(m_runInputs.size()));
    try {
        plan.parameters = GetCurrentOutputFormat()->GetEncodingParameters();
        if (single)
            m_cdCount = ComputeCdCount(plan.parameters.videoBitRate, m_totalDurationMs);
        SetStatus();
        m_formats.SetVideoQuality(m_settings.QualityStep());
        plan.parameters = GetCurrentOutputFormat()->GetEncodingParameters();
        if (format == kFormatDVD) {
            // The table's rate when the disc holds the run at it, else the computed one.
            const int rate = DvdEncoderBitRate(plan.parameters.videoBitRate, m_totalDurationMs, m_dvdBitRate);
            if (rate != plan.parameters.videoBitRate)
                WriteLog(L"DVD video bit rate %d instead of %d, so that the run fits on the disc", rate,
                         plan.parameters.videoBitRate);
            plan.parameters.videoBitRate = rate;
        }
    } catch (...) {
        WriteLog(L"Setting up the encoder's run failed");
        plan.secondEngineOnly = true;
    }
    StartConversion(std::move(plan));
}

void CTrovikVideoConverter1Dlg::StartConversion(ConversionPlan plan) {
    if (!m_pIVideoFileIn && !CreateObjects()) {
        RefuseJob();
        return;
    }
    auto job = std::make_unique<ConversionJob>(*this, std::move(plan), this, *m_pIVideoFileIn);
    ConversionJob* conversion = job.get();
    m_conversion = conversion;
    m_conversionInProgress = true;
    m_busy = true;
    if (m_controlsEnabled)
        EnableControls(false);
    m_job = std::move(job);
    connect(conversion, &Job::finished, this, [this, conversion](const JobOutcome& outcome) {
        if (m_job.get() == conversion)
            OnConversionTaskEnd(outcome);
    });
    conversion->Start();
}

void CTrovikVideoConverter1Dlg::OnConversionTaskEnd(const JobOutcome& outcome) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnConversionTaskEnd");
    ConversionJob* conversion = m_conversion.exchange(nullptr);
    const ConversionResult result = conversion ? conversion->Result() : ConversionResult();
    if (result.secondEngine) {
        WriteLog(L"Not Using FFMpeg!");
        m_ffmpegEngine = false;
    }
    m_refused += result.refusedInputs + int(outcome.failedFiles.size());
    if (m_forceExit) {
        WriteLog(L"trying to exit the application");
        EndJob(outcome);
        return;
    }
    if (!result.listEnded) {
        // Stopped, or ended on an error that has been shown.
        EndJob(outcome);
        return;
    }
    // The run went through its list.
    if (result.secondEngine) {
        SetProgressBar(outcome.createdFiles.isEmpty() ? 0 : ConversionProgress::FullScale);
    } else {
        SetProgressBar(ConversionProgress::FullScale);
        SetStatusLine(QStringLiteral("%1 Completed: %2%").arg(m_progress.StatusPrefix()).arg(100.0, 0, 'f', 2));
    }
    SetStatusLine(QStringLiteral("Ready"));
    m_progress.SetStatusPrefix(QString());

    if (IsDiscFormat(m_settings.outputFormat)) {
        if (StartDiscFollowUp(outcome, result.createdInputs))
            return; // the disc job ends the run
        EndJob(KeepDiscFilesWithoutDisc(outcome.createdFiles, result.createdInputs));
        return;
    }
    ReportConversion(outcome);
    EndJob(outcome);
}

void CTrovikVideoConverter1Dlg::ReportConversion(const JobOutcome& outcome) {
    const QStringList& done = outcome.createdFiles;
    const QStringList& failed = outcome.failedFiles;
    if (!failed.isEmpty()) {
        QString text = QStringLiteral("Conversion failed!\n\n");
        for (const QString& f : failed)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
        text += QStringLiteral("could not be created.");
        if (!done.isEmpty()) {
            text += QStringLiteral("\n\n");
            for (const QString& f : done)
                text += QLatin1Char('"') + f + QStringLiteral("\"\n");
            text += QStringLiteral("were created successfully!");
        }
        m_prompt.ShowMessage(text, MessageCaption::Error(), MessageIcon::Error);
    } else if (done.size() == 1) {
        m_prompt.ShowSuccess(done.first());
    } else if (!done.isEmpty()) {
        m_progress.SetCurrentFile(1);
        QString text;
        for (const QString& f : done)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
        text += QStringLiteral("were created successfully!");
        m_prompt.ShowMessage(text, QStringLiteral("Ready"), MessageIcon::Information);
    }
}

bool CTrovikVideoConverter1Dlg::StartDiscFollowUp(const JobOutcome& conversion, const QStringList& inputs) {
    if (!m_discJobFactory)
        return false;
    DiscRun run;
    run.format = m_settings.outputFormat;
    run.files = conversion.createdFiles;
    run.inputs = inputs;
    run.failedFiles = conversion.failedFiles;
    run.workFolder = m_discWorkFolder;
    run.scratchFolder = m_discScratchFolder;
    run.outputFolder = m_settings.outputFolder;
    run.dvdBitRate = m_dvdBitRate;
    run.cdCount = m_cdCount;
    run.totalDurationMs = m_totalDurationMs;
    std::unique_ptr<Job> job = m_discJobFactory(*this, run);
    if (!job)
        return false;
    WriteLog(L"CTrovikVideoConverter1Dlg::StartDiscFollowUp - %d files", run.files.size());
    RunJob(std::move(job));
    return true;
}

// Without a disc job the converted MPEG files are moved from the intermediate folder into
// the output folder, so nothing is lost.
JobOutcome CTrovikVideoConverter1Dlg::KeepDiscFilesWithoutDisc(const QStringList& created, const QStringList& inputs) {
    WriteLog(L"No disc job for this run: keeping the converted files");
    QStringList kept;
    QStringList notMoved;
    for (int i = 0; i < created.size(); ++i) {
        const QString& from = created[i];
        if (!OutputExists(from))
            continue;
        const QString input = inputs.value(i);
        QString planned = PlanOutputPath(m_settings.outputFolder, input.isEmpty() ? from : input, kFormatMPEG, i);
        // The discs of a split keep their numbers: "clip_new_1.mpg", "clip_new_2.mpg".
        static const QRegularExpression part(QStringLiteral("^\\d+_(\\d+)\\.mpg$"));
        if (const auto m = part.match(QFileInfo(from).fileName()); m.hasMatch() && !input.isEmpty())
            planned = videolib::PartFileName(planned, m.captured(1).toInt());
        QDir().mkpath(m_settings.outputFolder);
        // Never a cut file under the final name: a copy to another volume goes to a temporary
        // name first, and nothing is replaced (a name taken meanwhile gets a number).
        QString error;
        const QString to = MoveIntoPlace(from, MakeUniqueOutputPath(planned), &error);
        if (!to.isEmpty()) {
            kept << to;
        } else {
            WriteLog(L"Cannot move %s to %s: %s", from, planned, error);
            notMoved << MakeUniqueOutputPath(planned); // the intermediate file goes with the run's temporary files
        }
    }
    QString text = QStringLiteral("No disc was made for this run.\n\n");
    if (kept.isEmpty() && notMoved.isEmpty()) {
        text += QStringLiteral("No file could be converted.");
    } else if (!kept.isEmpty()) {
        text += QStringLiteral("The converted MPEG files were kept:\n");
        for (const QString& f : kept)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
    }
    if (!notMoved.isEmpty()) {
        text += QStringLiteral("\nThese converted files could not be written (is the output folder writable?):\n");
        for (const QString& f : notMoved)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
    }
    m_refused += int(notMoved.size());
    m_prompt.ShowMessage(text, MessageCaption::Information(),
                         kept.isEmpty() ? MessageIcon::Error : MessageIcon::Information);
    JobOutcome outcome;
    outcome.end = kept.isEmpty() || !notMoved.isEmpty() ? JobEnd::Failed : JobEnd::Done;
    outcome.createdFiles = kept;
    outcome.failedFiles = notMoved;
    return outcome;
}

void CTrovikVideoConverter1Dlg::OnButtonStop() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonStop");
    if (m_extracting) {
        StopExtract();
        return;
    }
    if (m_tab == kTabClone && m_job) {
        m_job->Cancel(); // the copy while copying, the burn while burning; it says so itself
        return;
    }
    m_progress.SetCancelled(true);
    WriteLog(L"Cancelling conversion");
    WriteLog(L"ResetCallbacks");
    StopFlag::Instance().Set(true);
    m_prompt.ShowMessage(QStringLiteral("Conversion canceled by user!"), MessageCaption::Message(),
                         MessageIcon::Information);
    SetStatusLine(QStringLiteral("Conversion canceled!"));
    SetProgressBar(0);
    SetStatusLine(QStringLiteral("Completed: 0.00%"));
    if (m_job) {
        m_job->Cancel(); // it ends through EndJob once its threads have ended
        return;
    }
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    EndJob(stopped);
}
