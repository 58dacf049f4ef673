// The drawn menu: the description file it writes and the picture it draws.
#include "disc/DvdMenuPrepare.h"
#include "disc/MenuIni.h"
#include "disc/paint/MenuPicture.h"
#include "DvdMenuTestSupport.h"

#include "workflow/videolib/VideoFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList Names(int n, const QString& stem = QStringLiteral("/home/ann/Videos/clip %1.mp4")) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i + 1);
    return out;
}

// A folder holding `n` converted files (copies of one short clip).
QStringList ConvertedFiles(const QString& dir, int n) {
    const QString clip = disctest::DvdClip(1);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString p = QDir(dir).filePath(QStringLiteral("clip %1_new.mpg").arg(i + 1));
        QFile::copy(clip, p);
        out << p;
    }
    return out;
}

bool IsWhite(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }

TEST(DvdMenuPrepare, EightPalFilesGiveOneColumnOfFiftyPixelAreas) {
    const QString dir = testenv::ScratchDir();
    const QStringList files = ConvertedFiles(dir, 8);
    ASSERT_EQ(PrepareMenu({dir, true, Names(8), files}), 1);

    QFile f(QDir(dir).filePath(QStringLiteral("vizavivura.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Infos]\r\nSelections=8\r\nmenu=\"" + QDir(dir).filePath("vizavivura.mpg").toUtf8() +
                                "\"\r\n\r\n[0]\r\n"));
    EXPECT_EQ(text.count("\r\n"), text.count("\n")); // every line ends CR LF
    QString error;
    const auto ini = ParseMenuIni(text, &error);
    ASSERT_TRUE(ini.has_value()) << error.toStdString();
    ASSERT_EQ(ini->buttons.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const MenuIniButton& b = ini->buttons[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.bottom + 1 - b.top, 50);                   // RightBottom holds bottom - 1
        EXPECT_EQ((b.top + b.bottom + 1) / 2, 50 + 65 * i + 32); // centred in its 65-pixel row
        EXPECT_EQ(b.file, files[i]);
        EXPECT_EQ(b.left + b.right, 720);                       // the column is centred
    }
    EXPECT_TRUE(text.contains("Width=" + QByteArray::number(ini->buttons[0].right - ini->buttons[0].left) + "\r\n"));
    EXPECT_TRUE(text.contains("Height=49\r\nfile=\"" + files[0].toUtf8() + "\"\r\nLineWidth=1\r\n\r\n"));

    // The menu video: three PAL frames.
    videolib::VideoFile in;
    ASSERT_TRUE(in.OpenFiles(QDir(dir).filePath(QStringLiteral("vizavivura.mpg"))));
    EXPECT_EQ(in.GetWidth(), 720);
    EXPECT_EQ(in.GetHeight(), 576);
    EXPECT_DOUBLE_EQ(in.GetFrameRate(), 25.0);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.mpg.part"))));
}

TEST(DvdMenuPrepare, TwelveNtscFilesGiveTwoColumnsAndAWhiteDivider) {
    const MenuPicture m = DrawMenuPicture(false, Names(12, QStringLiteral("video %1")));
    ASSERT_EQ(m.image.size(), QSize(720, 480));
    EXPECT_TRUE(m.layout.grid.twoColumns);
    EXPECT_EQ(m.layout.grid.rowHeight, 71);
    for (int y : {52, 200, 478})
        EXPECT_TRUE(IsWhite(m.image.pixel(360, y))) << y;
    EXPECT_FALSE(IsWhite(m.image.pixel(356, 200))); // three pixels wide, no more
    EXPECT_FALSE(IsWhite(m.image.pixel(364, 200)));
    EXPECT_EQ(m.layout.buttons[6].text.top(), 50);  // the second column starts at the top
    EXPECT_GT(m.layout.buttons[6].text.left(), 360);

    // A one-column menu has no divider.
    const MenuPicture one = DrawMenuPicture(false, Names(3, QStringLiteral("v%1")));
    EXPECT_FALSE(IsWhite(one.image.pixel(360, 470)));
}

TEST(DvdMenuPrepare, ThirtyNtscFilesShrinkTheFontAndTheAreas) {
    const QString dir = testenv::ScratchDir();
    ASSERT_EQ(PrepareMenu({dir, false, Names(30), ConvertedFiles(dir, 30)}), 1);
    QFile f(QDir(dir).filePath(QStringLiteral("vizavivura.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto ini = ParseMenuIni(f.readAll(), nullptr);
    ASSERT_TRUE(ini.has_value());
    ASSERT_EQ(ini->buttons.size(), 30u);
    for (const MenuIniButton& b : ini->buttons)
        EXPECT_EQ(b.bottom + 1 - b.top, 28);
    EXPECT_EQ(ini->buttons[15].top, 50);
    EXPECT_EQ(DrawMenuPicture(false, Names(30)).layout.grid.fontSize, 14);
}

TEST(DvdMenuPrepare, LongLabelIsLeftAlignedAndClippedToItsColumn) {
    QStringList names = Names(12, QStringLiteral("v%1"));
    names[2] = QStringLiteral("A very long file name that cannot possibly fit into one column of the menu.mpg");
    const MenuPicture m = DrawMenuPicture(true, names);
    const MenuButtonPlace& b = m.layout.buttons[2];
    ASSERT_TRUE(b.leftAligned);
    auto whiteIn = [&](int x0, int x1) {
        for (int y = b.text.top(); y <= b.text.bottom(); ++y)
            for (int x = x0; x <= x1; ++x)
                if (IsWhite(m.image.pixel(x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(whiteIn(b.text.left(), b.text.left() + 4)); // starts at the left edge
    EXPECT_FALSE(whiteIn(0, b.text.left() - 1));
    EXPECT_FALSE(whiteIn(b.text.right() + 1, 357));       // nothing beyond the column
}

TEST(DvdMenuPrepare, RefusesMissingFilesAndAnUnwritableFolder) {
    const QString dir = testenv::ScratchDir();
    QStringList files = ConvertedFiles(dir, 2);
    files[1] += QStringLiteral(".gone");
    EXPECT_THROW(PrepareMenu({dir, true, Names(2), files}), dvd_menu_error);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.ini"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.mpg"))));

    EXPECT_EQ(PrepareMenu({dir + QStringLiteral("/missing"), true, Names(2), ConvertedFiles(dir, 2)}), 0);
}

} // namespace
