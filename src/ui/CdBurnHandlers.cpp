// The CD burn after a VCD or SVCD conversion, and the disc jobs the front ends install.
#include "disc/CdBurnJob.h"
#include "formats/FormatTables.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"

std::unique_ptr<Job> CTrovikVideoConverter1Dlg::MakeCdBurnJob(IJobHost& host, const DiscRun& run) {
    CdBurnRequest request;
    request.format = run.format;
    request.cdCount = run.cdCount;
    request.files = run.files;
    request.input = run.inputs.value(0);
    request.encoderEngine = IsFfmpegEngine();
    request.deviceIndex = request.encoderEngine ? m_formats.Get(kFormatVCD)->GetDevice()
                          : run.format == kFormatSVCD ? m_settings.svcdDevice
                                                      : m_settings.vcdDevice;
    request.device = m_discDevice;
    request.outputFolder = run.outputFolder;
    request.durationMs = run.totalDurationMs;
    return std::make_unique<CdBurnJob>(host, std::move(request));
}
