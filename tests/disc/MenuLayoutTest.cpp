// Menu arithmetic: pages, rows, columns, fonts and the buttons' places, with a made-up
// measure (every character as wide as 0.55 of the font size).
#include "disc/MenuLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Rounds to the nearest pixel by adding 0.5 before truncating. For example, "Clip 1" (6
// characters) at size 20 gives 6 * 20 * 0.55 = 66.
int FakeWidth(const QString& text, int size) {
    return int(text.size() * size * 0.55 + 0.5);
}

// Sets the height to 576 for PAL and 480 for NTSC. The width is not set here, and the checks below
// assume a 720-pixel frame. The same FakeWidth is handed to the layout so the planner and Shown
// agree on every width.
MenuLayoutRequest Request(bool pal, const QStringList& labels, bool playAll = false, bool reel = true,
                          bool wide = false) {
    MenuLayoutRequest r;
    r.height = pal ? 576 : 480;
    r.labels = labels;
    r.playAll = playAll;
    r.reel = reel;
    r.wide = wide;
    r.heading = QStringLiteral("Please Select a Video:");
    r.measure = &FakeWidth;
    return r;
}

// Replaces %1 with 1..n, so numbering starts at 1. When n is 0 the list is empty.
QStringList Labels(int n, const QString& stem) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i + 1);
    return out;
}

// What the painter shows for a label in a place: the whole label, or as many first
// characters as fit with an ellipsis.
QString Shown(const QString& label, const MenuButtonPlace& b, int size) {
    // A label is shown whole only if its width plus the shadow offset fits the text box.
    if (FakeWidth(label, size) + kMenuShadowOffset <= b.text.width())
        return label;
    QString s = label;
    // Drops one character at a time until the prefix plus an ellipsis fits. If no prefix fits, the
    // loop stops at an empty string and only the ellipsis is returned.
    while (!s.isEmpty() && FakeWidth(s + QChar(0x2026), size) + kMenuShadowOffset > b.text.width())
        s.chop(1);
    return s + QChar(0x2026);
}

// Lists the grid buttons first, then whichever of previous, next and play all are present, so the
// overlap checks also cover the navigation buttons.
std::vector<MenuButtonPlace> AllButtons(const MenuPage& page) {
    std::vector<MenuButtonPlace> all = page.buttons;
    for (const auto& b : {page.previous, page.next, page.playAll})
        if (b)
            all.push_back(*b);
    return all;
}

TEST(MenuLayout, LeastLabelKeepsWhatTellsItFromTheOthers) {
    const QStringList labels = {QStringLiteral("Holiday 2019 day 1"), QStringLiteral("Holiday 2019 day 16"),
                                QStringLiteral("Holiday 2020"), QStringLiteral("Wedding"),
                                QStringLiteral("Wedding reception and dance")};
    const QString e(QChar(0x2026));
    // "Holiday 2019 day 1" differs from "Holiday 2019 day 16" only by running out, so it stays
    // whole. The next label differs only in its last character, so it also stays whole.
    EXPECT_EQ(MenuLeastLabel(labels, 0), QStringLiteral("Holiday 2019 day 1"));      // a prefix of the next
    EXPECT_EQ(MenuLeastLabel(labels, 1), QStringLiteral("Holiday 2019 day 16"));
    EXPECT_EQ(MenuLeastLabel(labels, 2), QStringLiteral("Holiday 2020"));
    EXPECT_EQ(MenuLeastLabel(labels, 3), QStringLiteral("Wedding"));
    // "Wedding reception and dance" shares "Wedding" with the label before it. It keeps the first
    // differing character, the space, and then an ellipsis.
    EXPECT_EQ(MenuLeastLabel(labels, 4), QStringLiteral("Wedding ") + e);
    // These two labels differ at the first character, yet six characters are still kept.
    EXPECT_EQ(MenuLeastLabel({QStringLiteral("Alpha centauri"), QStringLiteral("Beta")}, 0),
              QStringLiteral("Alpha ") + e); // never fewer than six characters
}

// Whatever the count, the names, the frame and the choices: everything inside the
// title-safe area, off the reel and off each other, at most 36 buttons a page, labels of a
// legible size, and every label as shown told apart from every other.
TEST(MenuLayout, EveryLabelReadsInsideTheSafeArea) {
    const QStringList stems = {QStringLiteral("Holiday 2019 - the beach, day %1"), QStringLiteral("Clip %1"),
                               QStringLiteral("%1 Birthday party at grandma's house in the garden")};
    for (bool pal : {false, true})
        for (bool wide : {false, true})
            for (bool reel : {true, false})
                for (bool playAll : {false, true})
                    for (const QString& stem : stems)
                        for (int count : {1, 2, 3, 12, 20, 28, 40, 99}) {
                            // Names the combination in any failure message. There are 2 * 2 * 2 *
                            // 2 * 3 * 8 = 384 combinations.
                            SCOPED_TRACE(testing::Message() << (pal ? "PAL " : "NTSC ") << (wide ? "16:9 " : "4:3 ")
                                                            << (reel ? "reel " : "picture ") << (playAll ? "play all " : "")
                                                            << count << " x " << stem.toStdString());
                            const QStringList labels = Labels(count, stem);
                            const MenuLayoutRequest r = Request(pal, labels, playAll, reel, wide);
                            const MenuLayout layout = PlanMenu(r);
                            // Uses a frame width of 720, which matches the width assumed for the
                            // frames in these tests.
                            const QRect safe = MenuSafeArea(720, r.height);
                            const QRect reelBox = reel ? MenuReelBox(720, r.height, wide) : QRect();
                            std::set<QString> shown;
                            int placed = 0;
                            for (const MenuPage& page : layout.pages) {
                                // Pages must be contiguous: each page starts at the count of
                                // buttons placed on the pages before it.
                                EXPECT_EQ(page.grid.first, placed);
                                EXPECT_TRUE(safe.contains(page.heading));
                                EXPECT_EQ(bool(page.playAll), playAll);
                                EXPECT_EQ(bool(page.previous), page.grid.page > 0);
                                EXPECT_EQ(bool(page.next), page.grid.page + 1 < page.grid.pageCount);
                                const std::vector<MenuButtonPlace> all = AllButtons(page);
                                // An assert rather than an expect, so the test stops at the first
                                // page over the limit.
                                ASSERT_LE(int(all.size()), kMenuMaxButtons);
                                EXPECT_GE(page.grid.fontSize, kMenuMinFontSize);
                                for (size_t i = 0; i < all.size(); ++i) {
                                    // The shadow reaches 2 pixels right and down. Only the
                                    // rightward reach is checked against the safe area, but both
                                    // are checked against the heading and the reel.
                                    const QRect withShadow = all[i].text.adjusted(0, 0, 2, 2);
                                    EXPECT_TRUE(safe.contains(all[i].text.adjusted(0, 0, 2, 0))) << i;
                                    EXPECT_FALSE(withShadow.intersects(page.heading)) << i;
                                    EXPECT_FALSE(reel && withShadow.intersects(reelBox)) << i;
                                    // The button's highlight span must lie within its text box. It
                                    // is compared with bottom() + 1 because QRect::bottom() is the
                                    // last row inside the box.
                                    EXPECT_GE(all[i].top, all[i].text.top());
                                    EXPECT_LE(all[i].bottom, all[i].text.bottom() + 1);
                                    // Comparing only j < i checks each pair once.
                                    for (size_t j = 0; j < i; ++j)
                                        EXPECT_FALSE(all[i].text.intersects(all[j].text)) << i << " and " << j;
                                }
                                // Only the grid buttons map to labels, at index page.grid.first +
                                // i.
                                for (size_t i = 0; i < page.buttons.size(); ++i)
                                    shown.insert(Shown(labels[page.grid.first + int(i)], page.buttons[i],
                                                       page.grid.fontSize));
                                placed += int(page.buttons.size());
                            }
                            EXPECT_EQ(placed, count);
                            // The set has fewer entries than labels exactly when two labels are
                            // shown identically.
                            EXPECT_EQ(int(shown.size()), count) << "two labels look the same";
                        }
}

// Twenty holiday clips on NTSC: one page that shows every name whole or told apart, instead
// of five buttons reading "Holiday…".
TEST(MenuLayout, TwentyHolidayClipsKeepTheirNumbers) {
    const QStringList labels = Labels(20, QStringLiteral("Holiday 2019 day %1"));
    const MenuLayout layout = PlanMenu(Request(false, labels));
    ASSERT_GE(layout.pages.size(), 1u);
    for (const MenuPage& page : layout.pages)
        for (size_t i = 0; i < page.buttons.size(); ++i) {
            const QString s = Shown(labels[page.grid.first + int(i)], page.buttons[i], page.grid.fontSize);
            // The shown text must start with the least label with its ellipsis removed. remove()
            // changes only the temporary copy that MenuLeastLabel returns.
            EXPECT_TRUE(s.startsWith(MenuLeastLabel(labels, page.grid.first + int(i)).remove(QChar(0x2026)))) << s.toStdString();
        }
}

TEST(MenuLayout, PagesOnlyWhenOnePageCannotHoldTheVideos) {
    // sizes holds the expected number of grid buttons on each page, in page order.
    struct Case {
        bool pal;
        int count;
        bool playAll;
        std::vector<int> sizes;
    } cases[] = {
        {false, 3, false, {3}},
        {false, 12, false, {12}},
        {true, 20, false, {20}},
        {false, 40, false, {20, 20}},
        {true, 40, true, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pal ? "PAL " : "NTSC ") << c.count);
        // Every label is "Clip n"; only the count, the standard and play all vary.
        const MenuLayout layout = PlanMenu(Request(c.pal, Labels(c.count, QStringLiteral("Clip %1")), c.playAll));
        std::vector<int> sizes;
        for (const MenuPage& p : layout.pages)
            sizes.push_back(int(p.buttons.size()));
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST(MenuLayout, OneColumnCentresFiftyPixelAreasInTheirRows) {
    // Six short labels in PAL; the test expects them all on one page in a single column.
    const MenuLayout l = PlanMenu(Request(true, Labels(6, QStringLiteral("Clip %1"))));
    ASSERT_EQ(l.pages.size(), 1u);
    const MenuPage& page = l.pages[0];
    ASSERT_EQ(page.buttons.size(), 6u);
    EXPECT_FALSE(page.grid.twoColumns);
    const int h = page.grid.rowHeight;
    EXPECT_EQ(page.grid.rowsTop, 57 + kMenuHeadingHeight); // below the heading, inside the safe area
    for (int i = 0; i < 6; ++i) {
        const MenuButtonPlace& b = page.buttons[i];
        // Rows stack from rowsTop at rowHeight intervals, so row i begins at rowsTop + h * i.
        EXPECT_EQ(b.text.top(), page.grid.rowsTop + h * i) << i;
        EXPECT_EQ(b.bottom - b.top, 50) << i;
        // Centres the 50-pixel span in its row with integer division. For example, h = 60 and a
        // text top of 100 give (200 + 60) / 2 - 25 = 105, so the span runs from 105 to 155.
        EXPECT_EQ(b.top, (2 * b.text.top() + h) / 2 - 25) << i;
        // The left margin equals the right margin once the shadow offset is counted as part of the
        // width.
        EXPECT_EQ(b.text.left() * 2 + b.text.width() + kMenuShadowOffset, 720) << i; // centred with its shadow
        EXPECT_FALSE(b.leftAligned);
    }
    EXPECT_FALSE(page.previous || page.next || page.playAll);
}

TEST(MenuLayout, LabelIsTheFileNameWithoutFolderAndExtension) {
    // Both slash kinds separate folders, and only the last extension is removed ("holiday.2019").
    // A dot in a folder name ("videos.d") is not taken as an extension.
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
