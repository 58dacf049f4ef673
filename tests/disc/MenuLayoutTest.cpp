// Menu arithmetic: rows, columns, font and the buttons' active areas.
#include "disc/MenuLayout.h"

#include <gtest/gtest.h>

namespace {

// The rows run from the heading (50) to a twentieth of the frame above its bottom: 406
// pixels on NTSC, 498 on PAL.
TEST(MenuLayout, GridFollowsTheRowHeightRules) {
    struct Case {
        int height, count;
        bool two;
        int rows, h, font;
    } cases[] = {
        {576, 2, false, 2, 249, 20},  // PAL, two files
        {576, 8, false, 8, 62, 20},   // PAL: 498 / 8
        {480, 10, false, 10, 40, 20}, // NTSC: 406 / 10 = 40, still one column
        {480, 12, true, 6, 67, 20},   // NTSC: 406 / 12 = 33 < 40, two columns of 6
        {480, 28, true, 14, 29, 14},  // NTSC: two columns of 14, font 29 * 0.5
        {576, 27, true, 14, 35, 17},  // PAL: odd count, the left column takes the extra one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " lines, " << c.count << " files");
        const MenuGrid g = ChooseMenuGrid(720, c.height, c.count);
        EXPECT_EQ(g.twoColumns, c.two);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.rowHeight, c.h);
        EXPECT_EQ(g.fontSize, c.font);
    }
}

// One page while it holds at most 36 buttons with labels of 14 pixels or more; else pages of
// full-size rows above a Previous / Next row, the videos spread evenly.
TEST(MenuLayout, PagesOnlyWhenOneMenuCannotHoldTheVideos) {
    struct Case {
        int height, count;
        std::vector<int> sizes;
    } cases[] = {
        {480, 28, {28}},
        {480, 29, {15, 14}}, // 15 rows of 27: a 13-pixel font
        {480, 40, {14, 13, 13}},
        {480, 99, {17, 17, 17, 16, 16, 16}},
        {576, 34, {34}},
        {576, 36, {18, 18}}, // 36 buttons would fit, 13-pixel labels would not
        {576, 37, {19, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " lines, " << c.count << " files");
        const std::vector<MenuGrid> pages = PlanMenuPages(720, c.height, c.count);
        std::vector<int> sizes;
        int next = 0;
        for (const MenuGrid& g : pages) {
            sizes.push_back(g.count);
            EXPECT_EQ(g.first, next);
            EXPECT_EQ(g.pageCount, int(pages.size()));
            EXPECT_EQ(g.fontSize, pages.size() > 1 ? kMenuButtonFontSize : g.fontSize);
            next += g.count;
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}

// Whatever the count and the names: every label and its shadow stay inside the part of the
// frame a TV shows, off the reel and off each other, on pages of at most 36 buttons.
TEST(MenuLayout, ButtonsStayOnScreenAndOffTheReel) {
    for (int height : {480, 576}) {
        const QRect reel = MenuReelBox(720, height);
        const QRect screen(36, 50, 648, height - 50 - height / 20);
        for (int count = 2; count <= 99; ++count) {
            SCOPED_TRACE(testing::Message() << height << " lines, " << count << " files");
            int placed = 0;
            for (const MenuGrid& g : PlanMenuPages(720, height, count)) {
                std::vector<int> widths(g.count, count % 2 ? 900 : 60);
                const MenuPage page = PlaceMenuButtons(g, widths, 80, 50);
                ASSERT_EQ(int(page.buttons.size()), g.count);
                std::vector<MenuButtonPlace> all = page.buttons;
                if (page.previous)
                    all.push_back(*page.previous);
                if (page.next)
                    all.push_back(*page.next);
                EXPECT_EQ(bool(page.previous), g.page > 0);
                EXPECT_EQ(bool(page.next), g.page + 1 < g.pageCount);
                ASSERT_LE(int(all.size()), kMenuMaxButtons);
                EXPECT_GE(g.fontSize, kMenuMinFontSize);
                for (size_t i = 0; i < all.size(); ++i) {
                    const QRect withShadow = all[i].text.adjusted(0, 0, 2, 2);
                    EXPECT_TRUE(screen.contains(all[i].text.adjusted(0, 0, 2, 0))) << i;
                    EXPECT_FALSE(withShadow.intersects(reel)) << i;
                    EXPECT_LE(all[i].top, all[i].bottom - 20);
                    EXPECT_TRUE(all[i].text.contains(QRect(all[i].text.left(), all[i].top, 1,
                                                           all[i].bottom - all[i].top)))
                        << i;
                    for (size_t j = 0; j < i; ++j)
                        EXPECT_FALSE(all[i].text.intersects(all[j].text)) << i << " and " << j;
                }
                placed += g.count;
            }
            EXPECT_EQ(placed, count);
        }
    }
}

TEST(MenuLayout, OneColumnCentresFiftyPixelAreasInTheirRows) {
    const MenuPage l = PlaceMenuButtons(ChooseMenuGrid(720, 576, 8), std::vector<int>(8, 100));
    ASSERT_EQ(l.buttons.size(), 8u);
    EXPECT_EQ(l.columnWidth, 120);
    for (int i = 0; i < 8; ++i) {
        const MenuButtonPlace& b = l.buttons[i];
        EXPECT_EQ(b.text, QRect(300, 50 + 62 * i, 120, 62)) << i;
        EXPECT_EQ(b.bottom - b.top, 50) << i;
        EXPECT_EQ(b.top, (2 * b.text.top() + 62) / 2 - 25) << i;
        EXPECT_FALSE(b.leftAligned);
    }
    EXPECT_FALSE(l.previous || l.next);
}

TEST(MenuLayout, TwoColumnsSplitAtTheMiddleAndGiveWayToTheReel) {
    const MenuPage l = PlaceMenuButtons(ChooseMenuGrid(720, 480, 28), std::vector<int>(28, 90));
    EXPECT_EQ(l.columnWidth, 110);
    const QRect reel = MenuReelBox(720, 480);
    for (int i = 0; i < 28; ++i) {
        SCOPED_TRACE(i);
        const MenuButtonPlace& b = l.buttons[i];
        EXPECT_EQ(b.text.top(), 50 + (i % 14) * 29);
        EXPECT_EQ(b.top, b.text.top());
        EXPECT_EQ(b.bottom - b.top, 29);
        EXPECT_FALSE(b.leftAligned);
        if (i < 14)
            EXPECT_EQ(b.text.left(), 125);
        else if (b.text.bottom() + 2 < reel.top() - 6)
            EXPECT_EQ(b.text.left(), 485);
        else // beside the reel: from the divider to the reel
            EXPECT_EQ(b.text, QRect(370, b.text.top(), reel.left() - 6 - 2 - 370, 29));
    }
}

TEST(MenuLayout, ColumnWidthIsCappedAndWideLabelsGoLeft) {
    // One column: at most W - 76; two columns: at most W / 2 - 76 (margins and shadow).
    const MenuPage one = PlaceMenuButtons(ChooseMenuGrid(720, 576, 2), {900, 50});
    EXPECT_EQ(one.columnWidth, 644);
    EXPECT_EQ(one.buttons[0].text.left(), 38);
    EXPECT_TRUE(one.buttons[0].leftAligned);
    EXPECT_FALSE(one.buttons[1].leftAligned);

    std::vector<int> widths(12, 60);
    widths[3] = 260; // 280 <= 284: centred
    const MenuPage two = PlaceMenuButtons(ChooseMenuGrid(720, 480, 12), widths);
    EXPECT_EQ(two.columnWidth, 280);
    EXPECT_EQ(two.buttons[3].text.left(), 40);
    EXPECT_EQ(two.buttons[7].text.left(), 400);
    EXPECT_FALSE(two.buttons[3].leftAligned);
    widths[3] = 283; // with its shadow wider than the capped column
    EXPECT_TRUE(PlaceMenuButtons(ChooseMenuGrid(720, 480, 12), widths).buttons[3].leftAligned);
}

TEST(MenuLayout, LabelIsTheFileNameWithoutFolderAndExtension) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/home/ann/Videos/holiday.2019.mp4"), QStringLiteral("holiday.2019")},
        {QStringLiteral("C:\\clips\\birthday.avi"), QStringLiteral("birthday")},
        {QStringLiteral("no-extension"), QStringLiteral("no-extension")},
        {QStringLiteral("/videos.d/film"), QStringLiteral("film")},
        {QStringLiteral("Ünïcode clip.mkv"), QStringLiteral("Ünïcode clip")},
    };
    for (const auto& [entry, label] : cases)
        EXPECT_EQ(MenuLabel(entry), label);
}

} // namespace
