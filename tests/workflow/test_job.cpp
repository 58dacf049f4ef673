// The lifecycle every job shares: one ending, always delivered from the event loop after the
// job's threads have been joined; Cancel raises the job's token once; a sequence places its
// steps in the bar and ends with the ending of the step that was running.
#include "support/TestJobHost.h"
#include "workflow/Job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A job with a worker thread that reports 0, 50, 100 and ends, or stops when cancelled; it
// ends from the worker, twice, to show that only the first ending counts.
class WorkerJob : public Job {
public:
    WorkerJob(IJobHost& host, QString stopMessage, int steps = 3)
        : Job(host), m_stopMessage(std::move(stopMessage)), m_steps(steps) {}
    ~WorkerJob() override {
        Cancel();
        JoinWorkers();
    }
    std::atomic<bool> workerRunning{false};
    bool joinedBeforeFinished = false;
    int cancelHooks = 0;

protected:
    void OnStart() override {
        Host().SetJobProgress(0);
        workerRunning = true;
        m_worker = std::thread([this] {
            for (int i = 0; i < m_steps * 20 && !IsCancelled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            JobOutcome outcome;
            if (IsCancelled()) {
                outcome.end = JobEnd::Stopped;
                outcome.message = m_stopMessage;
            }
            End(outcome);
            End(JobOutcome{JobEnd::Failed, QStringLiteral("a second ending"), {}, {}, {}});
            workerRunning = false;
        });
        QTimer::singleShot(0, this, [this] { Host().SetJobProgress(50); });
    }
    void OnCancel() override { ++cancelHooks; }
    JobOutcome StoppedBeforeStart() const override { return {JobEnd::Stopped, m_stopMessage, {}, {}, {}}; }
    void JoinWorkers() override {
        if (m_worker.joinable())
            m_worker.join();
        joinedBeforeFinished = !workerRunning;
    }

private:
    QString m_stopMessage;
    int m_steps;
    std::thread m_worker;
};

struct Ending {
    int count = 0;
    JobOutcome outcome;
};

// Runs the event loop until `job` has ended (and a little longer, for a second ending).
Ending RunToEnd(Job& job, const std::function<void()>& afterStart = {}) {
    Ending e;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        ++e.count;
        e.outcome = o;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    job.Start();
    EXPECT_EQ(0, e.count) << "finished was emitted inside Start";
    if (afterStart)
        afterStart();
    loop.exec();
    return e;
}

} // namespace

TEST(Job, EndsOnceFromTheEventLoopAfterItsWorkerIsJoined) {
    TestJobHost host;
    WorkerJob job(host, QStringLiteral("stopped"));
    const Ending e = RunToEnd(job);
    EXPECT_EQ(1, e.count);
    EXPECT_EQ(JobEnd::Done, e.outcome.end);
    EXPECT_TRUE(job.joinedBeforeFinished);
    EXPECT_TRUE(job.HasEnded());
}

TEST(Job, CancelRaisesTheTokenAndCallsTheHookOnce) {
    TestJobHost host;
    WorkerJob job(host, QStringLiteral("stopped"), 200);
    const Ending e = RunToEnd(job, [&] {
        job.Cancel();
        job.Cancel();
        EXPECT_TRUE(job.Token().IsCancelled());
    });
    EXPECT_EQ(1, e.count);
    EXPECT_EQ(JobEnd::Stopped, e.outcome.end);
    EXPECT_EQ(QStringLiteral("stopped"), e.outcome.message);
    EXPECT_EQ(1, job.cancelHooks);
    job.Cancel(); // after the end: nothing
    EXPECT_EQ(1, job.cancelHooks);
}

TEST(Job, CancelledBeforeStartEndsStoppedWithoutWorking) {
    TestJobHost host;
    WorkerJob job(host, QStringLiteral("stopped early"));
    job.Cancel();
    EXPECT_EQ(0, job.cancelHooks);
    const Ending e = RunToEnd(job);
    EXPECT_EQ(1, e.count);
    EXPECT_EQ(JobEnd::Stopped, e.outcome.end);
    EXPECT_EQ(QStringLiteral("stopped early"), e.outcome.message);
    EXPECT_TRUE(host.progress.empty()) << "it did not begin";
}

TEST(JobShareHost, PlacesThePartInItsShareAndNeverGoesBack) {
    TestJobHost parent;
    JobShareHost share(parent, 75, 85);
    for (double v : {0.0, 50.0, 30.0, 100.0, 150.0})
        share.SetJobProgress(v);
    EXPECT_EQ((std::vector<double>{75, 80, 80, 85, 85}), parent.progress);
    share.SetJobCompleted(QStringLiteral("Authoring..."), 100);
    EXPECT_EQ(QStringLiteral("Authoring... Completed: 85.00%"), parent.statuses.last());
}

namespace {
// A step that has ended as soon as it starts (its ending still on its way).
class InstantJob : public Job {
public:
    using Job::Job;

protected:
    void OnStart() override { End(JobOutcome()); }
};

struct SequenceCase {
    const char* name;
    int cancelInStep; // -1: no stop; 2: between the steps
    JobEnd end;
    QString message;
    int stepsMade;
};
} // namespace

// Two steps in 75 and 25 of the bar: the bar rises through both; a stop in a step ends the
// sequence with that step's one message, and no later step begins. A stop that comes after
// the first step has ended stops the second before it begins, with its message.
TEST(SequenceJob, PlacesItsStepsAndEndsWithTheRunningStep) {
    const SequenceCase cases[] = {
        {"through", -1, JobEnd::Done, QString(), 2},
        {"stop in the first step", 0, JobEnd::Stopped, QStringLiteral("first stopped"), 1},
        {"stop in the second step", 1, JobEnd::Stopped, QStringLiteral("second stopped"), 2},
        {"stop between the steps", 2, JobEnd::Stopped, QStringLiteral("second stopped"), 2},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestJobHost host;
        int made = 0;
        SequenceJob* sequencePtr = nullptr;
        auto maker = [&](const char* stop, int index) {
            return [&, stop, index](IJobHost& h, const JobOutcome&) -> std::unique_ptr<Job> {
                ++made;
                if (c.cancelInStep == 2 && index == 0)
                    return std::make_unique<InstantJob>(h);
                if (c.cancelInStep == index)
                    QTimer::singleShot(30, sequencePtr, [&] { sequencePtr->Cancel(); });
                return std::make_unique<WorkerJob>(h, QString::fromLatin1(stop), c.cancelInStep == index ? 200 : 3);
            };
        };
        SequenceJob sequence(host, {{75, maker("first stopped", 0)}, {25, maker("second stopped", 1)}});
        sequencePtr = &sequence;
        std::function<void()> afterStart;
        if (c.cancelInStep == 2)
            afterStart = [&] { sequence.Cancel(); };
        const Ending e = RunToEnd(sequence, afterStart);
        EXPECT_EQ(1, e.count);
        EXPECT_EQ(c.end, e.outcome.end);
        EXPECT_EQ(c.message, e.outcome.message);
        EXPECT_EQ(c.stepsMade, made);
        for (size_t i = 1; i < host.progress.size(); ++i)
            EXPECT_LE(host.progress[i - 1], host.progress[i]) << "the bar went back at report " << i;
        if (c.end == JobEnd::Done) {
            EXPECT_EQ((std::vector<double>{0, 37.5, 75, 87.5}), host.progress);
        }
    }
}
