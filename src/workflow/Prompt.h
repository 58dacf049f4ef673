#pragma once
// How the window model talks to the person in front of it: message boxes, questions and
// the success dialog. The Qt window shows dialogs, the command-line front end uses the
// terminal, and tests script the answers.
#include "media/MessageSink.h"

#include <QString>

enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptAnswer { Ok, Cancel, Yes, No };
// The answers of the CD question: Continue, Cancel, or "Erase Rewritable CD" (the question
// is asked again after the erase).
enum class CdCountAnswer { Continue, Cancel, Erase };

class IPrompt : public MessageSink {
public:
    // A question; `preferred` is the default button.
    virtual PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                             PromptAnswer preferred) = 0;
    // The dialog that reports one finished file, with Play File and Open Folder.
    virtual void ShowSuccess(const QString& path) = 0;
    // The CD question (caption "Message") with the buttons "Continue", "Cancel" and "Erase
    // Rewritable CD". A front end without the third button asks OK/Cancel.
    virtual CdCountAnswer AskCdCount(const QString& text) {
        return Ask(text, QStringLiteral("Message"), MessageIcon::Question, PromptButtons::OkCancel, PromptAnswer::Ok) ==
                       PromptAnswer::Ok
                   ? CdCountAnswer::Continue
                   : CdCountAnswer::Cancel;
    }
};
