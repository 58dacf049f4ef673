#pragma once
// The title menu's still pictures, one per page: the background (our plain one: a gradient
// in the theme's colours with a film reel in the lower right corner; or the user's picture,
// scaled and cropped to the screen's shape and darkened under the text when it is bright),
// the heading (by default "Please Select a Video:"), one label per video in one or two
// columns and, with two columns, a divider down the middle; a bottom row with "Previous",
// "Play all", "page / pages" and "Next" as the menu has them. A label wider than its place
// ends with an ellipsis after the last character that fits. On a 16:9 menu the text is drawn
// narrower, so that it looks as on a 4:3 one once the screen widens it.
//
// Thread contract: draws with QPainter on a QImage; needs a QGuiApplication (fonts). Any
// thread may call it once one exists.
#include "disc/MenuLayout.h"
#include "disc/MenuLook.h"

#include <QFont>
#include <QImage>
#include <QStringList>

inline constexpr char kMenuFontFamily[] = "DejaVu Sans";
// Pictures above this many pixels are refused as backgrounds (decoding one would take
// hundreds of megabytes).
inline constexpr qint64 kMenuBackgroundMaxPixels = 40'000'000;

// Frame of the menu for the TV system: 720 x 576 (PAL) or 720 x 480 (NTSC).
int MenuFrameWidth();
int MenuFrameHeight(bool pal);
double MenuFrameRate(bool pal);

// The menu font at `size` pixels high, weight 500, antialiased.
QFont MenuFont(int size);
// The characters of `text` no installed font can draw (empty when every one can).
QString MenuMissingCharacters(const QString& text);

// The plain background alone (RGB32) in a theme's colours.
QImage MenuBackground(int width, int height, bool wide = false, const MenuTheme& theme = MenuThemes().front());
// The user's picture as a background: null with `error` set when it is not a picture or is
// too large.
QImage MenuPictureBackground(const QString& path, int width, int height, bool wide, QString* error);

// The layout the painter will draw for `labels` with `look` (fonts measured, nothing drawn).
MenuLayout LayOutMenu(bool pal, const MenuLook& look, const QStringList& labels);

// What a label shows in its place (as the painter draws it): the label, or its first
// characters and an ellipsis.
QString MenuShownLabel(const MenuButtonPlace& place, const QString& label, int fontSize, bool wide);

struct MenuPicture {
    std::vector<QImage> pages; // RGB32, MenuFrameWidth() x MenuFrameHeight(pal), one per layout page
    MenuLayout layout;
    QString error;             // the background could not be used (the plain one was drawn)
};
// Lays out and draws the menu for `labels` (one per video, at least one).
MenuPicture DrawMenuPicture(bool pal, const QStringList& labels, const MenuLook& look = {});
