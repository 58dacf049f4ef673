#pragma once
// The control files of one build: the spumux description of the menu buttons and the
// dvdauthor description of the disc. Pure text; every path is escaped for XML.
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

struct DvdMenuButtonArea {
    QRect area; // inclusive corners as the menu description gives them
};

// Neighbours of each button for the remote's arrow keys, 0-based indices.
struct DvdButtonLinks {
    int up, down, left, right;
};
std::vector<DvdButtonLinks> LinkMenuButtons(const std::vector<DvdMenuButtonArea>& buttons);

// spumux: one still subpicture with the two pictures (placed at `offset` on the frame) and a
// button per area (b1..bn; areas in frame coordinates, written relative to the pictures).
QString SpumuxXml(const std::vector<DvdMenuButtonArea>& buttons, bool pal, const QString& highlightPng,
                  const QString& selectPng, QPoint offset = {});

// One title of the disc.
struct DvdTitle {
    QString file;
    bool wide = false;            // a 16:9 picture (else 4:3)
    std::vector<double> chapters; // chapter starts in seconds, the first at 0; fewer than two: one chapter
};

// dvdauthor: with a menu (menuVob non-empty), the video manager's title menu with button
// bN jumping to title N, shown first, each title returning to it at its end; without one,
// the titles play one after another from the first. Titles are numbered in list order; a
// run of titles of one picture shape shares a title set (a title set has one video
// attribute), 16:9 ones letterboxed on a 4:3 screen. With a menu, each title set's root
// menu leads to the title menu, so the remote's MENU key brings it back as TITLE does.
QString DvdAuthorXml(const QString& menuVob, int buttonCount, const std::vector<DvdTitle>& titles, bool pal);
// dvdauthor's chapter list: "0,5:00,10:00.5".
QString DvdChapterList(const std::vector<double>& starts);

QString XmlEscaped(const QString& text);
