#pragma once
// Message boxes of the window: a small adapter that shows a text with a caption and an
// icon, or asks a question and returns the answer.
#include <QPointer>
#include <QString>
#include <QWidget>

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

class QtMessagePrompt {
public:
    // The default caption of the program's message boxes.
    static QString DefaultCaption() { return QStringLiteral("Trovik DVD Creator Pro"); }

    explicit QtMessagePrompt(QWidget* owner = nullptr) : m_owner(owner) {}
    virtual ~QtMessagePrompt() = default;

    // Shows `text` with an OK button; an empty caption gives the default caption.
    virtual void ShowMessage(const QString& text, const QString& caption = QString(),
                             PromptIcon icon = PromptIcon::None);
    // Asks and returns the button chosen; closing the box answers Cancel (No for Yes/No).
    virtual PromptAnswer Ask(const QString& text, const QString& caption = QString(),
                             PromptButtons buttons = PromptButtons::YesNo,
                             PromptIcon icon = PromptIcon::Question);

private:
    QPointer<QWidget> m_owner;
};
