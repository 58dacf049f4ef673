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

// Makes `n` paths from `stem`, filling its %1 with 1..n.
QStringList Names(int n, const QString& stem = QStringLiteral("/home/ann/Videos/clip %1.mp4")) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i + 1);
    return out;
}

// A folder holding `n` converted files (copies of one short clip).
QStringList ConvertedFiles(const QString& dir, int n) {
    // Every copy is the same one-second PAL clip, named "clip N_new.mpg" with N counted from 1.
    const QString clip = disctest::DvdClip(1);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString p = QDir(dir).filePath(QStringLiteral("clip %1_new.mpg").arg(i + 1));
        QFile::copy(clip, p);
        out << p;
    }
    return out;
}

// Each channel must exceed 235, so near-white pixels count as white too.
bool IsWhite(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }

TEST(DvdMenuPrepare, EightPalFilesGiveOneColumnOfFiftyPixelAreas) {
    const QString dir = testenv::ScratchDir();
    const QStringList files = ConvertedFiles(dir, 8);
    // PrepareMenu returns 1 when the menu files are written. A folder that does not exist gives 0
    // (see the last test).
    ASSERT_EQ(PrepareMenu({dir, true, Names(8), files}), 1);

    QFile f(QDir(dir).filePath(QStringLiteral("vizavivura.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The file must open with the [Infos] section: the selection count and the quoted path of the
    // menu video, then a blank line and section [0].
    EXPECT_TRUE(text.startsWith("[Infos]\r\nSelections=8\r\nmenu=\"" + QDir(dir).filePath("vizavivura.mpg").toUtf8() +
                                "\"\r\n\r\n[0]\r\n"));
    // Equal counts mean every "\n" is preceded by "\r", so no line ends with a bare LF.
    EXPECT_EQ(text.count("\r\n"), text.count("\n")); // every line ends CR LF
    QString error;
    const auto ini = ParseMenuIni(text, &error);
    ASSERT_TRUE(ini.has_value()) << error.toStdString();
    ASSERT_EQ(ini->buttons.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const MenuIniButton& b = ini->buttons[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.bottom + 1 - b.top, 50);                   // RightBottom holds bottom - 1
        // Rows are 51 pixels (a 50-pixel area plus a one-pixel gap) starting at 107. Button 0 is
        // centred at 107 + 25 = 132, and button 7 at 107 + 357 + 25 = 489, inside the 576-pixel
        // PAL frame.
        EXPECT_EQ((b.top + b.bottom + 1) / 2, 107 + 51 * i + 25); // centred in its 51-pixel row below the heading
        EXPECT_EQ(b.file, files[i]);
        // left + right + 2 = 720 places the area symmetrically about x = 360 once the shadow's
        // extra pixels are counted.
        EXPECT_EQ(b.left + b.right + 2, 720);                   // the column is centred (with the shadow)
    }
    // Width is written as right - left, and Height=49 matches bottom - top of a 50-pixel area.
    EXPECT_TRUE(text.contains("Width=" + QByteArray::number(ini->buttons[0].right - ini->buttons[0].left) + "\r\n"));
    EXPECT_TRUE(text.contains("Height=49\r\nfile=\"" + files[0].toUtf8() + "\"\r\nLineWidth=1\r\n\r\n"));

    // The menu video: three PAL frames.
    videolib::VideoFile in;
    ASSERT_TRUE(in.OpenFiles(QDir(dir).filePath(QStringLiteral("vizavivura.mpg"))));
    EXPECT_EQ(in.GetWidth(), 720);
    EXPECT_EQ(in.GetHeight(), 576);
    EXPECT_DOUBLE_EQ(in.GetFrameRate(), 25.0);
    // No file with the .part suffix may be left beside the finished menu video.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.mpg.part"))));
}

TEST(DvdMenuPrepare, TwelveNtscFilesGiveTwoColumnsAndAWhiteDivider) {
    // Draws the picture alone, with no files written. Twelve NTSC names fit one page in two
    // columns of 55-pixel rows.
    const MenuPicture m = DrawMenuPicture(false, Names(12, QStringLiteral("video %1")));
    ASSERT_EQ(m.pages.size(), 1u);
    const QImage& image = m.pages[0];
    const MenuPage& page = m.layout.pages[0];
    ASSERT_EQ(image.size(), QSize(720, 480));
    EXPECT_TRUE(page.grid.twoColumns);
    EXPECT_EQ(page.grid.rowHeight, 55);
    // The divider sits at the frame's centre, x = 360. It runs from just under the heading down to
    // y 430 and stops before y 440.
    for (int y : {99, 250, 430}) // from below the heading to the safe area's bottom
        EXPECT_TRUE(IsWhite(image.pixel(360, y))) << y;
    EXPECT_FALSE(IsWhite(image.pixel(360, 440)));
    EXPECT_FALSE(IsWhite(image.pixel(356, 200))); // three pixels wide, no more
    EXPECT_FALSE(IsWhite(image.pixel(364, 200)));
    // Button 6 is the seventh video. It opens the right-hand column at the same top as the first
    // row, so each column holds six.
    EXPECT_EQ(page.buttons[6].text.top(), 98);  // the second column starts at the top
    EXPECT_GT(page.buttons[6].text.left(), 360);

    // A one-column menu has no divider.
    const MenuPicture one = DrawMenuPicture(false, Names(3, QStringLiteral("v%1")));
    // With three names there is one column, and no white at the centre line.
    EXPECT_FALSE(IsWhite(one.pages[0].pixel(360, 470)));
}

// Twenty NTSC names still fit one page, so no page keys are written. The areas shrink to 33 pixels
// and the font to 16.
TEST(DvdMenuPrepare, TwentyNtscFilesShrinkTheFontAndTheAreas) {
    const QString dir = testenv::ScratchDir();
    ASSERT_EQ(PrepareMenu({dir, false, Names(20), ConvertedFiles(dir, 20)}), 1);
    QFile f(QDir(dir).filePath(QStringLiteral("vizavivura.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("Pages=") || text.contains("Page="));
    const auto ini = ParseMenuIni(text, nullptr);
    ASSERT_TRUE(ini.has_value());
    ASSERT_EQ(ini->buttons.size(), 20u);
    ASSERT_EQ(ini->pages.size(), 1u);
    for (const MenuIniButton& b : ini->buttons)
        EXPECT_EQ(b.bottom + 1 - b.top, 33);
    // Button 10, the eleventh video, starts the second column at the top, so each column holds
    // ten.
    EXPECT_EQ(ini->buttons[10].top, 98);
    EXPECT_EQ(DrawMenuPicture(false, Names(20, QStringLiteral("clip %1"))).layout.pages[0].grid.fontSize, 16);
}

// Forty NTSC names take two pages of twenty. Each page has its own menu video, and only the inner
// page edges get Previous or Next.
TEST(DvdMenuPrepare, ManyFilesGetPagesWithPreviousAndNext) {
    const QString dir = testenv::ScratchDir();
    const QStringList files = ConvertedFiles(dir, 40);
    ASSERT_EQ(PrepareMenu({dir, false, Names(40), files}), 1);
    QFile f(QDir(dir).filePath(QStringLiteral("vizavivura.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    const auto ini = ParseMenuIni(f.readAll(), &error);
    ASSERT_TRUE(ini.has_value()) << error.toStdString();
    ASSERT_EQ(ini->pages.size(), 2u);
    ASSERT_EQ(ini->buttons.size(), 40u);
    // Consecutive entries bound each page's button indices: 0..19 on page 0 and 20..39 on page 1.
    // The final 40 closes the last range.
    const int firstOfPage[] = {0, 20, 40};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const MenuIniPage& page = ini->pages[p];
        // The first page's video keeps the plain name. A later page adds its number, as in
        // "vizavivura 2.mpg".
        EXPECT_EQ(page.menuVideo, QDir(dir).filePath(p == 0 ? QStringLiteral("vizavivura.mpg")
                                                            : QStringLiteral("vizavivura %1.mpg").arg(p + 1)));
        videolib::VideoFile in;
        ASSERT_TRUE(in.OpenFiles(page.menuVideo));
        EXPECT_EQ(in.GetHeight(), 480);
        // Previous appears only after the first page and Next only before the last, so with two
        // pages each page has exactly one of them.
        EXPECT_EQ(page.previous.has_value(), p > 0);
        EXPECT_EQ(page.next.has_value(), p < 1);
        for (int i = firstOfPage[p]; i < firstOfPage[p + 1]; ++i) {
            EXPECT_EQ(ini->buttons[i].page, p) << i;
            EXPECT_EQ(ini->buttons[i].file, files[i]) << i;
        }
    }
    // The Previous and Next buttons sit in a row below the videos' rows.
    EXPECT_GT(ini->pages[0].next->top, ini->buttons[19].bottom);
    EXPECT_EQ(ini->pages[1].previous->top, ini->pages[0].next->top);
}

// Every page of menus of 3, 12, 18 and 40 videos with names of all lengths: nothing is
// drawn on the reel, and no label runs past its place (a label too long ends with an
// ellipsis). The pictures are saved for a look into TROVIK_MENU_PNG_DIR when it is set.
TEST(DvdMenuPrepare, LabelsStayWholeAndOffTheReel) {
    // When the variable is empty, no picture is saved.
    const QString saveTo = qEnvironmentVariable("TROVIK_MENU_PNG_DIR");
    const QStringList stems = {QStringLiteral("/v/Birthday party at grandma's house in the garden %1.mp4"),
                               QStringLiteral("/v/Clip %1.avi"),
                               QStringLiteral("/v/Holiday 2019 - the beach, the boat and the long walk home %1.mkv"),
                               QStringLiteral("/v/WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW %1.mov")};
    for (bool pal : {false, true}) {
        for (int count : {3, 12, 18, 40}) {
            SCOPED_TRACE(testing::Message() << (pal ? "PAL " : "NTSC ") << count);
            QStringList names;
            for (int i = 0; i < count; ++i)
                names << MenuLabel(stems[i % stems.size()].arg(i + 1));
            const MenuPicture m = DrawMenuPicture(pal, names);
            ASSERT_EQ(m.pages.size(), m.layout.pages.size());
            // The bare background at the same size. Any pixel of the page that differs from it was
            // drawn.
            const QImage background = MenuBackground(720, pal ? 576 : 480);
            const QRect reel = MenuReelBox(720, background.height());
            for (size_t p = 0; p < m.pages.size(); ++p) {
                const QImage& image = m.pages[p];
                if (!saveTo.isEmpty())
                    image.save(QStringLiteral("%1/menu-%2-%3-%4.png")
                                   .arg(saveTo, pal ? QStringLiteral("pal") : QStringLiteral("ntsc"))
                                   .arg(count)
                                   .arg(p + 1));
                // Compares every pixel of `r` with the background and returns true at the first
                // difference.
                auto drawnIn = [&](const QRect& r) {
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            if (image.pixel(x, y) != background.pixel(x, y))
                                return true;
                    return false;
                };
                EXPECT_FALSE(drawnIn(reel)) << "page " << p + 1;
                const MenuPage& page = m.layout.pages[p];
                std::vector<MenuButtonPlace> all = page.buttons;
                for (const auto& b : {page.previous, page.next})
                    if (b)
                        all.push_back(*b);
                for (const MenuButtonPlace& b : all) {
                    // Just right of the label and its shadow: the background, untouched.
                    const QRect after(b.text.right() + 3, b.text.top() + 2, 3, b.text.height() - 4);
                    EXPECT_FALSE(drawnIn(after)) << "page " << p + 1 << " at " << b.text.left() << "," << b.text.top();
                }
            }
        }
    }
}

// Twelve PAL names give two columns. The one long name must be left-aligned, shortened, and kept
// within the left column.
TEST(DvdMenuPrepare, LongLabelIsLeftAlignedAndShortenedToItsColumn) {
    QStringList names = Names(12, QStringLiteral("v%1"));
    names[2] = QStringLiteral("A very long file name that cannot possibly fit into one column of the menu.mpg");
    const MenuPicture m = DrawMenuPicture(true, names);
    const MenuButtonPlace& b = m.layout.pages[0].buttons[2];
    ASSERT_TRUE(b.leftAligned);
    auto whiteIn = [&](int x0, int x1) {
        for (int y = b.text.top(); y <= b.text.bottom(); ++y)
            for (int x = x0; x <= x1; ++x)
                if (IsWhite(m.pages[0].pixel(x, y)))
                    return true;
        return false;
    };
    // White within the first five pixels shows the text starts at the box's left edge.
    EXPECT_TRUE(whiteIn(b.text.left(), b.text.left() + 4)); // starts at the left edge
    EXPECT_FALSE(whiteIn(0, b.text.left() - 1));
    // x 357 is taken as the left column's last pixel. Nothing white may lie between the box's
    // right edge and it.
    EXPECT_FALSE(whiteIn(b.text.right() + 1, 357));       // nothing beyond the column
}

TEST(DvdMenuPrepare, RefusesMissingFilesAndAnUnwritableFolder) {
    const QString dir = testenv::ScratchDir();
    QStringList files = ConvertedFiles(dir, 2);
    // Only the path in the list is changed, so it names a file that does not exist.
    files[1] += QStringLiteral(".gone");
    // A missing input throws dvd_menu_error and leaves neither the ini nor the menu video behind.
    EXPECT_THROW(PrepareMenu({dir, true, Names(2), files}), dvd_menu_error);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.ini"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("vizavivura.mpg"))));

    // A folder that does not exist gives 0 rather than an exception.
    EXPECT_EQ(PrepareMenu({dir + QStringLiteral("/missing"), true, Names(2), ConvertedFiles(dir, 2)}), 0);
}

} // namespace
