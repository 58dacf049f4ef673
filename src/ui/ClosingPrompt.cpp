/*
 * Wraps the front end's prompt so that closing the program can silence it. While a quit question
 * is open, AskToQuit's counter makes ShowMessage and ShowSuccess queue into m_held instead of
 * showing. ShowHeld replays that queue after a No, and SetEnding logs it and drops it. Once
 * m_ending is set, every method only logs or returns a negative answer. Questions and waits check
 * m_ending again after the inner prompt returns, because the ending can begin while they are open.
 */
#include "ui/ClosingPrompt.h"

#include "shell/Log.h"

// The answer that dismisses the question: OK when it is the only button, Cancel for OkCancel and
// No for YesNo. The final return covers a value outside these three.
PromptAnswer ClosingPrompt::Negative(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return PromptAnswer::Ok;
    case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    case PromptButtons::YesNo: return PromptAnswer::No;
    }
    return PromptAnswer::Cancel;
}

PromptAnswer ClosingPrompt::AskToQuit(const QString& text, const QString& caption) {
    if (m_ending)
        return PromptAnswer::No;
    // A counter rather than a flag, so messages stay held until the outermost open quit question
    // has closed.
    ++m_quitQuestions;
    const PromptAnswer answer =
        m_inner.Ask(text, caption, MessageIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    --m_quitQuestions;
    return m_ending ? PromptAnswer::No : answer;
}

void ClosingPrompt::ShowHeld() {
    std::vector<Held> held;
    // Swapped out first, so a message that is held again while these are shown goes into a fresh
    // list instead of the one being walked.
    held.swap(m_held);
    for (const Held& h : held) {
        if (h.success)
            ShowSuccess(h.text);
        else
            ShowMessage(h.text, h.caption, h.icon);
    }
}

void ClosingPrompt::SetEnding() {
    m_ending = true;
    for (const Held& h : m_held)
        WriteLog(L"Not shown, the program ends: %s", h.text);
    m_held.clear();
}

void ClosingPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    if (m_ending) {
        WriteLog(L"Not shown, the program ends: %s", text);
        return;
    }
    if (m_quitQuestions > 0) {
        m_held.push_back({false, text, caption, icon});
        return;
    }
    m_inner.ShowMessage(text, caption, icon);
}

PromptAnswer ClosingPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                                PromptAnswer preferred) {
    return AskWithExtra(text, caption, icon, buttons, QString(), preferred);
}

PromptAnswer ClosingPrompt::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                         PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    if (m_ending) {
        WriteLog(L"Not asked, the program ends: %s", text);
        return Negative(buttons);
    }
    const PromptAnswer answer = extraLabel.isEmpty()
                                    ? m_inner.Ask(text, caption, icon, buttons, preferred)
                                    : m_inner.AskWithExtra(text, caption, icon, buttons, extraLabel, preferred);
    // A question the ending closed is no answer at all.
    return m_ending ? Negative(buttons) : answer;
}

void ClosingPrompt::ShowSuccess(const QString& path) {
    if (m_ending) {
        WriteLog(L"Not shown, the program ends: %s created", path);
        return;
    }
    if (m_quitQuestions > 0) {
        m_held.push_back({true, path, {}, MessageIcon::None});
        return;
    }
    m_inner.ShowSuccess(path);
}

bool ClosingPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
    if (m_ending)
        return false;
    const bool done = m_inner.WaitUntil(text, ready);
    return done && !m_ending;
}
