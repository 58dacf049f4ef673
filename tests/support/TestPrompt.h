#pragma once
// The scripted stand-in for the person in front of the window (IPrompt) of every test: it
// records what it is shown and asked, in order, and answers questions from a script.
//
// Thread contract: called on one thread at a time (a job's questions arrive on the job's
// thread); the test reads it when the job has ended.
#include "workflow/Prompt.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct TestPrompt : IPrompt {
    struct Shown {
        QString text, caption;
        MessageIcon icon = MessageIcon::Information;
        bool question = false;
        QString extra; // the third button of a question that has one
    };
    // Messages and questions, in order.
    std::vector<Shown> messages;
    // The files of the success dialogs, in order.
    QStringList successes;
    // Everything, in order, one line each: "Caption: text" for a message, "Caption? text" for
    // a question, "Success: path" for the success dialog.
    QStringList log;

    // Answers to the questions, in turn; once they run out, `otherwise` when set, else the
    // question's preferred button.
    std::deque<PromptAnswer> answers;
    std::optional<PromptAnswer> otherwise;
    // Answers to the questions with a third button, in turn; when empty they take `answers`.
    std::deque<PromptAnswer> extraAnswers;
    // When set, answers the plain questions instead of `answers` (after they are recorded).
    std::function<PromptAnswer(const QString& text)> answer;
    // When not empty, the label every third button must carry.
    QString expectedExtra;
    // Called after each message or question has been recorded; onAsk after each question only.
    std::function<void(const QString& text)> onMessage;
    std::function<void(const QString& text)> onAsk;

    // WaitUntil: when set, each step runs and `ready` is asked once after it; the wait is
    // cancelled after the last step. Unset: IPrompt's OK/Cancel questions.
    std::optional<std::vector<std::function<void()>>> waitSteps;
    QStringList waitTexts;
    int waitChecks = 0;

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        messages.push_back({text, caption, icon, false, {}});
        log << caption + QStringLiteral(": ") + text;
        if (onMessage)
            onMessage(text);
    }
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons,
                     PromptAnswer preferred) override {
        Record(text, caption, icon, {});
        if (answer)
            return answer(text);
        return Next(answers, preferred);
    }
    PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon, PromptButtons,
                              const QString& extraLabel, PromptAnswer preferred) override {
        if (!expectedExtra.isEmpty()) {
            EXPECT_EQ(extraLabel, expectedExtra);
        }
        Record(text, caption, icon, extraLabel);
        return Next(extraAnswers.empty() ? answers : extraAnswers, preferred);
    }
    void ShowSuccess(const QString& path) override {
        successes << path;
        log << QStringLiteral("Success: ") + path;
    }
    bool WaitUntil(const QString& text, const std::function<bool()>& ready) override {
        waitTexts << text;
        if (!waitSteps)
            return IPrompt::WaitUntil(text, ready);
        for (const auto& step : *waitSteps) {
            if (step)
                step();
            ++waitChecks;
            if (ready())
                return true;
        }
        return false;
    }

    // The texts of the questions, in order.
    QStringList Questions() const {
        QStringList texts;
        for (const Shown& m : messages)
            if (m.question)
                texts << m.text;
        return texts;
    }
    // The texts of the messages and questions, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const Shown& m : messages)
            texts << m.text;
        return texts;
    }
    // True when a message or question contains `part`.
    bool Saw(const QString& part) const {
        for (const Shown& m : messages)
            if (m.text.contains(part))
                return true;
        return false;
    }
    void Clear() {
        messages.clear();
        successes.clear();
        log.clear();
    }

private:
    void Record(const QString& text, const QString& caption, MessageIcon icon, const QString& extra) {
        messages.push_back({text, caption, icon, true, extra});
        log << caption + QStringLiteral("? ") + text;
        if (onMessage)
            onMessage(text);
        if (onAsk)
            onAsk(text);
    }
    PromptAnswer Next(std::deque<PromptAnswer>& script, PromptAnswer preferred) {
        if (script.empty())
            return otherwise.value_or(preferred);
        const PromptAnswer a = script.front();
        script.pop_front();
        return a;
    }
};
