/*
 * Runs DVD creation as a sequence of two steps, authoring and then burning. Each step's job is
 * built only when the sequence reaches it. CreateDVD makes the private work folder before the
 * sequence starts. Both steps depend on that folder: authoring writes into it, and MakeBurn reads
 * the VIDEO_TS path from the authoring job that MakeAuthoring recorded, so the authoring step must
 * be built first. The folder is released in JoinWorkers once the steps have ended.
 */
#include "disc/DvdJob.h"

#include "shell/Log.h"
#include "shell/PrivateFolders.h"

#include <QDir>
#include <QFileInfo>

// A single entry names the image after its file, so "/videos/holiday.trip.mp4" gives
// "holiday.trip". An empty name, a name starting with a dot, or a list of any other length falls
// back to the label.
QString DvdImageBaseName(const QStringList& entries) {
    if (entries.size() == 1) {
        const QString name = QFileInfo(entries.first()).completeBaseName();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('.')))
            return name;
    }
    return dvdburn::kLabel;
}

DvdJob::DvdJob(IJobHost& host, DvdJobRequest request, QObject* parent)
    : SequenceJob(host,
                  {{40, [this](IJobHost& h, const JobOutcome&) { return MakeAuthoring(h); }},
                   {40, [this](IJobHost& h, const JobOutcome&) { return MakeBurn(h); }}},
                  parent),
      m_request(std::move(request)) {}

DvdJob::~DvdJob() { DestroySteps(); }

JobOutcome DvdJob::StoppedBeforeStart() const {
    return {JobEnd::Stopped, QStringLiteral("DVD creation process canceled by user."), {}, {}, {}};
}

void DvdJob::OnStart() { CreateDVD(); }

void DvdJob::CreateDVD() {
    WriteLog(L"CTrovikVideoConverter1Dlg::CreateDVD");
    if (!m_request.workParent.isEmpty())
        QDir().mkpath(m_request.workParent);
    m_work = std::make_unique<::WorkFolder>(QStringLiteral("dvd"), m_request.workParent);
    if (!m_work->IsValid()) {
        End({JobEnd::Failed, m_work->Error(), {}, {}, QStringLiteral("Error!")});
        return;
    }
    WriteLog(L"DVD work folder: %s", m_work->Path());
    SequenceJob::OnStart();
}

std::unique_ptr<Job> DvdJob::MakeAuthoring(IJobHost& host) {
    auto authoring = std::make_unique<DvdAuthoringJob>(
        host, DvdAuthoringRequest{m_request.entries, m_request.convertedFiles, m_request.pal, m_work->Path(),
                                  m_request.chapterMinutes, m_request.titles, m_request.menu});
    m_authoring = authoring.get();
    return authoring;
}

std::unique_ptr<Job> DvdJob::MakeBurn(IJobHost& host) {
    DvdBurnRequest burn = m_request.burn;
    burn.videoTsFolder = m_authoring->VideoTsFolder();
    if (burn.imageBaseName.isEmpty())
        burn.imageBaseName = DvdImageBaseName(m_request.entries);
    return std::make_unique<DvdBurnJob>(host, burn);
}

void DvdJob::JoinWorkers() {
    // The steps have ended: the work folder (the authored DVD and the menu) goes now.
    m_work.reset();
}
