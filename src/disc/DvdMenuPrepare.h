#pragma once
// Making the title menu of a DVD of two or more videos: the description "vizavivura.ini"
// and the menu video "vizavivura.mpg" (three frames of the drawn menu picture, MPEG-2 at
// 5000 kbit/s), both in one folder; a menu of several pages has one video per page
// ("vizavivura 2.mpg" ... for the pages after the first).
//
// Thread contract: the calling thread draws through the menu painter (disc/MenuPainting.h)
// and encodes; nothing is shared.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A failure of the menu video or of its inputs; the DVD job reports it as "Authoring Error".
class dvd_menu_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DvdMenuRequest {
    QString folder;            // where both files go (exists)
    bool pal = true;           // 720 x 576 at 25 frames/s, else 720 x 480 at 29.97
    QStringList entries;       // the input list's texts, one per button (labels come from them)
    QStringList convertedFiles; // the title each button plays, same order and count
};

// The number of videos on each page of the menu of `count` videos (what PrepareMenu will
// draw), known before anything is drawn.
std::vector<int> MenuPageSizes(bool pal, int count);

// Writes "vizavivura.ini" and "vizavivura.mpg" into the folder. Returns 1 when done, 0 when
// the description file cannot be created. Throws dvd_menu_error when a converted file is
// missing, the counts disagree or the menu video cannot be made (nothing half-written stays).
int PrepareMenu(const DvdMenuRequest& request);
