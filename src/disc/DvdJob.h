#pragma once
// The DVD job that follows a conversion to DVD: authors the converted MPEG files into a
// DVD-Video folder (DvdAuthoringJob, 75..85) and burns it (DvdBurnJob, 85..100) to the chosen
// recorder or to a disc image file in the output folder. Its work folder is private to the
// run (made with mkdtemp under `workParent`) and removed when the job ends.
//
// Thread contract: as Job; the model's thread throughout. finished is emitted once, after the
// step running at the time has ended.
#include "disc/DvdBurnJob.h"
#include "disc/DvdJobAuthoring.h"

#include <QTemporaryDir>

#include <memory>

struct DvdJobRequest {
    QStringList entries;        // the input list's texts, one per converted file (menu labels)
    QStringList convertedFiles; // the converted DVD MPEG files, same order
    bool pal = true;
    int chapterMinutes = 5; // see DvdAuthoringRequest
    QString workParent;  // where the private work folder is made; empty: the temporary folder
    DvdBurnRequest burn; // recorder and image destination (its videoTsFolder is filled in)
};

// The image's name without ".iso": the single input's name, else "Video DVD".
QString DvdImageBaseName(const QStringList& entries);

class DvdJob : public Job {
    Q_OBJECT
public:
    DvdJob(IJobHost& host, DvdJobRequest request, QObject* parent = nullptr);
    ~DvdJob() override;

    void Start() override;
    void Cancel() override;

private:
    void AuthoringEnded(const JobOutcome& outcome);
    void Finish(const JobOutcome& outcome);

    DvdJobRequest m_request;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<DvdAuthoringJob> m_authoring;
    std::unique_ptr<DvdBurnJob> m_burn;
    bool m_cancelled = false;
    bool m_finished = false;
};
