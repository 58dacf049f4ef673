// The DVD menu dialog: the preview follows the choices; OK hands them back.
#include "ui/view/MenuPreviewDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

TEST(MenuPreviewDialog, PreviewFollowsTheChoices) {
    const QStringList entries = {QStringLiteral("/v/Holiday day 1.mp4"), QStringLiteral("/v/Holiday day 2.mp4"),
                                 QStringLiteral("/v/Birthday.mkv")};
    DvdMenuChoices start;
    start.look.playAll = true;
    CMenuPreviewDialog dialog(entries, start, false);
    ASSERT_EQ(dialog.Pages().size(), 1u);
    EXPECT_EQ(dialog.Pages()[0].size(), QSize(720, 480));
    EXPECT_TRUE(dialog.Problem().isEmpty());
    const QImage before = dialog.Pages()[0];
    EXPECT_EQ(dialog.LabelList()->item(2)->text(), QStringLiteral("Birthday"));

    dialog.HeadingEdit()->setText(QStringLiteral("Our year"));
    dialog.LabelList()->item(2)->setText(QStringLiteral("Ann is five"));
    dialog.ThemeBox()->setCurrentIndex(2);
    dialog.Redraw();
    EXPECT_NE(dialog.Pages()[0], before);
    const DvdMenuChoices c = dialog.Choices();
    EXPECT_EQ(c.look.heading, QStringLiteral("Our year"));
    EXPECT_EQ(c.look.theme, MenuThemeNames()[2]);
    EXPECT_TRUE(c.look.playAll);
    ASSERT_EQ(c.labels.size(), 3);
    EXPECT_TRUE(c.labels[0].isEmpty()); // the file's own name stays the default
    EXPECT_EQ(c.labels[2], QStringLiteral("Ann is five"));

    // A background that is not there is named under the preview, which keeps being drawn.
    dialog.BackgroundEdit()->setText(QStringLiteral("/nonexistent/picture.jpg"));
    dialog.Redraw();
    EXPECT_TRUE(dialog.Problem().contains(QStringLiteral("does not exist"))) << dialog.Problem().toStdString();
    EXPECT_EQ(dialog.Pages().size(), 1u);
}

} // namespace
