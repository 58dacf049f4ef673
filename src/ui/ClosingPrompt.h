#pragma once
// The window model's prompt: the front end's prompt, plus what closing the program needs.
//
// - While the question whether to quit is open, the messages that come meanwhile (the end of
//   a job that finished first) are held: they are shown after a No, and only logged after a
//   Yes, so the user sees one question and one ending.
// - Once the program is ending (the quit was accepted, a stop signal, the display lost)
//   nothing more is shown: messages are only logged, questions get their negative answer
//   (Cancel or No) and waits end as cancelled, also a question that was open when the ending
//   began.
//
// Thread contract: on the model's thread, as the prompt it wraps.
#include "workflow/Prompt.h"

#include <vector>

class ClosingPrompt : public IPrompt {
public:
    explicit ClosingPrompt(IPrompt& inner) : m_inner(inner) {}

    // Asks the quit question; messages that come while it is open are held. An ending that
    // began meanwhile answers No.
    PromptAnswer AskToQuit(const QString& text, const QString& caption);
    // After a quit question answered No: shows the held messages.
    void ShowHeld();
    // From now on nothing is shown.
    void SetEnding();
    bool IsEnding() const { return m_ending; }

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                     PromptAnswer preferred) override;
    PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                              const QString& extraLabel, PromptAnswer preferred) override;
    void ShowSuccess(const QString& path) override;
    bool WaitUntil(const QString& text, const std::function<bool()>& ready) override;

    // The answer a question gets while the program ends.
    static PromptAnswer Negative(PromptButtons buttons);

private:
    struct Held {
        bool success = false;
        QString text, caption;
        MessageIcon icon = MessageIcon::None;
    };

    IPrompt& m_inner;
    bool m_ending = false;
    int m_quitQuestions = 0; // quit questions open (one, or one inside a job's question)
    std::vector<Held> m_held;
};
