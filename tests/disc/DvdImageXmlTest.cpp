// Control files of a build: arrow-key links, escaping, the disc's play order.
#include "disc/DvdImageXml.h"
#include "disc/DvdImageProgress.h"

#include <gtest/gtest.h>

namespace {

// Lays out n button areas of 300 × 50 in two columns: the first `rows` at x = 10 and the rest at x
// = 370, with each column's rows 70 apart starting at y = 50. Grid(5, 3) gives 0, 1, 2 at y 50,
// 120, 190 on the left and 3, 4 at y 50, 120 on the right.
std::vector<DvdMenuButtonArea> Grid(int n, int rows) {
    std::vector<DvdMenuButtonArea> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QRect(i < rows ? 10 : 370, 50 + (i % rows) * 70, 300, 50)});
    return out;
}

TEST(DvdImageXml, ArrowKeysWalkColumnsAndCrossBetweenThem) {
    // Two columns: 0 1 2 | 3 4
    const auto links = LinkMenuButtons(Grid(5, 3));
    struct Expect {
        int up, down, left, right;
    } expected[] = {{2, 1, 0, 3}, {0, 2, 1, 4}, {1, 0, 2, 4}, {4, 4, 0, 3}, {3, 3, 1, 4}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].up, expected[i].up);
        EXPECT_EQ(links[i].down, expected[i].down);
        EXPECT_EQ(links[i].left, expected[i].left);
        EXPECT_EQ(links[i].right, expected[i].right);
    }
}

TEST(DvdImageXml, PageButtonsCloseTheColumnsLoops) {
    // Two columns (0 1 2 | 3 4), then Previous (5) below the left one and Next (6) below the
    // right one.
    std::vector<DvdMenuButtonArea> areas = Grid(5, 3);
    areas.push_back({QRect(36, 420, 100, 40)});
    areas.push_back({QRect(440, 420, 60, 40)});
    const auto links = LinkMenuPageButtons(areas, 2);
    struct Expect {
        int up, down, left, right;
    } expected[] = {{5, 1, 0, 3}, {0, 2, 1, 4}, {1, 5, 2, 4}, {6, 4, 0, 3},
                    {3, 6, 1, 4}, {2, 0, 5, 6}, {4, 3, 5, 6}};
    ASSERT_EQ(links.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].up, expected[i].up);
        EXPECT_EQ(links[i].down, expected[i].down);
        EXPECT_EQ(links[i].left, expected[i].left);
        EXPECT_EQ(links[i].right, expected[i].right);
    }
    // A label beside the reel is narrower than the rest of its column but still in it.
    areas = Grid(4, 2);
    areas[3].area.setLeft(372);
    areas[3].area.setRight(490);
    const auto narrowed = LinkMenuButtons(areas);
    EXPECT_EQ(narrowed[2].down, 3);
    EXPECT_EQ(narrowed[3].down, 2);
    EXPECT_EQ(narrowed[3].left, 1);
}

// Two menu pages and three titles. g2 is set to a page number before a title plays, and g1 holds a
// highlight as a button number times 1024, the way DVD highlight values are stored.
TEST(DvdImageXml, PagedMenuLinksPagesAndReturnsToTheTitlesPage) {
    const QString x = DvdAuthorXml({{QStringLiteral("/w/m1.mpg"), 1, 2, false, true},
                                    {QStringLiteral("/w/m2.mpg"), 3, 1, true, false}},
                                   {{QStringLiteral("/w/a.mpg")}, {QStringLiteral("/w/b.mpg")}, {QStringLiteral("/w/c.mpg")}},
                                   false);
    EXPECT_EQ(x.count(QStringLiteral("<pgc entry=\"title\">")), 1);
    EXPECT_TRUE(x.contains(QStringLiteral("<button name=\"b2\">g2 = 1; jump title 2;</button>")));
    // The video manager's pre picks the page from g2: 2 shows page 2, and anything else shows page
    // 1.
    EXPECT_TRUE(x.contains(QStringLiteral("<pre>if (g2 == 2) jump vmgm menu 2; jump vmgm menu 1;</pre>")));
    // Next on page 1 shows page 2 with its Previous (b2) highlighted, and back.
    EXPECT_TRUE(x.contains(QStringLiteral("<button name=\"b3\">g1 = 2048; jump vmgm menu 2;</button>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<button name=\"b1\">g2 = 2; jump title 3;</button>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<button name=\"b2\">g1 = 3072; jump vmgm menu 1;</button>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/m2.mpg\" pause=\"inf\"/>")));
    // Each title returns to its page with its button highlighted.
    EXPECT_TRUE(x.contains(QStringLiteral("<post>g1 = 1024; call vmgm menu 1;</post>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<post>g1 = 2048; call vmgm menu 1;</post>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<post>g1 = 1024; call vmgm menu 2;</post>")));
    // Each of the two menus applies a waiting highlight and then zeroes g1, so the value is used
    // only once.
    EXPECT_EQ(x.count(QStringLiteral("<pre>if (g1 gt 0) { button = g1; g1 = 0; }</pre>")), 2);
}

TEST(DvdImageXml, MenuDiscJumpsToTitlesAndComesBack) {
    // The title paths hold the XML characters &, ", < and >, and each must come out escaped in the
    // vob attributes.
    const QString x = DvdAuthorXml(QStringLiteral("/w/menu.mpg"), 2,
                                   {{QStringLiteral("/w/a&b.mpg")}, {QStringLiteral("/w/\"quoted\" <1>.mpg")}}, true);
    EXPECT_TRUE(x.contains(QStringLiteral("<fpc>jump vmgm menu 1;</fpc>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<button name=\"b2\">jump title 2;</button>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/menu.mpg\" pause=\"inf\"/>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/a&amp;b.mpg\"/>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/&quot;quoted&quot; &lt;1&gt;.mpg\"/>")));
    // Title 2 comes back to the menu with button 2 highlighted.
    EXPECT_TRUE(x.contains(QStringLiteral("<post>g1 = 2048; call vmgm menu 1;</post>")));

    // With no menu file and no buttons, first play goes straight to title 1 and there is no menus
    // section.
    const QString single = DvdAuthorXml(QString(), 0, {{QStringLiteral("/w/only.mpg")}}, false);
    EXPECT_TRUE(single.contains(QStringLiteral("<fpc>jump title 1;</fpc>")));
    EXPECT_FALSE(single.contains(QStringLiteral("<menus>")));
    EXPECT_TRUE(single.contains(QStringLiteral("format=\"ntsc\"")));
}

TEST(DvdImageXml, PictureShapesGetTitleSetsAndEverySetLeadsBackToTheMenu) {
    // 4:3, 16:9, 16:9, 4:3: three title sets, the titles keeping their order and numbers.
    const std::vector<DvdTitle> titles = {{QStringLiteral("/w/1.mpg"), false, {0, 300, 600.5}},
                                          {QStringLiteral("/w/2.mpg"), true, {}},
                                          {QStringLiteral("/w/3.mpg"), true, {0}},
                                          {QStringLiteral("/w/4.mpg"), false, {}}};
    const QString x = DvdAuthorXml(QStringLiteral("/w/menu.mpg"), 4, titles, true);
    EXPECT_EQ(x.count(QStringLiteral("<titleset>")), 3);
    // Each of the three sets has a root menu that only jumps to the video manager's menu.
    EXPECT_EQ(x.count(QStringLiteral("<pgc entry=\"root\">\n    <pre>jump vmgm menu 1;</pre>")), 3);
    EXPECT_EQ(x.count(QStringLiteral("aspect=\"16:9\" widescreen=\"nopanscan\"")), 1);
    const qsizetype wide = x.indexOf(QStringLiteral("aspect=\"16:9\""));
    // 1.mpg comes before the only 16:9 set's attributes and 2.mpg after them, and 3.mpg comes
    // before the last titleset, so 2 and 3 share the wide set.
    EXPECT_LT(x.indexOf(QStringLiteral("/w/1.mpg")), wide);
    EXPECT_LT(wide, x.indexOf(QStringLiteral("/w/2.mpg")));
    EXPECT_LT(x.indexOf(QStringLiteral("/w/3.mpg")), x.lastIndexOf(QStringLiteral("<titleset>")));
    // Chapter marks in seconds become times: 300 is 5:00 and 600.5 is 10:00.500, while 0 stays 0.
    // Title 3's only mark, 0, gives no chapters attribute at all.
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/1.mpg\" chapters=\"0,5:00,10:00.500\"/>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<vob file=\"/w/3.mpg\"/>")));

    // Without a menu, titles in different sets still play one after another, through the
    // video manager, and there is no root menu to go to.
    const QString chained = DvdAuthorXml(QString(), 0, titles, false);
    // g0 carries the number of the next title through the video manager, which jumps to it;
    // exactly one title ends with exit.
    EXPECT_FALSE(chained.contains(QStringLiteral("entry=\"root\"")));
    EXPECT_TRUE(chained.contains(QStringLiteral("if (g0 == 4) jump title 4;")));
    EXPECT_TRUE(chained.contains(QStringLiteral("<post>g0 = 3; call vmgm menu 1;</post>")));
    EXPECT_EQ(chained.count(QStringLiteral("<post>exit;</post>")), 1);
}

// Grid(2, 2) puts both buttons in the left column, so b2 (y 120) wraps to b1 both ways. x1 = 309
// and y1 = 169 are 10 + 300 − 1 and 120 + 50 − 1, because the corners are inclusive.
TEST(DvdImageXml, SpumuxButtonsCarryAreasAndLinks) {
    const QString x = SpumuxXml(Grid(2, 2), false, QStringLiteral("/w/h.png"), QStringLiteral("/w/s.png"));
    EXPECT_TRUE(x.startsWith(QStringLiteral("<subpictures format=\"NTSC\">")));
    EXPECT_TRUE(x.contains(QStringLiteral("highlight=\"/w/h.png\" select=\"/w/s.png\"")));
    EXPECT_TRUE(x.contains(
        QStringLiteral("<button name=\"b2\" x0=\"10\" y0=\"120\" x1=\"309\" y1=\"169\" up=\"b1\" down=\"b1\"")));
}

// Two files of 4 MB and 6 MB, 10 MB in all. Each VOBU line maps its MB position onto 90% of the
// whole: 2 → 18, 4 → 36, 7 → 63, 10 → 90. A fixing line at 100% gives 100. Feed returns −1 for
// lines that move nothing, such as INFO, Processing and WARN lines, and for the last line, whose 1
// MB would go back.
TEST(DvdImageProgress, FollowsDvdauthorThroughItsFilesWithoutGoingBack) {
    const double mb = 1024.0 * 1024.0;
    DvdImageProgress p({{QStringLiteral("/w/a.mpg"), 4 * mb}, {QStringLiteral("/w/b.mpg"), 6 * mb}});
    const struct {
        const char* line;
        double percent; // -1: unchanged
    } feed[] = {
        {"INFO: dvdauthor creating VTS", -1},
        {"STAT: Processing /w/a.mpg...", -1},
        {"STAT: VOBU 10 at 2MB, 1 PGCs", 18},
        {"STAT: VOBU 20 at 4MB, 1 PGCs", 36},
        {"STAT: Processing /w/b.mpg...", -1},
        {"STAT: VOBU 30 at 7MB, 2 PGCs", 63},
        {"WARN: unknown mpeg2 aspect ratio 1", -1},
        {"STAT: fixing VOBU at 2MB (5/20, 25%)", 64.75},
        {"STAT: VOBU 40 at 10MB, 2 PGCs", 90},
        {"STAT: fixing VOBU at 9MB (20/20, 100%)", 100},
        {"STAT: VOBU 40 at 1MB, 2 PGCs", -1},
    };
    for (const auto& f : feed)
        EXPECT_NEAR(p.Feed(QString::fromLatin1(f.line)), f.percent, 0.01) << f.line;
}

} // namespace
