#pragma once
// "vizavivura.ini": the menu description handed from the menu drawing to the imaging
// library. UTF-8 text, lines ending CR LF:
//     [Infos] / Selections=n / menu="<menu video>" / (empty line)
//     per button i = 0..n-1: [i] / TopLeft=x,top / RightBottom=x+cw,bottom-1 / Width=cw /
//     Height=bottom-1-top / file="<title video>" / LineWidth=1 / (empty line)
// A menu of several pages adds, after menu=, "Pages=P" and "menu2=" ... "menuP=" (the
// pages' videos), a "Page=p" line (1-based) after each button's file= line, and after the
// buttons one section per page, "[Page<p>]", with "Previous=left,top,right,bottom" on pages
// after the first and "Next=..." on pages before the last (corners as TopLeft/RightBottom).
// A menu with a "Play all" button has a page section on every page with "PlayAll=...".
// Optional lines of [Infos]: "Highlight=AARRGGBB" and "Select=AARRGGBB" (the buttons'
// colours), "AfterTitle=next" (a title's end plays the next title instead of showing the
// menu) and "Loop=1" (the menu videos play in a loop, with their sound, instead of standing
// still on their first picture).
#include "disc/MenuLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

inline constexpr char kMenuIniName[] = "vizavivura.ini";
inline constexpr char kMenuVideoName[] = "vizavivura.mpg";

// The text for `layout`, whose buttons play `files` (same count, same order) and whose pages
// are the videos `menuVideos` (one per page). Paths are written as they are; callers refuse
// paths with line breaks or double quotes first.
struct MenuIniOptions {
    unsigned int highlight = 0xffffd628; // opaque (255, 214, 40)
    unsigned int select = 0xffff6e28;    // opaque (255, 110, 40)
    bool afterTitleNext = false;
    bool loop = false;
};
QByteArray MenuIniText(const MenuLayout& layout, const QStringList& menuVideos, const QStringList& files,
                       const MenuIniOptions& options = {});

// The video of page `page` (0-based) of a menu whose first page is `firstPage`:
// ".../vizavivura.mpg", ".../vizavivura 2.mpg", ...
QString MenuPageVideoPath(const QString& firstPage, int page);

// One button as the description gives it.
struct MenuIniButton {
    int left = 0;
    int top = 0;
    int right = 0;  // RightBottom's x
    int bottom = 0; // RightBottom's y (the last line of the area)
    int lineWidth = 1;
    QString file; // empty for a page's Previous and Next
    int page = 0; // 0-based
};

struct MenuIniPage {
    QString menuVideo;
    std::optional<MenuIniButton> previous;
    std::optional<MenuIniButton> next;
    std::optional<MenuIniButton> playAll;
};

struct MenuIniContent {
    QString menuVideo;               // the first page's
    std::vector<MenuIniButton> buttons;
    std::vector<MenuIniPage> pages;  // at least one; every page holds a button
    MenuIniOptions options;
};

// Reads a description; nullopt with `error` set when it is not one (a missing section, a
// button count that disagrees with Selections, a button without a file).
std::optional<MenuIniContent> ParseMenuIni(const QByteArray& text, QString* error);

// True when `path` can be written into the description unchanged.
bool MenuIniPathIsSafe(const QString& path);
