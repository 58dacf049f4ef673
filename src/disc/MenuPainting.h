#pragma once
// The DVD menu's drawing behind one seam, so that only a program that makes DVD menus loads
// the display libraries: the title menu's picture and the buttons' pictures for spumux.
// The window program sets the painter it links (disc/paint); the command-line program loads
// it as a module when a run may make a DVD.
//
// Thread contract: set the painter once, before any job runs; the functions need the
// application object the painter came with (a QGuiApplication) and may then be called from
// any thread.
#include "disc/MenuIni.h"
#include "disc/MenuLayout.h"
#include "workflow/videolib/Picture.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

struct MenuPaintingApi {
    // The title menu for `labels` (one per video) on the TV system's frame, 720 x 576 (PAL)
    // or 720 x 480 (NTSC): one picture per page in the engine's pixel form, and the pages'
    // buttons' places.
    void (*drawMenu)(bool pal, const QStringList& labels, std::vector<videolib::Picture>& pictures,
                     MenuLayout& layout);
    // One button picture for spumux saved as PNG at `path`: a frame of colour `argb`
    // (0xAARRGGBB) round each button on a transparent page that covers `page` of the frame.
    bool (*writeButtonPicture)(const QString& path, const QRect& page, const std::vector<MenuIniButton>& buttons,
                               unsigned int argb);
};

void SetMenuPainting(const MenuPaintingApi* painter);
// The painter, or nullptr when this program has none (then no menu can be made; `why`
// says so in a sentence for the log and the user).
const MenuPaintingApi* MenuPainting(QString* why = nullptr);
