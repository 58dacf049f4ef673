#pragma once
// Where the title menu puts its buttons: pure integer arithmetic over the frame size, the
// number of videos and the measured label widths. Every division rounds toward zero.
#include <QRect>
#include <QString>

#include <vector>

inline constexpr int kMenuHeadingHeight = 50;  // the heading band at the top
inline constexpr int kMenuHeadingFontSize = 25;
inline constexpr int kMenuButtonFontSize = 20;
inline constexpr int kMenuMinRowHeight = 40;   // below this: two columns, then a smaller font
inline constexpr int kMenuAreaHalfHeight = 25; // active areas are 50 high when rows allow

// Rows and font of a menu of `count` buttons (count >= 1) on a width x height frame.
struct MenuGrid {
    int width = 0;
    int height = 0;
    int count = 0;
    bool twoColumns = false;
    int rows = 0;      // rows per column
    int rowHeight = 0; // h
    int fontSize = kMenuButtonFontSize;
};
MenuGrid ChooseMenuGrid(int width, int height, int count);

struct MenuButtonPlace {
    QRect text;        // the label's rectangle (x, y, cw wide, h high)
    bool leftAligned;  // the label is wider than the column: left-aligned and clipped
    int top;           // active area: left = text.left(), right = text.left() + cw
    int bottom;        // exclusive
};

struct MenuLayout {
    MenuGrid grid;
    int columnWidth = 0; // cw
    std::vector<MenuButtonPlace> buttons;
};
// `labelWidths` are the labels' widths in pixels in the grid's button font, in list order.
MenuLayout PlaceMenuButtons(const MenuGrid& grid, const std::vector<int>& labelWidths);

// The label of a list entry: the file name without its folder and without its extension
// (the part from the last dot on).
QString MenuLabel(const QString& entry);
