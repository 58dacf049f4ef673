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
#include "disc/MenuLook.h"
#include "workflow/videolib/Picture.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

struct MenuPaintingApi {
    // The title menu for `labels` (one per video) on the TV system's frame, 720 x 576 (PAL)
    // or 720 x 480 (NTSC), looking as `look` says: one picture per page in the engine's pixel
    // form, and the pages' buttons' places. `error` (may be null) gets why the background
    // picture could not be used (the plain one is drawn instead).
    void (*drawMenu)(bool pal, const MenuLook& look, const QStringList& labels, std::vector<videolib::Picture>& pictures,
                     MenuLayout& layout, QString* error);
    // The places drawMenu will give the buttons, without drawing.
    MenuLayout (*layOutMenu)(bool pal, const MenuLook& look, const QStringList& labels);
    // One button picture for spumux saved as PNG at `path`: a frame of colour `argb`
    // (0xAARRGGBB) round each button on a transparent page that covers `page` of the frame.
    bool (*writeButtonPicture)(const QString& path, const QRect& page, const std::vector<MenuIniButton>& buttons,
                               unsigned int argb);
    // What is wrong with `look` before anything is drawn or encoded: a background that is not
    // a picture or is too large, a theme we do not have. Empty when nothing is; `warnings`
    // (may be null) gets what is used in another way (a heading cut to length, characters no
    // installed font has).
    QString (*checkLook)(const MenuLook& look, const QStringList& labels, QStringList* warnings);
    // The pages as PNG files "menu 1.png", "menu 2.png", ... in `folder` (exists), listed in
    // `files`; false with `error` set when one cannot be written.
    bool (*writePreview)(bool pal, const MenuLook& look, const QStringList& labels, const QString& folder,
                         QStringList* files, QString* error);
};

void SetMenuPainting(const MenuPaintingApi* painter);
// The painter, or nullptr when this program has none (then no menu can be made; `why`
// says so in a sentence for the log and the user).
const MenuPaintingApi* MenuPainting(QString* why = nullptr);
