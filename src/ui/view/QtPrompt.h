#pragma once
// The window's messages and questions as skinned dialogs (the same look as the success,
// settings and About dialogs). The model talks to it through IPrompt, so tests
// can put a scripted prompt in its place.
#include "workflow/Prompt.h"

#include <QPointer>
#include <QWidget>

class QtPrompt : public IPrompt {
public:
    explicit QtPrompt(QWidget* owner = nullptr) : m_owner(owner) {}

    // The window the dialogs are centred on (set once the main window exists).
    void SetOwner(QWidget* owner) { m_owner = owner; }
    QWidget* Owner() const { return m_owner; }

    // An empty caption gives the program's caption ("Trovik DVD Creator Pro").
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    // Closing the box without a button answers No for Yes/No and Cancel otherwise.
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                     PromptAnswer preferred) override;
    PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                              const QString& extraLabel, PromptAnswer preferred) override;
    // The "Successful conversion." dialog with Play File and Open Folder.
    void ShowSuccess(const QString& path) override;
    // The wait dialog: the centred text and Cancel; `ready` is asked on opening and every two
    // seconds (a disc put in shows within that time).
    bool WaitUntil(const QString& text, const std::function<bool()>& ready) override;

private:
    QPointer<QWidget> m_owner;
};
