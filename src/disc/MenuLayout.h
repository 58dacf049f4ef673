#pragma once
// Where the title menu puts its buttons: pure integer arithmetic over the frame size, the
// number of videos and the measured label widths. Every division rounds toward zero.
//
// The buttons stay inside the part of the frame every TV shows (a margin of a twentieth of
// the frame on the sides and at the bottom) and clear of the film reel in the lower right
// corner. When the videos do not fit one menu (a menu holds at most 36 buttons, and labels
// below a legible size are not worth showing) the menu gets pages of at most 34 videos
// with a Previous and a Next button in a row of their own at the bottom.
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

inline constexpr int kMenuHeadingHeight = 50;  // the heading band at the top
inline constexpr int kMenuHeadingFontSize = 25;
inline constexpr int kMenuButtonFontSize = 20;
inline constexpr int kMenuMinRowHeight = 40;   // below this: two columns, then a smaller font
inline constexpr int kMenuMinFontSize = 14;    // smaller labels are not legible: pages instead
inline constexpr int kMenuAreaHalfHeight = 25; // active areas are 50 high when rows allow
inline constexpr int kMenuMaxButtons = 36;     // what one DVD menu can hold
inline constexpr int kMenuNavRowHeight = 40;   // the Previous / Next row of a paged menu

// The margin a TV may hide on each side and at the bottom: a twentieth of the frame.
int MenuSideMargin(int width);
int MenuBottomMargin(int height);
// The film reel's ellipse in the lower right corner of the background: round on a 4:3
// screen, whose pixels are not square. The painter draws the reel in it.
QRectF MenuReelArea(int width, int height);
// The whole pixels the reel touches; no label or button reaches into them.
QRect MenuReelBox(int width, int height);

// Rows and font of one menu page of `count` buttons (count >= 1) on a width x height frame.
struct MenuGrid {
    int width = 0;
    int height = 0;
    int count = 0;      // videos on this page
    int first = 0;      // index of the page's first video in the whole list
    int page = 0;       // 0-based
    int pageCount = 1;
    bool twoColumns = false;
    int rows = 0;       // rows per column
    int rowHeight = 0;  // h
    int rowsBottom = 0; // the rows end here (exclusive); a paged menu's Previous / Next row follows
    int fontSize = kMenuButtonFontSize;
};
// The grid of a menu holding all `count` videos on one page.
MenuGrid ChooseMenuGrid(int width, int height, int count);
// The pages of a menu of `count` videos: one page when they fit (at most 36 buttons, labels
// at least kMenuMinFontSize high), else as few pages as hold them at full size with room
// for the Previous / Next row, the videos spread evenly in list order.
std::vector<MenuGrid> PlanMenuPages(int width, int height, int count);

struct MenuButtonPlace {
    QRect text;        // where the label goes; the active area spans its width
    bool leftAligned;  // the label (as measured) is wider than `text`: left-aligned, and the
                       // painter shortens it with an ellipsis
    int top;           // active area: left = text.left(), right = text.left() + text.width()
    int bottom;        // exclusive
};

struct MenuPage {
    MenuGrid grid;
    int columnWidth = 0; // cw
    std::vector<MenuButtonPlace> buttons; // the page's videos, in list order
    std::optional<MenuButtonPlace> previous; // pages after the first
    std::optional<MenuButtonPlace> next;     // pages before the last
};
// `labelWidths` are the page's labels' widths in pixels in the grid's button font, in list
// order; `previousWidth` and `nextWidth` those of the two page buttons' labels.
MenuPage PlaceMenuButtons(const MenuGrid& grid, const std::vector<int>& labelWidths, int previousWidth = 0,
                          int nextWidth = 0);

struct MenuLayout {
    std::vector<MenuPage> pages; // at least one
    int ButtonCount() const;     // videos over all pages
};

// The label of a list entry: the file name without its folder and without its extension
// (the part from the last dot on).
QString MenuLabel(const QString& entry);
