#pragma once
// "vizavivura.ini": the menu description handed from the menu drawing to the imaging
// library. UTF-8 text, lines ending CR LF:
//     [Infos] / Selections=n / menu="<menu video>" / (empty line)
//     per button i = 0..n-1: [i] / TopLeft=x,top / RightBottom=x+cw,bottom-1 / Width=cw /
//     Height=bottom-1-top / file="<title video>" / LineWidth=1 / (empty line)
#include "disc/MenuLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

inline constexpr char kMenuIniName[] = "vizavivura.ini";
inline constexpr char kMenuVideoName[] = "vizavivura.mpg";

// The text for `layout`, whose buttons play `files` (same count, same order). Paths are
// written as they are; callers refuse paths with line breaks or double quotes first.
QByteArray MenuIniText(const MenuLayout& layout, const QString& menuVideo, const QStringList& files);

// One button as the description gives it.
struct MenuIniButton {
    int left = 0;
    int top = 0;
    int right = 0;  // RightBottom's x
    int bottom = 0; // RightBottom's y (the last line of the area)
    int lineWidth = 1;
    QString file;
};

struct MenuIniContent {
    QString menuVideo;
    std::vector<MenuIniButton> buttons;
};

// Reads a description; nullopt with `error` set when it is not one (a missing section, a
// button count that disagrees with Selections, a button without a file).
std::optional<MenuIniContent> ParseMenuIni(const QByteArray& text, QString* error);

// True when `path` can be written into the description unchanged.
bool MenuIniPathIsSafe(const QString& path);
