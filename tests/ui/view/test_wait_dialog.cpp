// The wait dialog of the Qt prompt: it checks on opening and then every few seconds, and
// Cancel ends it without waiting for the check.
#include "ui/view/QtPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

TEST(WaitDialog, ChecksAtOnceThenRepeatedlyAndCancelEndsIt) {
    QtPrompt prompt;
    int checks = 0;
    EXPECT_TRUE(prompt.WaitUntil(QStringLiteral("Waiting for disc..."), [&] { return ++checks == 1; }));
    EXPECT_EQ(checks, 1) << "ready on opening: no dialog at all";

    checks = 0;
    EXPECT_TRUE(prompt.WaitUntil(QStringLiteral("Waiting for disc..."), [&] { return ++checks == 2; }));
    EXPECT_EQ(checks, 2);

    checks = 0;
    QTimer::singleShot(300, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(prompt.WaitUntil(QStringLiteral("Waiting for disc..."), [&] {
        ++checks;
        return false;
    }));
    EXPECT_EQ(checks, 1) << "cancelled before the next check";
    EXPECT_LT(timer.elapsed(), 1900);
}
