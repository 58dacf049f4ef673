#include "disc/DvdJob.h"

#include "shell/Log.h"

#include "shell/PrivateFolders.h"

#include <QDir>
#include <QFileInfo>

QString DvdImageBaseName(const QStringList& entries) {
    if (entries.size() == 1) {
        const QString name = QFileInfo(entries.first()).completeBaseName();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('.')))
            return name;
    }
    return dvdburn::kLabel;
}

DvdJob::DvdJob(IJobHost& host, DvdJobRequest request, QObject* parent)
    : Job(host, parent), m_request(std::move(request)) {}

DvdJob::~DvdJob() {
    // The steps stop and wait for their own threads when destroyed; the work folder goes last.
    m_burn.reset();
    m_authoring.reset();
}

void DvdJob::Start() {
    WriteLog(L"CTrovikVideoConverter1Dlg::CreateDVD");
    const QString parent = m_request.workParent.isEmpty() ? QDir::tempPath() : m_request.workParent;
    QDir().mkpath(parent);
    m_work = std::make_unique<QTemporaryDir>(QDir(parent).filePath(WorkFolderTemplate(QStringLiteral("dvd"))));
    if (!m_work->isValid()) {
        WriteLog(L"Cannot create the DVD work folder in %s: %s", parent, m_work->errorString());
        return Finish({JobEnd::Failed,
                       QStringLiteral("Cannot create a work folder for the DVD in %1: %2")
                           .arg(QDir::toNativeSeparators(parent), m_work->errorString()),
                       {},
                       {},
                       QStringLiteral("Error!")});
    }
    WriteLog(L"DVD work folder: %s", m_work->path());
    m_authoring = std::make_unique<DvdAuthoringJob>(
        Host(),
        DvdAuthoringRequest{m_request.entries, m_request.convertedFiles, m_request.pal, m_work->path(),
                            m_request.chapterMinutes});
    connect(m_authoring.get(), &Job::finished, this, &DvdJob::AuthoringEnded);
    m_authoring->Start();
}

void DvdJob::AuthoringEnded(const JobOutcome& outcome) {
    if (outcome.end != JobEnd::Done || m_cancelled) {
        JobOutcome ended = outcome;
        if (m_cancelled && ended.end == JobEnd::Done)
            ended = {JobEnd::Stopped, QStringLiteral("DVD creation process canceled by user."), {}, {}, {}};
        return Finish(ended);
    }
    DvdBurnRequest burn = m_request.burn;
    burn.videoTsFolder = m_authoring->VideoTsFolder();
    if (burn.imageBaseName.isEmpty())
        burn.imageBaseName = DvdImageBaseName(m_request.entries);
    m_burn = std::make_unique<DvdBurnJob>(Host(), burn);
    connect(m_burn.get(), &Job::finished, this, &DvdJob::Finish);
    m_burn->Start();
}

void DvdJob::Finish(const JobOutcome& outcome) {
    if (m_finished)
        return;
    m_finished = true;
    // The steps have ended: the work folder (the authored DVD and the menu) goes now.
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            m_work.reset();
            emit finished(outcome);
        },
        Qt::QueuedConnection);
}

void DvdJob::Cancel() {
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    if (m_burn)
        return m_burn->Cancel();
    if (m_authoring)
        return m_authoring->Cancel();
    Finish({JobEnd::Stopped, QStringLiteral("DVD creation process canceled by user."), {}, {}, {}});
}
