/*
 * Forwards a worker thread's status, progress, messages and questions to the job's host on the
 * thread of m_context. Questions always block the worker until answered. The other reports go
 * through Report, which either blocks the same way or queues and returns at once, as m_reports
 * says.
 */
#include "workflow/WorkerJobHost.h"

#include "engine/ThreadCall.h"

#include <QPointer>

void WorkerJobHost::Report(std::function<void()> call) {
    // Queued calls run in the order they were made. The QPointer check drops any that come due
    // after m_context has been destroyed.
    if (m_reports == WorkerReports::Post) {
        QPointer<QObject> context = &m_context;
        QMetaObject::invokeMethod(
            &m_context, [context, call = std::move(call)] { if (context) call(); }, Qt::QueuedConnection);
        return;
    }
    // Capturing by reference is sound on this path because it waits for the call to finish before
    // Report returns.
    CallOnThreadOf(&m_context, [&] {
        call();
        return 0;
    });
}

void WorkerJobHost::SetJobStatus(const QString& text) {
    Report([this, text] {
        if (!m_stopped)
            m_host.SetJobStatus(text);
    });
}

void WorkerJobHost::SetJobProgress(double percent) {
    Report([this, percent] {
        if (!m_stopped)
            m_host.SetJobProgress(percent);
    });
}

void WorkerJobHost::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    // Unlike status and progress, messages and the success dialog still reach the host after a
    // stop.
    Report([this, text, caption, icon] { m_host.Prompt().ShowMessage(text, caption, icon); });
}

PromptAnswer WorkerJobHost::Ask(const QString& text, const QString& caption, MessageIcon icon,
                                PromptButtons buttons, PromptAnswer preferred) {
    // Holds `preferred` until the blocking call writes the host's answer into it.
    PromptAnswer answer = preferred;
    CallOnThreadOf(&m_context, [&] {
        answer = m_host.Prompt().Ask(text, caption, icon, buttons, preferred);
        return 0;
    });
    return answer;
}

void WorkerJobHost::ShowSuccess(const QString& path) {
    Report([this, path] { m_host.Prompt().ShowSuccess(path); });
}

PromptAnswer WorkerJobHost::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                         PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    PromptAnswer answer = preferred;
    CallOnThreadOf(&m_context, [&] {
        answer = m_host.Prompt().AskWithExtra(text, caption, icon, buttons, extraLabel, preferred);
        return 0;
    });
    return answer;
}
