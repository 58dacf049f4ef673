#pragma once
// Where a menu puts its heading and buttons: integer arithmetic over the frame size and the
// labels' measured widths (the measure is handed in, so the arithmetic needs no fonts).
// Every division rounds toward zero.
//
// Everything stays inside the title-safe area (a tenth of the frame on every side), the
// heading in a band at its top, the buttons below it in one or two columns and, when the
// menu has pages or a "Play all" button, a row of its own at the bottom for Previous, Play
// all and Next. A label is shown whole, or shortened with an ellipsis but never below the
// characters that tell it from every other label of the menu; when a page cannot give every
// label that much room (or would need labels below a legible size, or more than 36
// buttons), the menu holds fewer videos per page and gets more pages. On the plain
// background the labels also keep clear of the film reel in the lower right corner.
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

inline constexpr int kMenuHeadingHeight = 50;  // the heading band at the top of the safe area
inline constexpr int kMenuHeadingFontSize = 25;
inline constexpr int kMenuMinHeadingFontSize = 16; // a long heading shrinks to this, then is shortened
inline constexpr int kMenuButtonFontSize = 20;
inline constexpr int kMenuMinRowHeight = 40;   // below this: two columns, then a smaller font
inline constexpr int kMenuMinFontSize = 14;    // smaller labels are not legible: pages instead
inline constexpr int kMenuAreaHalfHeight = 25; // active areas are 50 high when rows allow
inline constexpr int kMenuMaxButtons = 36;     // what one DVD menu can hold
inline constexpr int kMenuNavRowHeight = 40;   // the Previous / Play all / Next row
inline constexpr int kMenuShadowOffset = 2;    // a label's shadow lies this far right and below
inline constexpr int kMenuLeastCharacters = 6; // a shortened label keeps at least these

// The part of the frame every TV shows: a tenth of the width and height in from each edge.
QRect MenuSafeArea(int width, int height);
// The film reel's ellipse in the lower right corner of the plain background: round on the
// screen (4:3, or 16:9 when `wide`), whose pixels are not square. The painter draws the reel
// in it.
QRectF MenuReelArea(int width, int height, bool wide = false);
// The whole pixels the reel touches; no label or button reaches into them.
QRect MenuReelBox(int width, int height, bool wide = false);

// What the layout is asked for.
struct MenuLayoutRequest {
    int width = 720;
    int height = 576;
    bool wide = false;      // a 16:9 menu
    bool reel = true;       // the plain background's reel is in the corner (none on a picture)
    bool playAll = false;   // a "Play all" button in the bottom row
    QStringList labels;     // one per video, at least one
    QString heading;        // measured for its font size
    // Width in frame pixels of `text` drawn at `fontSize` pixels (shadow not included).
    std::function<int(const QString& text, int fontSize)> measure;
};

// Rows and font of one menu page.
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
    int rowsTop = 0;    // the rows start here, below the heading band
    int rowsBottom = 0; // the rows end here (exclusive); the bottom row, if any, follows
    int fontSize = kMenuButtonFontSize;
};

struct MenuButtonPlace {
    QRect text;        // where the label goes; the active area spans its width
    bool leftAligned;  // the label is wider than `text`: left-aligned, and the painter
                       // shortens it with an ellipsis (never below its least characters)
    int top;           // active area: left = text.left(), right = text.left() + text.width()
    int bottom;        // exclusive
};

struct MenuPage {
    MenuGrid grid;
    int columnWidth = 0; // cw
    QRect heading;       // the heading's band (inside the safe area)
    int headingFontSize = kMenuHeadingFontSize;
    std::vector<MenuButtonPlace> buttons;    // the page's videos, in list order
    std::optional<MenuButtonPlace> previous; // pages after the first
    std::optional<MenuButtonPlace> next;     // pages before the last
    std::optional<MenuButtonPlace> playAll;  // every page when asked for
    QRect pageNumber;                        // where "page / pages" goes on a paged menu
};

struct MenuLayout {
    std::vector<MenuPage> pages; // at least one
    int ButtonCount() const;     // videos over all pages
};

// The labels as the layout sees them: the shortest text of each that still tells it from
// every other label (its first characters and an ellipsis, at least kMenuLeastCharacters of
// them), or the whole label when no shorter text does.
QString MenuLeastLabel(const QStringList& labels, int index);

// The layout of the whole menu.
MenuLayout PlanMenu(const MenuLayoutRequest& request);

// The label of a list entry: the file name without its folder and without its extension
// (the part from the last dot on).
QString MenuLabel(const QString& entry);

inline constexpr char kMenuPreviousLabel[] = "Previous";
inline constexpr char kMenuNextLabel[] = "Next";
inline constexpr char kMenuPlayAllLabel[] = "Play all";
