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
// The same for a page with a bottom row: `buttons` are the page's videos, then its Previous,
// Next and Play all buttons (`pageButtons` of them, 0 to 3, in a row below the videos). Down
// from the bottom of a column and up from its top reach the row's button nearest the column;
// from a row's button, up and down go to the bottom and top of that column, left and right
// to its neighbours in the row.
std::vector<DvdButtonLinks> LinkMenuPageButtons(const std::vector<DvdMenuButtonArea>& buttons, int pageButtons);

// spumux: one still subpicture with the two pictures (placed at `offset` on the frame) and a
// button per area (b1..bn; areas in frame coordinates, written relative to the pictures).
// The last `pageButtons` areas are the bottom row's (see LinkMenuPageButtons).
QString SpumuxXml(const std::vector<DvdMenuButtonArea>& buttons, bool pal, const QString& highlightPng,
                  const QString& selectPng, QPoint offset = {}, int pageButtons = 0);

// One title of the disc.
struct DvdTitle {
    QString file;
    bool wide = false;            // a 16:9 picture (else 4:3)
    std::vector<double> chapters; // chapter starts in seconds, the first at 0; fewer than two: one chapter
    // Languages (ISO 639-1, empty when unknown) of the file's audio and subpicture streams, in
    // stream order; a title set holds titles whose languages agree. Empty lists: not stated.
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    // The subpicture stream selected when the title starts (-1: the first), and whether it is shown;
    // a selected stream that is not shown still shows its forced pictures.
    int subtitleStream = -1;
    bool subtitleShown = false;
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

// One page of the video manager's title menu: buttons b1.. play titles firstTitle..
// (1-based, `titleCount` of them), then Previous and Next when the page has them.
struct DvdMenuPageXml {
    QString vob;
    int firstTitle = 1;
    int titleCount = 0;
    bool previous = false;
    bool next = false;
    bool playAll = false; // after Previous and Next: plays every title from the first
};

// What happens around the titles of a disc with a menu.
struct DvdMenuFlow {
    bool afterTitleNext = false; // a title's end starts the next one (the last returns to the menu)
    bool loop = false;           // the menu videos play round and round (music) instead of standing still
    bool wideMenu = false;       // the menu pictures are 16:9
};
// dvdauthor for a menu of pages (menus 1..P of the video manager, the first shown first):
// every title returns to the page that holds its button, that button highlighted; Previous
// and Next go to the page before and after with their own button highlighted. The button a
// page shows is passed in g1 (g0 is the menu-less disc's); the page of the title being
// played is kept in g2, so that the MENU key leads there. No pages: as above without a menu.
// Play all sets g3 to 1 and starts title 1; while g3 is 1 (or always, with afterTitleNext)
// a title's end passes the next title's number in g0 to the first page, which starts it.
QString DvdAuthorXml(const std::vector<DvdMenuPageXml>& pages, const std::vector<DvdTitle>& titles, bool pal,
                     const DvdMenuFlow& flow = {});

QString XmlEscaped(const QString& text);
