#pragma once
// The window's one running job: one start, Stop as the job's Cancel, and one end. The run's
// own ending (OnConversionTaskEnd, OnExtractEnd, Clone's) runs first, then the common end
// of every job; nothing depends on the order signal connections were made in.
//
// Thread contract: everything on the model's thread. The endings run from the event loop
// after the job's finished (its workers have ended); the job is deleted after them.
#include "workflow/Job.h"

#include <QObject>

#include <functional>
#include <memory>

class JobRunner : public QObject {
    Q_OBJECT
public:
    // A run's own ending: may change the outcome before the common end gets it.
    using RunEnding = std::function<void(JobOutcome& outcome)>;
    using CommonEnd = std::function<void(const JobOutcome& outcome)>;

    explicit JobRunner(CommonEnd end, QObject* parent = nullptr);
    // A running job is cancelled and waited for (WindDown) without the endings.
    ~JobRunner() override;

    // Starts `job` with its own ending. False (nothing starts) when a job is running.
    bool Run(std::unique_ptr<Job> job, RunEnding ending = {});
    // Ends a run that never had a job (refused before any work) through the same endings.
    void EndWithoutJob(JobOutcome outcome, RunEnding ending = {});
    // The Stop button: the running job's Cancel; it ends through the endings.
    void Stop();
    // For a window that goes away: cancels the running job and handles events until it has
    // ended (at most `timeoutMs`), then runs the run's own ending (its clean-up) but not the
    // common end. True when none is left. With
    // `handlePosted`, that is called instead of running an event loop (for an ending where
    // the window system's events must not be handled any more).
    bool WindDown(int timeoutMs, const std::function<void()>& handlePosted = {});

    bool IsRunning() const { return m_job != nullptr; }
    Job* Current() const { return m_job.get(); }

private:
    void Ended(Job* job, const JobOutcome& outcome);

    CommonEnd m_end;
    std::unique_ptr<Job> m_job;
    RunEnding m_ending;
};
