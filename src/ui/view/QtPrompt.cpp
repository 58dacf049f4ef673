/*
 * Shows the prompt interface's messages and questions as skinned modal dialogs over the owner
 * window. Each method writes a log line, builds its dialog, keeps a DialogSession for that dialog
 * and owner alive while exec runs, and then maps the result back. Buttons travel through the
 * dialog as the integer ids above, so answers go out through ToId and ToChoices and come back
 * through the switch in AskWithExtra. Ask is AskWithExtra with no extra button. WaitUntil runs a
 * cancellable dialog that a timer polls until its condition holds.
 */
#include "ui/view/QtPrompt.h"

#include "shell/Log.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SuccessDlg.h"

#include "ui/skin/SkinMessageDlg.h"
#include "ui/view/DialogPlacement.h"

#include <algorithm>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Badge = CSkinMessageDlg::Badge;

// The dialog's button ids are the answers' usual numbers.
constexpr int kOk = 1, kCancel = 2, kYes = 6, kNo = 7, kExtra = 100;

// Any icon that no case lists, None included, falls through to Badge::None.
Badge ToBadge(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return Badge::Information;
    case MessageIcon::Warning: return Badge::Warning;
    case MessageIcon::Error: return Badge::Error;
    case MessageIcon::Question: return Badge::Question;
    case MessageIcon::None: break;
    }
    return Badge::None;
}

// An answer outside the listed cases falls back to the OK id.
int ToId(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok: return kOk;
    case PromptAnswer::Cancel: return kCancel;
    case PromptAnswer::Yes: return kYes;
    case PromptAnswer::No: return kNo;
    case PromptAnswer::Extra: return kExtra;
    }
    return kOk;
}

// Each choice pairs a button id with its label. A buttons value that no case covers gives the
// single OK choice.
QList<CSkinMessageDlg::Choice> ToChoices(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return {{kOk, QStringLiteral("OK")}};
    case PromptButtons::OkCancel: return {{kOk, QStringLiteral("OK")}, {kCancel, QStringLiteral("Cancel")}};
    case PromptButtons::YesNo: return {{kYes, QStringLiteral("Yes")}, {kNo, QStringLiteral("No")}};
    }
    return {{kOk, QStringLiteral("OK")}};
}

// An empty caption is replaced by the application's caption. Any other caption is used as given.
QString CaptionOrDefault(const QString& caption) {
    return caption.isEmpty() ? MessageCaption::Application() : caption;
}

} // namespace

void QtPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    WriteLog(L"QtPrompt::ShowMessage: %s", text);
    // OK is both the default button and the escape id, so every way of closing ends the same way,
    // and the result is not read.
    CSkinMessageDlg box(CaptionOrDefault(caption), text, ToBadge(icon), ToChoices(PromptButtons::Ok), kOk, kOk,
                        m_owner);
    DialogSession session(box, m_owner);
    box.exec();
}

PromptAnswer QtPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon,
                           PromptButtons buttons, PromptAnswer preferred) {
    return AskWithExtra(text, caption, icon, buttons, QString(), preferred);
}

PromptAnswer QtPrompt::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                    PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    WriteLog(L"QtPrompt::Ask: %s", text);
    // An empty extraLabel adds no fourth button, which is why Ask can never answer Extra.
    QList<CSkinMessageDlg::Choice> choices = ToChoices(buttons);
    if (!extraLabel.isEmpty())
        choices.push_back({kExtra, extraLabel});
    // The preferred answer becomes the default button only if its id is among the choices. For
    // example, preferring Yes in an OK/Cancel box makes the first choice, OK, the default.
    const bool preferredOffered =
        std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.id == ToId(preferred); });
    // Closing the box without a button answers No for Yes/No and Cancel otherwise.
    const int escape = buttons == PromptButtons::YesNo ? kNo : buttons == PromptButtons::Ok ? kOk : kCancel;
    CSkinMessageDlg box(CaptionOrDefault(caption), text, ToBadge(icon), choices,
                        preferredOffered ? ToId(preferred) : choices.first().id, escape, m_owner);
    DialogSession session(box, m_owner);
    const int result = box.exec();
    // This is the fallback for a result that matches no button id: No for Yes/No, and Cancel for
    // everything else, including the OK-only box.
    PromptAnswer answer = buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    switch (result) {
    case kOk: answer = PromptAnswer::Ok; break;
    case kYes: answer = PromptAnswer::Yes; break;
    case kNo: answer = PromptAnswer::No; break;
    case kCancel: answer = PromptAnswer::Cancel; break;
    case kExtra: answer = PromptAnswer::Extra; break;
    default: break;
    }
    // The answer is logged as the enum's integer value.
    WriteLog(L"QtPrompt::Ask - answer %d", int(answer));
    return answer;
}

// The dialog's result is ignored. Only the path is handed to it.
void QtPrompt::ShowSuccess(const QString& path) {
    WriteLog(L"QtPrompt::ShowSuccess: %s", path);
    CSuccessDlg dialog(path, m_owner);
    DialogSession session(dialog, m_owner);
    dialog.exec();
}

bool QtPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
    WriteLog(L"QtPrompt::WaitUntil: %s", text);
    // The condition is checked before any window is built, so a condition that already holds
    // returns true without showing anything.
    if (ready())
        return true;
    QDialog dialog(m_owner);
    dialog.setWindowTitle(MessageCaption::Application());
    dialog.setWindowIcon(skin::ProgramIcon());
    // The layout, label and buttons are parented to the stack dialog, so they are destroyed with
    // it when the method returns.
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QTimer poll;
    // This skips a timer tick that arrives while an earlier ready() call is still running, for
    // example when ready() re-enters an event loop. Without it, ready() could run nested inside
    // itself.
    bool checking = false;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (checking)
            return;
        checking = true;
        if (ready())
            dialog.accept();
        checking = false;
    });
    // The first timed check comes two seconds after the one made on entry.
    poll.start(2000);
    DialogSession session(dialog, m_owner);
    // Only ready() accepts the dialog. Cancel and closing the window both reject it, which returns
    // false.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    WriteLog(L"QtPrompt::WaitUntil - %s", accepted ? QStringLiteral("ready") : QStringLiteral("cancelled"));
    return accepted;
}
