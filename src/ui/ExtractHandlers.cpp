// The Extract command of the main window: the checks and the merge are the Extract job's
// (dvdtools/ExtractJob.h); the window chooses the source, converts the merge file like any
// conversion, maps its progress onto the second half of the bar and ends the job.
#include "ui/MainWindowModel.h"

#include "dvdtools/DvdSourceLists.h"
#include "dvdtools/ExtractJob.h"
#include "engine/StopFlag.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "workflow/ConversionJob.h"

namespace {

// The first optical drive holding a DVD-Video disc, when the window has no Extract list.
dvdtools::ExtractSourceChoice FirstDvdDrive() {
    dvdtools::DvdSourceLists lists(platform::OpticalDevices());
    return dvdtools::ChooseExtractSource(dvdtools::DriveList(), [&lists] { return lists.GetDVDDriveLabel(); });
}

} // namespace

void CTrovikVideoConverter1Dlg::OnButtonExtract() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonExtract");
    if (m_job) {
        m_prompt.ShowMessage(QStringLiteral("The previous conversion is still stopping. Please try again in a moment."),
                             MessageCaption::Message(), MessageIcon::Information);
        return;
    }
    m_extracting = true;
    m_progress.SetExtract(true);
    m_progress.SetCancelled(false);
    m_busy = true;
    StopFlag::Instance().Set(false);
    EnableControls(false);
    m_createdFiles.clear();
    m_refused = 0;

    const dvdtools::ExtractSourceChoice source = m_extractSource ? m_extractSource() : FirstDvdDrive();
    dvdtools::ExtractPlan plan;
    plan.source = source.source;
    plan.outputFolder = m_settings.outputFolder;
    plan.format = IsDiscFormat(m_settings.outputFormat) ? int(kFormatAVI) : m_settings.outputFormat;
    plan.volumeSpace = m_extractVolumeSpace;
    auto job = std::make_unique<dvdtools::ExtractJob>(
        *this, std::move(plan),
        [this](IJobHost&, const QString& mergeFile, const QString& outputPath) {
            return ConvertRippedVideo(mergeFile, outputPath);
        });
    connect(job.get(), &Job::finished, this, &CTrovikVideoConverter1Dlg::OnExtractEnd);
    if (source.source.isEmpty()) {
        // Nothing to read: the failure ending, before any work.
        WriteLog(L"%s", source.logText);
        m_extracting = false;
        JobOutcome refused;
        refused.end = JobEnd::Refused;
        refused.message = source.message;
        refused.status = QStringLiteral("Ready");
        EndJob(refused);
        return;
    }
    RunJob(std::move(job)); // the job's end reaches OnExtractEnd first, then EndJob
}

std::unique_ptr<Job> CTrovikVideoConverter1Dlg::ConvertRippedVideo(const QString& mergeFile, const QString& outputPath) {
    WriteLog(L"CTrovikVideoConverter1Dlg::ConvertRippedVideo");
    if (!m_pIVideoFileIn && !CreateObjects())
        return nullptr;
    m_conversionInProgress = true;
    RemoveAllFiles();
    m_runInputs << mergeFile;
    m_runOutputs << outputPath;
    if (IsDiscFormat(m_settings.outputFormat)) {
        m_savedDiscFormat = m_settings.outputFormat;
        m_settings.outputFormat = kFormatAVI;
        emit outputFormatChanged(kFormatAVI);
    }
    SetStatus();
    m_busy = true;
    m_formats.SetVideoQuality(m_settings.QualityStep());
    m_progress.SetOutputFormat(m_settings.outputFormat);
    m_progress.SetCurrentFile(1);
    m_progress.SetFileCount(1);

    ConversionPlan plan;
    plan.format = m_settings.outputFormat;
    plan.inputs = m_runInputs;
    plan.outputs = m_runOutputs;
    plan.parameters = GetCurrentOutputFormat()->GetEncodingParameters();
    // The second engine names its outputs after its inputs; the merge file's name means
    // nothing to the user, so an Extract run has no second engine to fall back on.
    plan.secondEngine.format = plan.format;
    plan.secondEngine.settings = m_settings;
    plan.secondEngine.folder = m_settings.outputFolder;
    auto conversion = std::make_unique<ConversionJob>(*this, std::move(plan), this, *m_pIVideoFileIn);
    m_conversion = conversion.get();
    return conversion;
}

void CTrovikVideoConverter1Dlg::OnExtractEnd(const JobOutcome& outcome) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnExtractEnd");
    m_extracting = false;
    m_progress.SetExtract(false);
    if (m_savedDiscFormat > kFormatRM) {
        m_settings.outputFormat = m_savedDiscFormat;
        m_savedDiscFormat = 0;
        emit outputFormatChanged(m_settings.outputFormat);
    }
    if (outcome.end == JobEnd::Done) {
        SetProgressBar(ConversionProgress::FullScale);
        ReportConversion(outcome);
    } else if (outcome.end == JobEnd::Failed && outcome.message.isEmpty() && !outcome.failedFiles.isEmpty()) {
        ReportConversion(outcome);
    }
    // EndJob follows (RunJob's connection): flags, controls, status and temporary files.
}

void CTrovikVideoConverter1Dlg::StopExtract() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonStop - Extract");
    StopFlag::Instance().Set(true);
    m_progress.SetCancelled(true);
    m_busy = false;
    m_conversionInProgress = false;
    if (m_job)
        m_job->Cancel(); // it deletes the merge file and any unfinished output, then ends
}
