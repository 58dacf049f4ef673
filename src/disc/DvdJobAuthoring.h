#pragma once
// The DVD authoring job: from the converted DVD MPEG files to a DVD-Video folder
// (<work folder>/DVD/VIDEO_TS and AUDIO_TS), with a title menu when there are two or more
// files ("vizavivura.ini" and "vizavivura.mpg" in the work folder) and none for one file.
// Progress: the build's own 0..100. It does not burn: its caller
// decides what follows a Done ending (burn VideoTsFolder(), or write an image of it).
//
// Thread contract: construct, Start and Cancel on the model's thread. Start sets the titles
// authoring on a thread of the imaging library, draws and encodes the menu on the model's
// thread meanwhile (a fraction of a second), then finishes the build on a worker thread of
// its own; progress and the ending are posted back to the model's thread.
// finished is emitted once, there, after the worker and every child process have ended.
// Destroying a running job stops the build and waits for it.
#include "disc/DvdImageBuild.h"
#include "workflow/DiscProject.h"
#include "disc/DvdMenuPrepare.h"
#include "workflow/Job.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

struct DvdAuthoringRequest {
    QStringList entries;        // the input list's texts, one per video (menu labels)
    QStringList convertedFiles; // the converted DVD MPEG file of each entry, same order
    bool pal = true;            // TV system of the menu (720 x 576 at 25, else 720 x 480 at 29.97)
    QString workFolder;         // private folder of this run, made by the caller; everything
                                // the job writes stays in it
    int chapterMinutes = 5;     // a chapter point every this many minutes (0: none), unless an
                                // entry's source file has chapter marks of its own
    QList<ProjectTitle> titles; // choices made for titles (audio, subtitles), by source path;
                                // an entry without any gets every audio stream and the
                                // subtitles found in and beside its source
    DvdMenuChoices menu;        // labels, look, music and what follows a title
};

class DvdAuthoringJob : public Job {
    Q_OBJECT
public:
    DvdAuthoringJob(IJobHost& host, DvdAuthoringRequest request, QObject* parent = nullptr);
    ~DvdAuthoringJob() override;

    // Done: the DVD folder is complete. Failed: message holds the text to show ("Can't
    // build menu!", "Authoring Error" with the reason). Stopped: message "DVD creation
    // process canceled by user.", the status line reads "Action canceled!" and VIDEO_TS is
    // left empty. Refused: nothing to author (no files, or entries and files disagree).
    QString DvdFolder() const;     // <work folder>/DVD
    QString VideoTsFolder() const; // <work folder>/DVD/VIDEO_TS, what a burn takes

protected:
    void OnStart() override;
    void OnCancel() override;
    JobOutcome StoppedBeforeStart() const override;
    void JoinWorkers() override;

private:
    static void OnBuildProgress(void* context, float percent, int step, int stepCount);
    void ShowProgress(double percent, int step, int stepCount);
    void BuildEnded(int result, const QString& error);
    void Finish(JobOutcome outcome);
    bool Author(QString& failure);
    void SetChapters();

    DvdAuthoringRequest m_request;
    DVDImageBuildHandle m_builder = nullptr;
    std::thread m_worker;
    bool m_running = false;
};
