// The Clone command of the window model: a thin shell over the Clone job.
#include "ui/MainWindowModel.h"

#include "disc/BurnerLibrary.h"
#include "dvdtools/CloneJob.h"
#include "dvdtools/DvdSourceLists.h"
#include "shell/Log.h"

void CTrovikVideoConverter1Dlg::OnButtonClone(const dvdtools::DriveEntry* source, const dvdtools::DriveEntry* target) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonClone");
    if (m_runner.IsRunning())
        return; // one job at a time; the controls are disabled meanwhile
    m_skipRescan = false;
    if (!source) {
        JobOutcome refused;
        refused.end = JobEnd::Refused;
        refused.message = QStringLiteral("Couldn't find any DVD Video discs") + QStringLiteral("\n\n") +
                          dvdtools::DvdSourceAddHint();
        m_runner.EndWithoutJob(refused);
        return;
    }
    dvdtools::CloneRequest request;
    request.source = source->drive;
    if (target)
        request.target = target->kind == dvdtools::EntryKind::ImageTarget ? disc::kImageFileDevice : target->drive;
    request.outputFolder = OutputFolder();
    auto job = std::make_unique<dvdtools::CloneJob>(*this, request);
    dvdtools::CloneJob* clone = job.get();
    // The clone's own ending, before the common one re-enables the controls (and rescans).
    RunJob(std::move(job), [this, clone](JobOutcome&) {
        m_skipRescan = clone->SkipRescan();
        m_skipRescanPending = m_skipRescan;
    });
}
