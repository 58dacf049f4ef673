#include "workflow/Job.h"


#include <QMetaObject>

#include <algorithm>

QString CompletedText(const QString& prefix, double percent) {
    return QStringLiteral("%1 Completed: %2%").arg(prefix).arg(percent, 0, 'f', 2);
}

// ---------------------------------------------------------------- JobShareHost

double JobShareHost::Place(double percent) {
    const double v = m_from + (m_to - m_from) * std::clamp(percent, 0.0, 100.0) / 100.0;
    m_highest = std::max(m_highest, v);
    return m_highest;
}

// ---------------------------------------------------------------- Job

Job::Job(IJobHost& host, QObject* parent) : QObject(parent), m_host(host) {
    qRegisterMetaType<JobOutcome>();
}

Job::~Job() = default;

void Job::Start() {
    if (m_started || HasEnded())
        return;
    m_started = true;
    if (IsCancelled()) {
        End(StoppedBeforeStart());
        return;
    }
    OnStart();
}

void Job::Cancel() {
    if (HasEnded() || m_cancelCalled)
        return;
    m_cancelCalled = true;
    m_token.Cancel();
    if (m_started)
        OnCancel();
}

JobOutcome Job::StoppedBeforeStart() const {
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    return stopped;
}

void Job::End(JobOutcome outcome) {
    if (m_ended.exchange(true))
        return;
    // Posted to the job's thread: the handler runs from its event loop, after whatever called
    // End has returned; a job deleted meanwhile is simply not heard of again.
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            JoinWorkers();
            emit finished(outcome);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- SequenceJob

SequenceJob::SequenceJob(IJobHost& host, std::vector<Step> steps, QObject* parent)
    : Job(host, parent), m_steps(std::move(steps)) {}

SequenceJob::~SequenceJob() { DestroySteps(); }

void SequenceJob::DestroySteps() {
    // The running step stops and waits for its threads as it is destroyed, before its host.
    m_current = nullptr;
    m_done.clear();
    m_hosts.clear();
}

bool SequenceJob::GoesOn(int, const JobOutcome& outcome) { return outcome.end == JobEnd::Done; }

void SequenceJob::OnStart() { StartStep(0, JobOutcome()); }

void SequenceJob::OnCancel() {
    if (m_current && !m_current->HasEnded())
        m_current->Cancel();
}

void SequenceJob::StartStep(int index, const JobOutcome& previous) {
    if (index >= int(m_steps.size()) || !m_steps[size_t(index)].make) {
        End(previous);
        return;
    }
    const Step& step = m_steps[size_t(index)];
    auto host = std::make_unique<JobShareHost>(Host(), m_from, std::min(100.0, m_from + step.share));
    std::unique_ptr<Job> job = step.make(*host, previous);
    if (!job) {
        End(previous);
        return;
    }
    m_from = std::min(100.0, m_from + step.share);
    m_index = index;
    m_current = job.get();
    m_hosts.push_back(std::move(host));
    m_done.push_back(std::move(job));
    Job* running = m_current;
    connect(running, &Job::finished, this, [this, running](const JobOutcome& outcome) {
        if (running == m_current)
            StepEnded(outcome);
    });
    // A stop that came between two steps stops the next one before it begins: the ending
    // is that step's own.
    if (IsCancelled())
        running->Cancel();
    running->Start();
}

void SequenceJob::StepEnded(const JobOutcome& outcome) {
    if (HasEnded())
        return;
    const bool goesOn = GoesOn(m_index, outcome);
    if (goesOn && m_index + 1 < int(m_steps.size())) {
        StartStep(m_index + 1, outcome);
        return;
    }
    End(outcome);
}
