// The window's messages and questions are drawn in the skin's look, with the texts and
// buttons they are given, and answer as the prompt interface promises.
#include "ui/skin/PngButton.h"
#include "ui/skin/SkinMessageDlg.h"
#include "ui/view/QtPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs `act` on the modal dialog as soon as it shows.
void WhenShown(const std::function<void(CSkinMessageDlg&)>& act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<CSkinMessageDlg*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*box);
        }
    });
    timer->start(10);
}

} // namespace

TEST(PromptDialogs, QuestionsAndMessagesUseTheSkinnedDialog) {
    QtPrompt prompt;
    const struct {
        const char* name;
        PromptButtons buttons;
        PromptAnswer preferred;
        int key; // Qt::Key_Return presses the default button, Qt::Key_Escape closes
        QStringList labels;
        PromptAnswer answer;
    } cases[] = {
        {"Yes/No, Enter on the preferred No", PromptButtons::YesNo, PromptAnswer::No, Qt::Key_Return,
         {"Yes", "No"}, PromptAnswer::No},
        {"Yes/No, Enter on the preferred Yes", PromptButtons::YesNo, PromptAnswer::Yes, Qt::Key_Return,
         {"Yes", "No"}, PromptAnswer::Yes},
        {"Yes/No closed", PromptButtons::YesNo, PromptAnswer::Yes, Qt::Key_Escape, {"Yes", "No"},
         PromptAnswer::No},
        {"OK/Cancel closed", PromptButtons::OkCancel, PromptAnswer::Ok, Qt::Key_Escape, {"OK", "Cancel"},
         PromptAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shownLabels;
        QString shownCaption, shownText;
        WhenShown([&](CSkinMessageDlg& box) {
            shownCaption = box.Caption();
            shownText = box.Text();
            for (const QString& label : c.labels)
                if (CPngButton* b = box.Button(label == "Yes" ? 6 : label == "No" ? 7 : label == "OK" ? 1 : 2))
                    if (b->accessibleName() == label)
                        shownLabels << label;
            EXPECT_EQ(box.GetBadge(), CSkinMessageDlg::Badge::Question);
            EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
            QTest::keyClick(&box, Qt::Key(c.key));
        });
        const PromptAnswer answer =
            prompt.Ask("Do you want to stop?", "Confirm", MessageIcon::Question, c.buttons, c.preferred);
        EXPECT_EQ(int(c.answer), int(answer));
        EXPECT_EQ(shownCaption, "Confirm");
        EXPECT_EQ(shownText, "Do you want to stop?");
        EXPECT_EQ(shownLabels, c.labels);
    }

    bool shown = false;
    WhenShown([&](CSkinMessageDlg& box) {
        shown = true;
        EXPECT_EQ(box.Caption(), "Trovik DVD Creator Pro"); // an empty caption: the program's
        EXPECT_EQ(box.GetBadge(), CSkinMessageDlg::Badge::Error);
        box.Button(1)->click();
    });
    prompt.ShowMessage("Could not open file\n\n/v/a.avi", QString(), MessageIcon::Error);
    EXPECT_TRUE(shown);
}

// A message opens over the middle of the window it belongs to, wherever that window is, and
// when it closes the keyboard is back on the button that was pressed before it.
TEST(PromptDialogs, MessagesOpenCentredOnTheWindowAndGiveTheFocusBack) {
    QWidget owner;
    owner.setGeometry(300, 200, 700, 500);
    auto* opener = new QPushButton(QStringLiteral("Open"), &owner);
    auto* other = new QPushButton(QStringLiteral("Other"), &owner);
    other->move(0, 40);
    owner.show();
    QApplication::setActiveWindow(&owner);
    opener->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }));

    QtPrompt prompt(&owner);
    QPoint offset(1000, 1000);
    WhenShown([&](CSkinMessageDlg& box) {
        offset = box.frameGeometry().center() - owner.frameGeometry().center();
        other->setFocus(); // as the window manager may do while the dialog is up
        box.accept();
    });
    prompt.ShowMessage(QStringLiteral("Centred?"), QString(), MessageIcon::Information);
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }));
}
