#pragma once
// The host of a job as seen from the job's worker thread: every call runs on the thread of
// the job object (the model's thread) and the worker waits for it, so a worker may ask
// questions and report progress as if it were on the window thread.
#include "workflow/Job.h"

#include <atomic>

class WorkerJobHost : public IJobHost, private IPrompt {
public:
    // `context` lives on the model's thread (normally the job itself); `host` is the job's host.
    WorkerJobHost(QObject& context, IJobHost& host) : m_context(context), m_host(host) {}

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

    QObject& m_context;
    IJobHost& m_host;
    std::atomic<bool> m_stopped{false};
};
