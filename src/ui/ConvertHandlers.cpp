// The Convert command of the main window: from the input list to the conversion run (the
// conversion and the disc job after it), its ending, Stop, and the common end of every job.
#include "ui/MainWindowModel.h"

#include "disc/MenuLayout.h"
#include "engine/BackgroundTaskThread.h"
#include "engine/EncodingParameters.h"
#include "engine/ConvertFileTask.h"
#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TempFolders.h"
#include "shell/TemporaryFiles.h"
#include "workflow/ConversionJob.h"
#include "workflow/ConversionPlan.h"
#include "workflow/ConversionRun.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DiscPlanning.h"
#include "engine/EncoderLocation.h"
#include "workflow/videolib/ConvertFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kFreeSpaceMessage = QStringLiteral(
    "Please free %1 GB on your hard drive or reduce the output quality (not recommended) and then restart the "
    "conversion!");

// Intermediate files of disc jobs go to a private work folder of this run inside the
// temporary folder: no other user can prepare it, and no other run shares it.
QString DiscIntermediateFolder(int format, QString* error) {
    return CTemporaryFiles::MakeWorkFolder(QString(), // the temporary folder, else /tmp, else home
                                           format == kFormatDVD   ? QStringLiteral("dvd")
                                           : format == kFormatVCD ? QStringLiteral("vcd")
                                                                  : QStringLiteral("svcd"),
                                           error);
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

void CTrovikVideoConverter1Dlg::CleanTempFiles(const QString& workFolder) {
    if (workFolder.isEmpty())
        WriteLog(L"CTrovikVideoConverter1Dlg::CleanTempFiles");
    CTemporaryFiles::DeleteTempFiles();
    if (!workFolder.isEmpty())
        ::CleanTempFiles({}, workFolder);
    m_progress.SetStatusPrefix(QString());
}

// ---------------------------------------------------------------- jobs

void CTrovikVideoConverter1Dlg::SetJobStatus(const QString& text) { SetStatusLine(text); }

void CTrovikVideoConverter1Dlg::SetJobProgress(double percent) {
    SetProgressBar(int(std::clamp(percent, 0.0, double(ConversionProgress::FullScale))));
    m_progress.OnJobProgress(percent);
}

void CTrovikVideoConverter1Dlg::ProcessEvents() {
    if (m_withoutEventLoop) // the display is gone: only what jobs post here
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    else
        QCoreApplication::processEvents();
}

bool CTrovikVideoConverter1Dlg::RunJob(std::unique_ptr<Job> job, JobRunner::RunEnding ending) {
    if (m_runner.IsRunning())
        return false;
    m_progress.SetCancelled(false);
    if (m_controlsEnabled)
        EnableControls(false);
    return m_runner.Run(std::move(job), std::move(ending));
}

bool CTrovikVideoConverter1Dlg::IsConversionInProgress() const {
    Job* job = m_runner.Current();
    return job && (qobject_cast<ConversionRun*>(job) || IsExtracting());
}

void CTrovikVideoConverter1Dlg::EndJob(const JobOutcome& outcome) {
    static const wchar_t* const kEnds[] = {L"done", L"failed", L"stopped", L"refused"};
    WriteLog(L"CTrovikVideoConverter1Dlg::EndJob - %s", kEnds[int(outcome.end)]);
    m_lastJobEnd = outcome.end;
    const bool stoppedByStop = outcome.end == JobEnd::Stopped && m_progress.IsCancelled();
    const bool conversionStopped = stoppedByStop && m_conversionStopped;
    m_conversionStopped = false;
    m_progress.SetCancelled(false);
    m_progress.SetExtract(false);
    m_progress.EndEstimate();
    // 100 % and "Ready" come once, here, at the real end of the run.
    if (outcome.end == JobEnd::Done)
        SetProgressBar(ConversionProgress::FullScale);
    else if (outcome.end == JobEnd::Stopped)
        SetProgressBar(0);
    // A conversion the user stopped says so, then shows the empty bar's line.
    if (conversionStopped)
        SetStatusLine(QStringLiteral("Conversion canceled!"));
    if (!outcome.status.isEmpty())
        SetStatusLine(outcome.status);
    else if (outcome.end == JobEnd::Done)
        SetStatusLine(QStringLiteral("Ready"));
    else if (conversionStopped || (stoppedByStop && StatusLine().contains(QStringLiteral(" Completed: "))))
        SetStatusLine(QStringLiteral("Completed: 0.00%")); // what Stop showed, not a late percentage
    CleanTempFiles();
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

void CTrovikVideoConverter1Dlg::RefuseJob(const QString& workFolder) {
    JobOutcome refused;
    refused.end = JobEnd::Refused;
    m_runner.EndWithoutJob(refused, [workFolder](JobOutcome&) {
        if (!workFolder.isEmpty())
            ::CleanTempFiles({}, workFolder);
    });
}

// ---------------------------------------------------------------- Convert

namespace {
// True when a file can be created in `folder` (made first when missing).
bool OutputFolderIsWritable(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // A pending output: a fresh name made exclusively, written down in the run's journal, and
    // gone again when the probe goes.
    return PendingOutput(QDir(folder).filePath(QStringLiteral("write-check"))).IsValid();
}
} // namespace

void CTrovikVideoConverter1Dlg::OnButtonConvert() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonConvert");
    const int format = m_settings.outputFormat;
    const QString stillStopping =
        QStringLiteral("The previous conversion is still stopping. Please try again in a moment.");
    // A stopped run may still be winding down; never let two runs overlap. The running
    // job ends (and says so) on its own.
    if (m_runner.IsRunning()) {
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
    // What the disc job after the conversion gets; the folders are this run's.
    DiscRun disc;
    disc.format = format;
    disc.outputFolder = m_settings.outputFolder;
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
    // The run's cancel token is the stop request; the log keeps the words of the stop flag.
    WriteLog(L"StopFlag set to: %d", 0);
    m_ffmpegEngine = true;
    qint64 totalDurationMs = qint64(m_files.GetTotalDuration()) * 1000;
    m_createdFiles.clear();
    m_progress.SetOutputFormat(format);
    m_progress.BeginRun(m_files.Count());
    // The previous run's temporary files and work folders go before this run makes its own.
    CTemporaryFiles::DeleteTempFiles();
    int selectedFile = -1;
    QString runOutputFolder = m_settings.outputFolder;
    if (IsDiscFormat(format)) {
        QString error;
        runOutputFolder = DiscIntermediateFolder(format, &error);
        if (runOutputFolder.isEmpty()) {
            m_prompt.ShowMessage(error, MessageCaption::Error(), MessageIcon::Error);
            RefuseJob();
            return;
        }
    }

    const bool single = format == kFormatVCD || format == kFormatSVCD;
    if (single) {
        selectedFile = m_files.Count() > 1 ? m_files.Selection() : 0;
        if (m_files.Count() > 1) {
            const QString start = QStringLiteral("Trovik DVD Creator Pro can burn only one (the selected) file per ") +
                                  (format == kFormatSVCD ? QStringLiteral("S") : QString());
            if (selectedFile < 0) {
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
    }

    // The one plan of the run, as a dry run shows it: the titles, their outputs and the
    // encoder's command lines, the DVD's bit rate.
    const DiscProject project = Project();
    PlanningContext context;
    context.settings = m_settings;
    context.formats = &m_formats;
    context.encoder = GetEncoderPath();
    context.runFolder = runOutputFolder;
    DiscPlan discPlan;
    bool planned = true;
    try {
        discPlan = PlanDisc(project, context);
    } catch (...) {
        WriteLog(L"Setting up the encoder's run failed");
        planned = false;
    }
    if (planned && discPlan.Refused()) {
        WriteLog(L"The run cannot be made: %s", discPlan.refusal);
        m_prompt.ShowMessage(discPlan.refusal, QString(), MessageIcon::Warning);
        m_refused = m_files.Count();
        RefuseJob(IsDiscFormat(format) ? runOutputFolder : QString());
        return;
    }

    if (format == kFormatDVD && planned && !discPlan.fit.warning.isEmpty()) {
        // A picture the disc squeezes is said before anything is converted.
        WriteLog(L"DVD fit: %s", discPlan.fit.text);
        m_prompt.ShowMessage(discPlan.fit.warning, MessageCaption::Warning(), MessageIcon::Warning);
    }
    if (format == kFormatDVD && planned) {
        // Tracks a title cannot take (more than a DVD holds, undecodable sound, subtitles
        // made of pictures) are said once, before anything is converted.
        if (!discPlan.trackNotes.isEmpty()) {
            for (const QString& note : discPlan.trackNotes)
                WriteLog(L"DVD tracks: %s", note);
            m_prompt.ShowMessage(QStringLiteral("Some tracks of the videos cannot go on the DVD:\n") +
                                     discPlan.trackNotes.join(QLatin1Char('\n')),
                                 MessageCaption::Warning(), MessageIcon::Warning);
        }
        // The menu's picture, music and theme are judged before anything is encoded.
        if (discPlan.layout.titles.size() > 1) {
            const DvdMenuChoices menuChoices = MenuChoices();
            QStringList labels;
            for (int i = 0; i < discPlan.layout.titles.size(); ++i) {
                const QString own = menuChoices.labels.value(i).trimmed();
                labels << (own.isEmpty() ? discPlan.layout.titles[i].label : own);
            }
            QStringList warnings;
            if (const QString refusal = DvdMenuRefusal(menuChoices, labels, &warnings); !refusal.isEmpty()) {
                WriteLog(L"The DVD menu's choices cannot be used: %s", refusal);
                m_prompt.ShowMessage(refusal, QString(), MessageIcon::Warning);
                RefuseJob(runOutputFolder);
                return;
            }
            for (const QString& w : warnings)
                WriteLog(L"DVD menu: %s", w);
        }
        disc.dvdBitRate = discPlan.dvdBitRate;
        const qint64 estimatedMB = EstimateDvdSizeMB(totalDurationMs, disc.dvdBitRate);
        const qint64 freeMB = FreeMegabytes(runOutputFolder);
        if (double(freeMB) > DvdWorkSpaceNeededMB(estimatedMB)) {
            disc.scratchFolder = disc.workFolder = runOutputFolder + QLatin1Char('/');
        } else if (GetAvailableDrives(estimatedMB + 200, disc.scratchFolder, disc.workFolder)) {
            const bool oneVolume = disc.scratchFolder == disc.workFolder;
            disc.scratchFolder = DiscScratchFolderOn(disc.scratchFolder, QStringLiteral("temp"));
            disc.workFolder =
                oneVolume ? disc.scratchFolder : DiscScratchFolderOn(disc.workFolder, QStringLiteral("temp"));
            if (disc.scratchFolder.isEmpty())
                disc.scratchFolder = runOutputFolder + QLatin1Char('/');
            if (disc.workFolder.isEmpty())
                disc.workFolder = runOutputFolder + QLatin1Char('/');
        } else {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg((3.0 * double(estimatedMB) + 600.0) / 1000.0, 0, 'f', 3),
                                 QString(), MessageIcon::Warning);
            RefuseJob();
            return;
        }
    } else if (single) {
        QString first;
        QString second;
        if (!GetAvailableDrives(350, first, second)) {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg(1.05, 0, 'f', 3), QString(), MessageIcon::Warning);
            RefuseJob();
            return;
        }
        disc.scratchFolder = DiscScratchFolderOn(second, QStringLiteral("tempVCD"));
        if (disc.scratchFolder.isEmpty())
            disc.scratchFolder = runOutputFolder + QLatin1Char('/');
        disc.workFolder = disc.scratchFolder;
    }

    WriteLog(L"Convert using FFMpeg");
    ConversionPlan plan;
    if (planned) {
        for (const SkippedTitle& skipped : discPlan.skipped) {
            m_prompt.ShowMessage(skipped.message, skipped.caption, MessageIcon::Warning);
            ++m_refused;
        }
        plan = ConversionPlanFrom(discPlan, project, m_settings);
    } else {
        // The encoder cannot be set up: the second engine converts the list at once.
        ConversionRequest request;
        request.format = format;
        request.paths = m_files.Paths();
        for (const VideoData& record : m_files.Records())
            request.durationsMs << qint64(record.duration) * 1000;
        request.selected = selectedFile;
        request.runFolder = runOutputFolder;
        request.settings = m_settings;
        plan = PlanConversion(request, m_prompt, m_refused);
        plan.secondEngineOnly = true;
    }
    if (plan.inputs.isEmpty()) {
        RefuseJob(disc.workFolder.isEmpty() && IsDiscFormat(format) ? runOutputFolder : disc.workFolder);
        return;
    }
    if (single)
        totalDurationMs = project.titles.value(selectedFile).durationMs;
    // The progress shares are those of the files that really run; a refused file would
    // otherwise leave the bar short.
    m_progress.SetFileCount(int(plan.inputs.size()));
    if (single)
        disc.cdCount = ComputeCdCount(plan.parameters.videoBitRate, totalDurationMs);
    SetStatus();
    m_formats.SetVideoQuality(m_settings.QualityStep());
    disc.totalDurationMs = totalDurationMs;
    // The time left weighs the run's steps: each file at the encoder's rate, then for a DVD
    // the authoring and the image or the burn at their speeds.
    std::vector<double> seconds;
    for (const int i : plan.inputIndices)
        seconds.push_back(double(project.titles.value(i).durationMs) / 1000.0);
    const double barShare = IsDiscFormat(format) ? 0.75 : 1.0;
    const double dvdBytes =
        format == kFormatDVD ? double(totalDurationMs) / 1000.0 * (plan.parameters.videoBitRate + 224000) / 8.0 : 0.0;
    const bool burn = m_discDevice.startsWith(QLatin1String("/dev/")) || m_discDevice.startsWith(QLatin1String("stdio:"));
    QString planText = QStringLiteral("%1 %2 %3 %4")
                           .arg(format == kFormatDVD ? QStringLiteral("dvd") : QStringLiteral("convert"))
                           .arg(barShare)
                           .arg(qint64(dvdBytes))
                           .arg(burn ? 1 : 0);
    for (const double s : seconds)
        planText += QStringLiteral(" %1").arg(s);
    WriteLog(L"Time left plan: %s", planText);
    m_progress.BeginEstimate(ConversionRunSteps(seconds, barShare, dvdBytes, burn));
    StartConversion(std::move(plan), disc);
}

std::unique_ptr<ConversionJob> CTrovikVideoConverter1Dlg::MakeConversionJob(IJobHost& host, ConversionPlan plan) {
    plan.statusPrefix = m_progress.StatusPrefix();
    plan.extract = m_progress.IsExtract();
    return std::make_unique<ConversionJob>(host, std::move(plan), this, *m_pIVideoFileIn);
}

void CTrovikVideoConverter1Dlg::StartConversion(ConversionPlan plan, const DiscRun& disc) {
    if (!m_pIVideoFileIn && !CreateObjects()) {
        RefuseJob(disc.workFolder);
        return;
    }
    ConversionRun::DiscMaker discStep;
    if (IsDiscFormat(disc.format))
        discStep = [this, disc](IJobHost& host, const JobOutcome& conversion, const ConversionResult& result) {
            return MakeDiscFollowUp(host, disc, conversion, result);
        };
    auto run = std::make_unique<ConversionRun>(
        *this, [this, plan](IJobHost& host) { return MakeConversionJob(host, plan); }, std::move(discStep));
    ConversionRun* running = run.get();
    const QString workFolder = disc.workFolder;
    RunJob(std::move(run), [this, running, workFolder](JobOutcome& outcome) {
        OnConversionTaskEnd(*running, outcome);
        if (!workFolder.isEmpty())
            ::CleanTempFiles({}, workFolder);
    });
}

void CTrovikVideoConverter1Dlg::OnConversionTaskEnd(ConversionRun& run, JobOutcome& outcome) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnConversionTaskEnd");
    const ConversionResult& result = run.Result();
    const JobOutcome& converted = run.ConversionOutcome();
    if (result.secondEngine) {
        WriteLog(L"Not Using FFMpeg!");
        m_ffmpegEngine = false;
    }
    m_refused += result.refusedInputs + int(converted.failedFiles.size());
    if (m_forceExit) {
        WriteLog(L"trying to exit the application");
        return;
    }
    if (!result.listEnded || run.DiscStepRan())
        return; // stopped, ended on an error that has been shown, or the disc job's ending
    // The run went through its list and nothing follows: the converted files are the end.
    if (result.secondEngine) {
        SetProgressBar(outcome.createdFiles.isEmpty() ? 0 : ConversionProgress::FullScale);
    } else {
        SetProgressBar(ConversionProgress::FullScale);
        SetStatusLine(CompletedText(m_progress.StatusPrefix(), 100.0));
    }
    SetStatusLine(QStringLiteral("Ready"));
    m_progress.SetStatusPrefix(QString());
    if (IsDiscFormat(m_settings.outputFormat)) {
        outcome = KeepDiscFilesWithoutDisc(converted.createdFiles, result.createdInputs);
        return;
    }
    ReportConversion(outcome);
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

std::unique_ptr<Job> CTrovikVideoConverter1Dlg::MakeDiscFollowUp(IJobHost& host, DiscRun run,
                                                                  const JobOutcome& conversion,
                                                                  const ConversionResult& result) {
    if (!m_discJobFactory || m_forceExit)
        return nullptr;
    // The CD burn takes the files as the engine that made them named them.
    if (result.secondEngine)
        m_ffmpegEngine = false;
    run.files = conversion.createdFiles;
    run.inputs = result.createdInputs;
    run.failedFiles = conversion.failedFiles;
    WriteLog(L"CTrovikVideoConverter1Dlg::MakeDiscFollowUp - %d files", run.files.size());
    return m_discJobFactory(host, run);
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
    if (m_runner.IsRunning())
        WriteLog(L"StopFlag set to: %d", 1);
    if (IsExtracting()) {
        StopExtract();
        return;
    }
    if (qobject_cast<ConversionRun*>(m_runner.Current())) {
        m_progress.SetCancelled(true);
        m_conversionStopped = true;
        WriteLog(L"Cancelling conversion");
    }

    // The step running says so itself when it has ended: "Conversion canceled by user!" for
    // the conversion, the disc job's or the copy's own message for theirs.
    m_runner.Stop();
}
