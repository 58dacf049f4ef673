#pragma once
// Making the title menu of a DVD of two or more videos: the description "vizavivura.ini"
// and the menu video "vizavivura.mpg" (the drawn menu picture as MPEG-2 at 5000 kbit/s:
// three frames with silence, or a loop as long as the menu music with that music), both in
// one folder; a menu of several pages has one video per page ("vizavivura 2.mpg" ... for
// the pages after the first).
//
// Thread contract: the calling thread draws through the menu painter (disc/MenuPainting.h)
// and encodes; nothing is shared.
#include "disc/MenuLook.h"
#include "workflow/DiscProject.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

struct DiscLayout;

// A failure of the menu video or of its inputs; the DVD job reports it as "Authoring Error".
class dvd_menu_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the disc's menu is made of beyond its videos.
struct DvdMenuChoices {
    QStringList labels;  // the buttons' labels, one per video; empty: the entries' file names
    MenuLook look;       // heading, background, theme, Play all, 16:9
    QString music;       // an audio file played (looped) under the menu; empty: silence
    bool afterTitleNext = false; // a title's end starts the next title
};

// The menu's choices a disc project makes: its menu's heading, background, theme, music,
// Play all and what follows a title; its titles' own labels; a 16:9 menu when the disc's
// pictures are chosen 16:9.
DvdMenuChoices MenuChoicesFromProject(const DiscProject& project);
// The same from a run's plan (its titles' labels as planned, the project's menu).
DvdMenuChoices MenuChoicesFromLayout(const DiscLayout& layout, bool wide);

struct DvdMenuRequest {
    QString folder;            // where both files go (exists)
    bool pal = true;           // 720 x 576 at 25 frames/s, else 720 x 480 at 29.97
    QStringList entries;       // the input list's texts, one per button (labels come from them)
    QStringList convertedFiles; // the title each button plays, same order and count
    DvdMenuChoices choices;
};

// The labels of the buttons: the choices' own, else each entry's file name.
QStringList MenuButtonLabels(const DvdMenuRequest& request);

// The number of videos on each page of the menu (what PrepareMenu will draw), known before
// anything is drawn. Empty when there is no menu painter.
std::vector<int> MenuPageSizes(const DvdMenuRequest& request);

// Menu music: shorter than this is refused; longer than kMenuLoopMaxMs is cut (fading out);
// shorter than kMenuLoopMinMs is repeated whole until the loop is at least that long.
inline constexpr qint64 kMenuMusicMinMs = 1000;
inline constexpr qint64 kMenuLoopMinMs = 10000;
inline constexpr qint64 kMenuLoopMaxMs = 60000;
// Why `path` cannot be menu music (not a file, no sound, shorter than a second), or empty.
QString MenuMusicProblem(const QString& path);
// The length of the menu's loop with that music (ms); 0 when it cannot be used.
qint64 MenuLoopMs(qint64 musicMs);

// What makes the menu choices unusable, said before anything is encoded: a background that
// is not a picture or is too large, music that is not sound or is shorter than a second, a
// theme we do not have. Empty when they can be used; `warnings` (may be null) gets what will
// be used in another way (a heading cut to length, characters no font has). Needs the menu
// painter (without one: that no menu can be drawn).
QString DvdMenuRefusal(const DvdMenuChoices& choices, const QStringList& labels, QStringList* warnings = nullptr);

// Writes "vizavivura.ini" and "vizavivura.mpg" into the folder. Returns 1 when done, 0 when
// the description file cannot be created. Throws dvd_menu_error when a converted file is
// missing, the counts disagree, the background or music cannot be used or the menu video
// cannot be made (nothing half-written stays).
int PrepareMenu(const DvdMenuRequest& request);
