#pragma once
// The host of a job as seen from the job's worker thread: every call runs on the thread of
// the job object (the model's thread), so a worker may ask questions and report progress as
// if it were on the window thread. A question always waits for its answer there; how the
// other reports go is chosen with WorkerReports.
#include "workflow/Job.h"

#include <atomic>
#include <functional>

enum class WorkerReports {
    // Status, progress, messages and the success dialog wait until handled on the model's thread.
    Wait,
    // They are queued to the model's thread in the order made and the worker goes on; those
    // still queued when `context` goes are dropped. For a job whose thread waits for its
    // worker (a join) while the worker may still report: a waiting report would deadlock.
    Post,
};

class WorkerJobHost : public IJobHost, private IPrompt {
public:
    // `context` lives on the model's thread (normally the job itself); `host` is the job's host.
    WorkerJobHost(QObject& context, IJobHost& host, WorkerReports reports = WorkerReports::Wait)
        : m_context(context), m_host(host), m_reports(reports) {}

    // After a stop, progress and status reports are dropped (the stop has set its own).
    void SetStopped(bool stopped) { m_stopped = stopped; }

    IPrompt& Prompt() override { return *this; }
    void SetJobStatus(const QString& text) override;
    void SetJobProgress(double percent) override;
    void ProcessEvents() override {} // a worker has no window events to handle

private:
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                     PromptAnswer preferred) override;
    void ShowSuccess(const QString& path) override;
    PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                              const QString& extraLabel, PromptAnswer preferred) override;

    // Runs `call` on the model's thread as m_reports says.
    void Report(std::function<void()> call);

    QObject& m_context;
    IJobHost& m_host;
    const WorkerReports m_reports;
    std::atomic<bool> m_stopped{false};
};
