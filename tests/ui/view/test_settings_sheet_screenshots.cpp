// Pictures of the settings sheet, one per page, saved in $TROVIK_SCREENSHOT_DIR when set.
#include "formats/OutputFormats.h"
#include "ui/skin/Screenshot.h"
#include "platform/BurnerDevices.h"
#include "ui/view/OutputFormatPage.h"
#include "ui/view/SettingsSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>

TEST(SettingsSheetScreenshots, EveryPage) {
    if (ScreenshotFolder().isEmpty())
        GTEST_SKIP() << "TROVIK_SCREENSHOT_DIR is not set";
    OutputFormats formats;
    CSettingsSheet sheet;
    sheet.AddFfmpegPages(formats,
                         {QStringLiteral("HL-DT-ST DVDRAM GH24NSD1 (/dev/sr0)"), DiscImageEntryText()});
    sheet.show();
    for (int i = 0; i < sheet.PageCount(); ++i) {
        sheet.SetActivePage(i);
        // Twice: the lists' first polish asks for one more layout pass.
        QApplication::processEvents();
        QApplication::processEvents();
        const QString name = QStringLiteral("settings-%1").arg(sheet.Tabs()->tabText(i).toLower());
        EXPECT_TRUE(SaveScreenshot(&sheet, name)) << name.toStdString();
    }
}
