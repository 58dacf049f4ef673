// The DVD job after a conversion to DVD: the model's side is a thin shell that gathers the
// run's files and the DVD settings page's choices and hands them to disc/DvdJob.
#include "ui/MainWindowModel.h"

#include "disc/DvdJob.h"
#include "formats/FormatTables.h"
#include "shell/Log.h"

std::unique_ptr<Job> CTrovikVideoConverter1Dlg::MakeDvdJob(IJobHost& host, const DiscRun& run) {
    if (run.format != kFormatDVD)
        return nullptr;
    const OutputFormat* dvd = m_formats.Get(kFormatDVD);
    DvdJobRequest request;
    request.entries = run.inputs;
    request.convertedFiles = run.files;
    // The TV system and the recorder as the DVD settings page has them (non-zero: PAL).
    request.pal = dvd && dvd->GetVideoCodecSel() != 0;
    request.chapterMinutes = dvd ? dvd->GetChapterMinutes() : OutputFormat::kDefaultChapterMinutes;
    request.titles = Project().titles;
    request.menu = MenuChoices();
    // The labels of the titles the run converted (a title left out takes its label along).
    const DiscProject project = Project();
    request.menu.labels.clear();
    for (const QString& input : run.inputs) {
        QString label;
        for (const ProjectTitle& t : project.titles)
            if (t.source == input) {
                label = t.label;
                break;
            }
        request.menu.labels << label;
    }
    // The work folder lies where the Convert command found room for the disc's files.
    request.workParent = run.workFolder;
    request.burn.deviceIndex = dvd ? dvd->GetDevice() : 0;
    request.burn.device = m_discDevice;
    request.burn.outputFolder = run.outputFolder;
    WriteLog(L"DVD job: %d files, %s, recorder %s", run.files.size(), request.pal ? L"PAL" : L"NTSC",
             m_discDevice.isEmpty() ? QString::number(request.burn.deviceIndex) : m_discDevice);
    return std::make_unique<DvdJob>(host, std::move(request));
}

void CTrovikVideoConverter1Dlg::InstallDiscJobs() {
    SetDiscJobFactory([this](IJobHost& host, const DiscRun& run) -> std::unique_ptr<Job> {
        if (run.format == kFormatVCD || run.format == kFormatSVCD)
            return MakeCdBurnJob(host, run);
        return MakeDvdJob(host, run);
    });
}
