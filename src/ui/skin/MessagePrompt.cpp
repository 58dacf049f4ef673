/*
 * Maps the program's own icon, button and answer enums onto QMessageBox and shows modal boxes over
 * the owner window. ShowMessage and Ask each build a box and run it with exec; Ask then turns the
 * button code back into a PromptAnswer.
 */
#include "ui/skin/MessagePrompt.h"

#include "shell/Log.h"
#include "ui/skin/Skin.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon ToIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    // PromptIcon::None and any value outside the enum give a box without an icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // A value outside the enum falls back to a single OK button.
    return QMessageBox::Ok;
}

PromptAnswer ToAnswer(int button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        // Any other code, such as a box closed without one of its buttons, counts as a refusal: No
        // for a Yes/No box, Cancel otherwise.
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

} // namespace

void QtMessagePrompt::ShowMessage(const QString& text, const QString& caption, PromptIcon icon) {
    WriteLog(L"QtMessagePrompt::ShowMessage: %s", text);
    // m_owner is a QPointer, so a deleted owner leaves it null and the box gets no parent.
    QMessageBox box(ToIcon(icon), caption.isEmpty() ? DefaultCaption() : caption, text, QMessageBox::Ok,
                    m_owner);
    box.setWindowIcon(skin::ProgramIcon());
    box.exec();
}

PromptAnswer QtMessagePrompt::Ask(const QString& text, const QString& caption, PromptButtons buttons,
                                  PromptIcon icon) {
    WriteLog(L"QtMessagePrompt::Ask: %s", text);
    QMessageBox box(ToIcon(icon), caption.isEmpty() ? DefaultCaption() : caption, text, ToButtons(buttons),
                    m_owner);
    box.setWindowIcon(skin::ProgramIcon());
    // Escape then presses No, matching the fallback in ToAnswer.
    if (buttons == PromptButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    // exec blocks until the box is closed.
    const PromptAnswer answer = ToAnswer(box.exec(), buttons);
    WriteLog(L"QtMessagePrompt::Ask - answer %d", int(answer));
    return answer;
}
