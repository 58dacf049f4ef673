#pragma once
// The DVD job that follows a conversion to DVD: authors the converted MPEG files into a
// DVD-Video folder (DvdAuthoringJob) and burns it (DvdBurnJob) to the chosen recorder or to
// a disc image file in the output folder, as two steps of one sequence. Its work folder is
// private to the run (made with mkdtemp under `workParent`) and removed when the job ends.
//
// Progress: authoring fills the first 40 of its 100, the burn the next 40; the job's end
// fills the rest. Thread contract: as Job; the model's thread throughout. finished is
// emitted once, after the step running at the time has ended.
#include "disc/DvdBurnJob.h"
#include "disc/DvdJobAuthoring.h"
#include "shell/TempFolders.h"

#include <memory>

struct DvdJobRequest {
    QStringList entries;        // the input list's texts, one per converted file (menu labels)
    QStringList convertedFiles; // the converted DVD MPEG files, same order
    bool pal = true;
    int chapterMinutes = 5; // see DvdAuthoringRequest
    QList<ProjectTitle> titles; // see DvdAuthoringRequest
    DvdMenuChoices menu;    // see DvdAuthoringRequest
    QString workParent;  // where the private work folder is made; empty: the temporary folder
    DvdBurnRequest burn; // recorder and image destination (its videoTsFolder is filled in)
};

// The image's name without ".iso": the single input's name, else "Video DVD".
QString DvdImageBaseName(const QStringList& entries);

class DvdJob : public SequenceJob {
    Q_OBJECT
public:
    DvdJob(IJobHost& host, DvdJobRequest request, QObject* parent = nullptr);
    ~DvdJob() override;

    // The private work folder while the job runs; empty before and after.
    QString WorkFolder() const { return m_work ? m_work->Path() : QString(); }

protected:
    void OnStart() override;
    JobOutcome StoppedBeforeStart() const override;
    void JoinWorkers() override;

private:
    // Makes the private work folder and starts the authoring step.
    void CreateDVD();
    std::unique_ptr<Job> MakeAuthoring(IJobHost& host);
    std::unique_ptr<Job> MakeBurn(IJobHost& host);

    DvdJobRequest m_request;
    std::unique_ptr<::WorkFolder> m_work;
    DvdAuthoringJob* m_authoring = nullptr; // owned by the sequence
};
