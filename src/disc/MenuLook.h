#pragma once
// How a disc's menus look, as the disc project chooses it: the heading's text, a background
// picture or the plain one, a theme (the colours of the plain background, the labels and the
// highlight), the picture's shape and whether there is a "Play all" button. The default is
// our plain blue menu with the heading "Please Select a Video:".
//
// Plain values; Qt Core only.
#include <QString>
#include <QStringList>

#include <vector>

inline constexpr char kMenuHeading[] = "Please Select a Video:";

struct MenuTheme {
    const char* name;
    // The plain background: a gradient from top through middle to bottom, and a glow behind
    // the heading (0xAARRGGBB).
    unsigned int top, middle, bottom, glow;
    unsigned int text, shadow; // labels and heading
    unsigned int highlight, select; // the button frame when highlighted / activated
};

// The themes in the order they are offered; the first is the default.
const std::vector<MenuTheme>& MenuThemes();
QStringList MenuThemeNames();
// The theme of that name (any case), or nullptr; an empty name is the default.
const MenuTheme* FindMenuTheme(const QString& name);

struct MenuLook {
    QString heading;    // empty: kMenuHeading
    QString background; // a picture file; empty: the plain background
    QString theme;      // empty: the default
    bool wide = false;  // a 16:9 menu (else 4:3)
    bool playAll = false;
    QString Heading() const { return heading.isEmpty() ? QString::fromUtf8(kMenuHeading) : heading; }
    const MenuTheme& Theme() const;
};

// Longest heading kept; a longer one is cut there (the painter shortens it further to fit).
inline constexpr int kMenuHeadingMaxLength = 200;
