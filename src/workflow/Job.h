#pragma once
// A long piece of work that the window model starts and that ends exactly once: the
// conversion run, the DVD job, the CD burn, Clone and Extract. A job talks to the model only
// through IJobHost and its finished signal; the model takes every ending in one routine.
//
// The base class owns the lifecycle, so no job keeps its own:
// - Start begins the work once (OnStart); a job cancelled before it starts ends Stopped.
// - Cancel raises the job's own cancel token (Token(), which the job hands to every step
//   that can be stopped: child programs, copies, burns) and then calls OnCancel, once.
// - End(outcome) ends the job; the first call wins, later ones are ignored. It may be called
//   on any thread. finished is always delivered queued on the job's thread, after
//   JoinWorkers has returned there (the job's own threads have ended), never from inside
//   Start or End.
// - Progress is the job's own 0..100; a parent that runs it as a part of a larger job gives
//   it a JobShareHost, which places it in the parent's share of the bar.
//
// Thread contract: Start, Cancel and every IJobHost call happen on the job's thread (the
// model's thread). A job that works on a thread of its own posts to the job's thread
// (QMetaObject::invokeMethod, Qt::QueuedConnection) and asks its questions with a blocking
// queued call.
#include "platform/ChildProcess.h"
#include "workflow/Prompt.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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

// "<prefix> Completed: <percent>%" with two decimals, the status line of a running step.
QString CompletedText(const QString& prefix, double percent);

class IJobHost {
public:
    virtual ~IJobHost() = default;
    virtual IPrompt& Prompt() = 0;
    // The status line and the progress bar (0..100 of the job that reports).
    virtual void SetJobStatus(const QString& text) = 0;
    virtual void SetJobProgress(double percent) = 0;
    // The bar at `percent` and the status line CompletedText(prefix, the bar's value) +
    // suffix: a parent places the value in its share first, so the text shows what the bar
    // shows.
    virtual void SetJobCompleted(const QString& prefix, double percent, const QString& suffix = QString()) {
        SetJobProgress(percent);
        SetJobStatus(CompletedText(prefix, percent) + suffix);
    }
    // Handles pending window events; for loops that run on the window thread.
    virtual void ProcessEvents() = 0;
};

// The host of a part of a larger job: the part's 0..100 becomes from..to of the parent's
// bar, and the bar never goes back while the part runs. Everything else goes to the parent.
class JobShareHost : public IJobHost {
public:
    JobShareHost(IJobHost& parent, double from, double to) : m_parent(parent), m_from(from), m_to(to) {}
    IPrompt& Prompt() override { return m_parent.Prompt(); }
    void SetJobStatus(const QString& text) override { m_parent.SetJobStatus(text); }
    void SetJobProgress(double percent) override { m_parent.SetJobProgress(Place(percent)); }
    void SetJobCompleted(const QString& prefix, double percent, const QString& suffix = QString()) override {
        m_parent.SetJobCompleted(prefix, Place(percent), suffix);
    }
    void ProcessEvents() override { m_parent.ProcessEvents(); }
    // The parent's value for the part's `percent` (clamped to 0..100; never below the last).
    double Place(double percent);

private:
    IJobHost& m_parent;
    double m_from;
    double m_to;
    double m_highest = -1;
};

class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(IJobHost& host, QObject* parent = nullptr);
    ~Job() override;

    // Begins the work (once). A job cancelled before it begins ends with StoppedBeforeStart.
    // It may end at once (Refused): finished still comes from the event loop.
    void Start();
    // Asks the job to stop: raises Token() and calls OnCancel once, while the job has not
    // ended. It still ends through finished (normally Stopped).
    void Cancel();

    bool HasStarted() const { return m_started; }
    // End has been called (finished may still be on its way).
    bool HasEnded() const { return m_ended.load(); }
    bool IsCancelled() const { return m_token.IsCancelled(); }
    // Raised by Cancel; every cancellable step of the job polls it. Lives as long as the job.
    const platform::CancelToken& Token() const { return m_token; }

signals:
    void finished(const JobOutcome& outcome);

protected:
    virtual void OnStart() = 0;
    // Called by Cancel after the token is raised, on the job's thread, at most once.
    virtual void OnCancel() {}
    // What the job ends with when it is cancelled before it began.
    virtual JobOutcome StoppedBeforeStart() const;
    // Waits for the job's own threads to end; on the job's thread, before finished.
    virtual void JoinWorkers() {}

    // Ends the job with `outcome`; the first call wins. Any thread.
    void End(JobOutcome outcome);

    IJobHost& Host() { return m_host; }

private:
    IJobHost& m_host;
    platform::CancelToken m_token;
    std::atomic<bool> m_ended{false};
    bool m_started = false;
    bool m_cancelCalled = false;
};

// A job made of steps run one after another, such as a conversion and then the disc made
// of its files. Each step fills its share of this job's bar (so the bar only rises), and the
// whole ends once, with the outcome of the step that ended it: a stop gives the one ending
// of the step that was running.
class SequenceJob : public Job {
    Q_OBJECT
public:
    // Makes the step that follows a step that ended with `previous` (for the first step: a
    // Done outcome with nothing in it); null: the sequence ends with `previous`.
    using StepMaker = std::function<std::unique_ptr<Job>(IJobHost& host, const JobOutcome& previous)>;
    struct Step {
        double share = 0; // the step's part of the bar; a sequence's shares add up to 100
        StepMaker make;
    };

    SequenceJob(IJobHost& host, std::vector<Step> steps, QObject* parent = nullptr);
    ~SequenceJob() override;

    // The step running now, or the last one that ran; null before the first.
    Job* CurrentStep() const { return m_current; }
    // Its index in the step list; -1 before the first.
    int CurrentIndex() const { return m_index; }

protected:
    void OnStart() override;
    void OnCancel() override;
    // Called after every step with its outcome; whether the next step (if any) follows.
    // By default after Done.
    virtual bool GoesOn(int index, const JobOutcome& outcome);
    // Destroys the steps (a running one stops and waits for its threads); for subclasses
    // whose steps use what the subclass owns.
    void DestroySteps();

private:
    void StartStep(int index, const JobOutcome& previous);
    void StepEnded(const JobOutcome& outcome);

    std::vector<Step> m_steps;
    std::vector<std::unique_ptr<JobShareHost>> m_hosts;
    std::vector<std::unique_ptr<Job>> m_done; // ended steps, kept while the sequence lives
    Job* m_current = nullptr;
    int m_index = -1;
    double m_from = 0;
};
