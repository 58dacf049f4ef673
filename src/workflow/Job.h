#pragma once
// A long piece of work that the window model starts and that ends exactly once: the
// conversion run, the DVD job, the CD burn, Clone and Extract. A job talks to the model only
// through IJobHost and its finished signal; the model takes every ending in one routine.
//
// Thread contract: Start, Cancel and every IJobHost call happen on the model's thread (the
// window thread). A job that works on a thread of its own posts to the model's thread
// (QMetaObject::invokeMethod, Qt::QueuedConnection) and asks its questions with a blocking
// queued call. finished is emitted once, on the model's thread, after the job's own threads
// and child processes have ended.
#include "workflow/Prompt.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

enum class JobEnd {
    Done,    // everything asked for was made
    Failed,  // it ended on an error (already shown, or in `message`)
    Stopped, // the user stopped it
    Refused, // it did not begin (a check before any work said no)
};

struct JobOutcome {
    JobEnd end = JobEnd::Done;
    // The end message still to show; empty when the job has shown its own. The model shows
    // it with the caption "Error" and the error icon after Failed, "Message" otherwise.
    QString message;
    // Files published into place by the job (final names).
    QStringList createdFiles;
    // Outputs the job meant to make that did not come out.
    QStringList failedFiles;
    // The status line to leave; empty: "Ready" after Done, the present line otherwise.
    QString status;
};
Q_DECLARE_METATYPE(JobOutcome)

class IJobHost {
public:
    virtual ~IJobHost() = default;
    virtual IPrompt& Prompt() = 0;
    // The status line and the progress bar (0..100).
    virtual void SetJobStatus(const QString& text) = 0;
    virtual void SetJobProgress(double percent) = 0;
    // Handles pending window events; for loops that run on the window thread.
    virtual void ProcessEvents() = 0;
};

class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(IJobHost& host, QObject* parent = nullptr) : QObject(parent), m_host(host) {}
    // Begins the work; may finish at once (Refused) through finished.
    virtual void Start() = 0;
    // Asks the job to stop; it still ends through finished (normally Stopped).
    virtual void Cancel() = 0;

signals:
    void finished(const JobOutcome& outcome);

protected:
    IJobHost& Host() { return m_host; }

private:
    IJobHost& m_host;
};
