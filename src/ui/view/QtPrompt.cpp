#include "ui/view/QtPrompt.h"

#include "shell/Log.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SuccessDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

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
    WriteLog(L"QtPrompt::Ask: %s", text);
    QMessageBox box(ToBoxIcon(icon), CaptionOrDefault(caption), text, ToBoxButtons(buttons), m_owner);
    box.setWindowIcon(skin::ProgramIcon());
    const QMessageBox::StandardButton preferredButton = ToBoxButton(preferred);
    if (ToBoxButtons(buttons).testFlag(preferredButton))
        box.setDefaultButton(preferredButton);
    box.setEscapeButton(buttons == PromptButtons::YesNo ? QMessageBox::No
                        : buttons == PromptButtons::Ok  ? QMessageBox::Ok
                                                        : QMessageBox::Cancel);
    PromptAnswer answer = buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    switch (box.exec()) {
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

bool QtPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
    WriteLog(L"QtPrompt::WaitUntil: %s", text);
    if (ready())
        return true;
    QDialog dialog(m_owner);
    dialog.setWindowTitle(MessageCaption::Application());
    dialog.setWindowIcon(skin::ProgramIcon());
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QTimer poll;
    bool checking = false;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (checking)
            return;
        checking = true;
        if (ready())
            dialog.accept();
        checking = false;
    });
    poll.start(2000);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    WriteLog(L"QtPrompt::WaitUntil - %s", accepted ? QStringLiteral("ready") : QStringLiteral("cancelled"));
    return accepted;
}
