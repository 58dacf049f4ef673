#include "workflow/WorkerJobHost.h"

#include "engine/ThreadCall.h"

void WorkerJobHost::SetJobStatus(const QString& text) {
    CallOnThreadOf(&m_context, [&] {
        if (!m_stopped)
            m_host.SetJobStatus(text);
        return 0;
    });
}

void WorkerJobHost::SetJobProgress(double percent) {
    CallOnThreadOf(&m_context, [&] {
        if (!m_stopped)
            m_host.SetJobProgress(percent);
        return 0;
    });
}

void WorkerJobHost::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    CallOnThreadOf(&m_context, [&] {
        m_host.Prompt().ShowMessage(text, caption, icon);
        return 0;
    });
}

PromptAnswer WorkerJobHost::Ask(const QString& text, const QString& caption, MessageIcon icon,
                                PromptButtons buttons, PromptAnswer preferred) {
    PromptAnswer answer = preferred;
    CallOnThreadOf(&m_context, [&] {
        answer = m_host.Prompt().Ask(text, caption, icon, buttons, preferred);
        return 0;
    });
    return answer;
}

void WorkerJobHost::ShowSuccess(const QString& path) {
    CallOnThreadOf(&m_context, [&] {
        m_host.Prompt().ShowSuccess(path);
        return 0;
    });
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
