#pragma once
// How the window model talks to the person in front of it: message boxes, questions and
// the success dialog. The Qt window shows dialogs, the command-line front end uses the
// terminal, and tests script the answers.
#include "media/MessageSink.h"

#include <QString>

#include <functional>

enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No, Extra };

class IPrompt : public MessageSink {
public:
    // A question; `preferred` is the default button.
    virtual PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                             PromptAnswer preferred) = 0;
    // A question with a third button labelled `extraLabel` beside those of `buttons`; that
    // button answers Extra. A front end without one asks the two-button question instead.
    virtual PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                      PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
        (void)extraLabel;
        return Ask(text, caption, icon, buttons, preferred);
    }
    // The dialog that reports one finished file, with Play File and Open Folder.
    virtual void ShowSuccess(const QString& path) = 0;
    // A wait with a Cancel button, such as for a blank disc: shows `text` until `ready`
    // answers true, asking it at once, when a disc or volume arrives and every few seconds.
    // False when the user cancelled. `ready` runs on the thread that called WaitUntil.
    // This plain form asks OK/Cancel and checks again after each OK.
    virtual bool WaitUntil(const QString& text, const std::function<bool()>& ready) {
        while (!ready()) {
            if (Ask(text, QString(), MessageIcon::Information, PromptButtons::OkCancel, PromptAnswer::Ok) !=
                PromptAnswer::Ok)
                return false;
        }
        return true;
    }
};
