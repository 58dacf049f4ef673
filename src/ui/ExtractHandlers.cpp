// The Extract command of the main window: the checks and the merge are the Extract job's
// (dvdtools/ExtractJob.h); the window chooses the source, converts the merge file like any
// conversion, maps its progress onto the second half of the bar and ends the job.
#include "ui/MainWindowModel.h"

#include "dvdtools/DvdSourceLists.h"
#include "dvdtools/ExtractJob.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "workflow/ConversionJob.h"
#include "workflow/ConvertPlanning.h"

namespace {

// The first optical drive holding a DVD-Video disc, when the window has no Extract list.
dvdtools::ExtractSourceChoice FirstDvdDrive() {
    dvdtools::DvdSourceLists lists(platform::OpticalDevices());
    return dvdtools::ChooseExtractSource(dvdtools::DriveList(), [&lists] { return lists.GetDVDDriveLabel(); });
}

} // namespace

void CTrovikVideoConverter1Dlg::OnButtonExtract() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonExtract");
    if (m_runner.IsRunning()) {
        m_prompt.ShowMessage(QStringLiteral("The previous conversion is still stopping. Please try again in a moment."),
                             MessageCaption::Message(), MessageIcon::Information);
        return;
    }
    m_progress.SetExtract(true);
    m_progress.SetCancelled(false);
    // The job's cancel token is the stop request; the log keeps the words of the stop flag.
    WriteLog(L"StopFlag set to: %d", 0);
    EnableControls(false);
    m_createdFiles.clear();
    m_refused = 0;

    const dvdtools::ExtractSourceChoice source = m_extractSource ? m_extractSource() : FirstDvdDrive();
    const auto ending = [this](JobOutcome& outcome) { OnExtractEnd(outcome); };
    if (source.source.isEmpty()) {
        // Nothing to read: the failure ending, before any work.
        WriteLog(L"%s", source.logText);
        JobOutcome refused;
        refused.end = JobEnd::Refused;
        refused.message = source.message;
        refused.status = QStringLiteral("Ready");
        m_runner.EndWithoutJob(refused, ending);
        return;
    }
    dvdtools::ExtractPlan plan;
    plan.source = source.source;
    plan.outputFolder = m_settings.outputFolder;
    plan.format = IsDiscFormat(m_settings.outputFormat) ? int(kFormatAVI) : m_settings.outputFormat;
    plan.titleSet = source.titleSet;
    plan.volumeSpace = m_extractVolumeSpace;
    auto job = std::make_unique<dvdtools::ExtractJob>(
        *this, std::move(plan), [this](IJobHost& host, const QString& mergeFile, const QString& outputPath) {
            return ConvertRippedVideo(host, mergeFile, outputPath);
        });
    // The time left weighs the merge at disk speed and the conversion at the encoder's rate.
    connect(job.get(), &dvdtools::ExtractJob::mergeStarting, this, [this](qint64 bytes, double seconds) {
        WriteLog(L"Time left plan: %s", QStringLiteral("extract %1 %2").arg(bytes).arg(seconds));
        m_progress.BeginEstimate(ExtractJobSteps(double(bytes), seconds));
    });
    RunJob(std::move(job), ending);
}

bool CTrovikVideoConverter1Dlg::IsExtracting() const {
    return qobject_cast<dvdtools::ExtractJob*>(m_runner.Current()) != nullptr;
}

std::unique_ptr<Job> CTrovikVideoConverter1Dlg::ConvertRippedVideo(IJobHost& host, const QString& mergeFile,
                                                                   const QString& outputPath) {
    WriteLog(L"CTrovikVideoConverter1Dlg::ConvertRippedVideo");
    if (!m_pIVideoFileIn && !CreateObjects())
        return nullptr;
    // A disc format makes no file of its own: Extract converts to AVI then, as its plan
    // says; the user's chosen format stays as it is.
    const int format = IsDiscFormat(m_settings.outputFormat) ? int(kFormatAVI) : m_settings.outputFormat;
    WriteLog(L"CTrovikVideoConverter1Dlg::SetStatus - change the text in the status bar when converting");
    m_progress.SetStatusPrefix(StatusPrefixForFormat(format));
    m_formats.SetVideoQuality(m_settings.QualityStep());
    m_progress.SetOutputFormat(format);
    m_progress.SetCurrentFile(1);
    m_progress.SetFileCount(1);

    ConversionPlan plan;
    plan.format = format;
    plan.inputs = QStringList{mergeFile};
    plan.outputs = QStringList{outputPath};
    plan.parameters = m_formats.Get(format)->GetEncodingParameters();
    plan.extract = true;
    // The second engine names its outputs after its inputs; the merge file's name means
    // nothing to the user, so an Extract run has no second engine to fall back on.
    plan.secondEngine.format = plan.format;
    plan.secondEngine.settings = m_settings;
    plan.secondEngine.folder = m_settings.outputFolder;
    return MakeConversionJob(host, std::move(plan));
}

void CTrovikVideoConverter1Dlg::OnExtractEnd(JobOutcome& outcome) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnExtractEnd");
    m_progress.SetExtract(false);
    if (outcome.end == JobEnd::Done) {
        SetProgressBar(ConversionProgress::FullScale);
        ReportConversion(outcome);
    } else if (outcome.end == JobEnd::Failed && outcome.message.isEmpty() && !outcome.failedFiles.isEmpty()) {
        ReportConversion(outcome);
    }
}

void CTrovikVideoConverter1Dlg::StopExtract() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonStop - Extract");
    m_progress.SetCancelled(true);
    m_runner.Stop(); // the job deletes the merge file and any unfinished output, then ends
}
