#include "ui/view/QtPrompt.h"

#include "shell/Log.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SuccessDlg.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>

namespace {

QMessageBox::Icon ToBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToBoxButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Extra:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons ToBoxButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QString CaptionOrDefault(const QString& caption) {
    return caption.isEmpty() ? MessageCaption::Application() : caption;
}

} // namespace

void QtPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    WriteLog(L"QtPrompt::ShowMessage: %s", text);
    QMessageBox box(ToBoxIcon(icon), CaptionOrDefault(caption), text, QMessageBox::Ok, m_owner);
    box.setWindowIcon(skin::ProgramIcon());
    box.exec();
}

PromptAnswer QtPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon,
                           PromptButtons buttons, PromptAnswer preferred) {
    return AskWithExtra(text, caption, icon, buttons, QString(), preferred);
}

PromptAnswer QtPrompt::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                    PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    WriteLog(L"QtPrompt::Ask: %s", text);
    QMessageBox box(ToBoxIcon(icon), CaptionOrDefault(caption), text, ToBoxButtons(buttons), m_owner);
    box.setWindowIcon(skin::ProgramIcon());
    QAbstractButton* extra = extraLabel.isEmpty() ? nullptr : box.addButton(extraLabel, QMessageBox::ActionRole);
    const QMessageBox::StandardButton preferredButton = ToBoxButton(preferred);
    if (ToBoxButtons(buttons).testFlag(preferredButton))
        box.setDefaultButton(preferredButton);
    box.setEscapeButton(buttons == PromptButtons::YesNo ? QMessageBox::No
                        : buttons == PromptButtons::Ok  ? QMessageBox::Ok
                                                        : QMessageBox::Cancel);
    PromptAnswer answer = buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    const int clicked = box.exec();
    if (extra && box.clickedButton() == extra) {
        WriteLog(L"QtPrompt::Ask - answer %s", extraLabel);
        return PromptAnswer::Extra;
    }
    switch (clicked) {
    case QMessageBox::Ok:
        answer = PromptAnswer::Ok;
        break;
    case QMessageBox::Yes:
        answer = PromptAnswer::Yes;
        break;
    case QMessageBox::No:
        answer = PromptAnswer::No;
        break;
    case QMessageBox::Cancel:
        answer = PromptAnswer::Cancel;
        break;
    default:
        break;
    }
    WriteLog(L"QtPrompt::Ask - answer %d", int(answer));
    return answer;
}

void QtPrompt::ShowSuccess(const QString& path) {
    WriteLog(L"QtPrompt::ShowSuccess: %s", path);
    CSuccessDlg dialog(path, m_owner);
    dialog.exec();
}
