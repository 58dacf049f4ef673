#include "ui/JobRunner.h"

#include "shell/Log.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

JobRunner::JobRunner(CommonEnd end, QObject* parent) : QObject(parent), m_end(std::move(end)) {}

JobRunner::~JobRunner() {
    if (!WindDown(30000))
        WriteLog(L"A job did not end before the window went away");
}

bool JobRunner::Run(std::unique_ptr<Job> job, RunEnding ending) {
    if (m_job || !job)
        return false;
    m_job = std::move(job);
    m_ending = std::move(ending);
    Job* running = m_job.get();
    connect(running, &Job::finished, this, [this, running](const JobOutcome& outcome) { Ended(running, outcome); });
    running->Start();
    return true;
}

void JobRunner::EndWithoutJob(JobOutcome outcome, RunEnding ending) {
    if (ending)
        ending(outcome);
    m_end(outcome);
}

void JobRunner::Stop() {
    if (m_job)
        m_job->Cancel();
}

void JobRunner::Ended(Job* job, const JobOutcome& outcome) {
    if (job != m_job.get())
        return;
    // The job is inside its finished signal: it goes once the event loop has it back.
    m_job.release()->deleteLater();
    JobOutcome ended = outcome;
    RunEnding ending = std::move(m_ending);
    m_ending = {};
    if (ending)
        ending(ended);
    m_end(ended);
}

bool JobRunner::WindDown(int timeoutMs, const std::function<void()>& handlePosted) {
    if (!m_job)
        return true;
    Job* job = m_job.get();
    disconnect(job, &Job::finished, this, nullptr);
    bool ended = false;
    JobOutcome outcome;
    // Its workers may be waiting for this thread (a question, a status line) while it waits
    // for them: events are handled until it has ended.
    QEventLoop loop;
    connect(job, &Job::finished, &loop, [&](const JobOutcome& o) {
        ended = true;
        outcome = o;
        loop.quit();
    });
    job->Cancel();
    if (handlePosted) {
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < timeoutMs) {
            handlePosted();
            if (!ended)
                QThread::msleep(2);
        }
    } else {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!ended && QThread::currentThread() == thread())
            loop.exec();
    }
    // The run's own ending still cleans up after it (its work folder); the common end, which
    // is for a window that stays (messages, the controls, a rescan), is left out.
    RunEnding ending = std::move(m_ending);
    m_ending = {};
    if (ended && ending)
        ending(outcome);
    m_job.reset();
    return ended;
}
