// Menu arithmetic: rows, columns, font and the buttons' active areas.
#include "disc/MenuLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuLayout, GridFollowsTheRowHeightRules) {
    struct Case {
        int height, count;
        bool two;
        int rows, h, font;
    } cases[] = {
        {576, 2, false, 2, 263, 20},  // PAL, two files
        {576, 8, false, 8, 65, 20},   // PAL: 526 / 8 = 65
        {480, 10, false, 10, 43, 20}, // NTSC: 430 / 10 = 43, still one column
        {480, 12, true, 6, 71, 20},   // NTSC: 430 / 12 = 35 < 40, two columns of 6
        {480, 30, true, 15, 28, 14},  // NTSC: two columns of 15, font 28 * 0.5
        {576, 27, true, 14, 37, 18},  // PAL: odd count, the left column takes the extra one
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

TEST(MenuLayout, OneColumnCentresFiftyPixelAreasInTheirRows) {
    const MenuLayout l = PlaceMenuButtons(ChooseMenuGrid(720, 576, 8), std::vector<int>(8, 100));
    ASSERT_EQ(l.buttons.size(), 8u);
    EXPECT_EQ(l.columnWidth, 120);
    for (int i = 0; i < 8; ++i) {
        const MenuButtonPlace& b = l.buttons[i];
        EXPECT_EQ(b.text, QRect(300, 50 + 65 * i, 120, 65)) << i;
        EXPECT_EQ(b.bottom - b.top, 50) << i;
        EXPECT_EQ(b.top, (2 * b.text.top() + 65) / 2 - 25) << i;
        EXPECT_FALSE(b.leftAligned);
    }
}

TEST(MenuLayout, TwoColumnsSplitAtTheMiddleWithRowHighAreas) {
    const MenuLayout l = PlaceMenuButtons(ChooseMenuGrid(720, 480, 30), std::vector<int>(30, 90));
    EXPECT_EQ(l.columnWidth, 110);
    for (int i = 0; i < 30; ++i) {
        const MenuButtonPlace& b = l.buttons[i];
        EXPECT_EQ(b.text.left(), i < 15 ? 125 : 485) << i;
        EXPECT_EQ(b.text.top(), 50 + (i % 15) * 28) << i;
        EXPECT_EQ(b.top, b.text.top()) << i;
        EXPECT_EQ(b.bottom - b.top, 28) << i;
    }
}

TEST(MenuLayout, ColumnWidthIsCappedAndWideLabelsGoLeft) {
    // One column: at most W - 20; two columns: at most W / 2 - 20.
    const MenuLayout one = PlaceMenuButtons(ChooseMenuGrid(720, 576, 2), {900, 50});
    EXPECT_EQ(one.columnWidth, 700);
    EXPECT_EQ(one.buttons[0].text.left(), 10);
    EXPECT_TRUE(one.buttons[0].leftAligned);
    EXPECT_FALSE(one.buttons[1].leftAligned);

    std::vector<int> widths(12, 60);
    widths[3] = 335; // 355 > 340: capped, and this label no longer fits
    const MenuLayout two = PlaceMenuButtons(ChooseMenuGrid(720, 480, 12), widths);
    EXPECT_EQ(two.columnWidth, 340);
    EXPECT_EQ(two.buttons[3].text.left(), 10);
    EXPECT_EQ(two.buttons[9].text.left(), 370);
    EXPECT_FALSE(two.buttons[3].leftAligned); // 335 <= 340 still centred
    widths[3] = 400;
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
