#pragma once
// The title menu's still pictures, one per page: our background (a blue top-to-bottom
// gradient with a film reel in the lower right corner), the heading "Please Select a Video:",
// one label per video in one or two columns and, with two columns, a white divider down the
// middle; on a paged menu a row with "Previous", "page / pages" and "Next". A label wider
// than its place ends with an ellipsis after the last character that fits.
//
// Thread contract: draws with QPainter on a QImage; needs a QGuiApplication (fonts). Any
// thread may call it once one exists.
#include "disc/MenuLayout.h"

#include <QFont>
#include <QImage>
#include <QStringList>

inline constexpr char kMenuHeading[] = "Please Select a Video:";
inline constexpr char kMenuFontFamily[] = "DejaVu Sans";
inline constexpr char kMenuPreviousLabel[] = "Previous";
inline constexpr char kMenuNextLabel[] = "Next";

// Frame of the menu for the TV system: 720 x 576 (PAL) or 720 x 480 (NTSC).
int MenuFrameWidth();
int MenuFrameHeight(bool pal);
double MenuFrameRate(bool pal);

// The menu font at `size` pixels high, weight 500, antialiased.
QFont MenuFont(int size);

// The background alone (RGB32).
QImage MenuBackground(int width, int height);

struct MenuPicture {
    std::vector<QImage> pages; // RGB32, MenuFrameWidth() x MenuFrameHeight(pal), one per layout page
    MenuLayout layout;
};
// Lays out and draws the menu for `labels` (one per video, at least one).
MenuPicture DrawMenuPicture(bool pal, const QStringList& labels);
