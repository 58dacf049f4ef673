#pragma once
#include <QPainter>
// The program's skin: every picture of the skinned window and dialogs is painted here
// at run time (no image files). Outside areas of shaped pictures are filled with the
// mask colour, which the windows cut away.
#include "ui/skin/SkinGlyphs.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace skin {

// Pictures are painted for the screens' pixel ratio and measured in window pixels.
qreal PixelRatio();
// A transparent picture of `size` window pixels at the screens' pixel ratio.
QPixmap NewPixmap(QSize size);
// The size of a picture in window pixels.
QSize LogicalSize(const QPixmap& picture);

// Colours of the skin.
namespace color {
inline const QColor kMask(255, 0, 255); // left out of the window shape
inline const QColor kFrame(28, 37, 56); // outer window border
inline const QColor kBandTop(72, 90, 126);
inline const QColor kBandBottom(40, 52, 78);
inline const QColor kBodyTop(228, 233, 241);
inline const QColor kBodyBottom(204, 213, 226);
inline const QColor kPanel(247, 249, 252);
inline const QColor kPanelBorder(160, 173, 196);
inline const QColor kHeading(40, 56, 86);
inline const QColor kText(30, 38, 52);
inline const QColor kMutedText(98, 110, 132);
inline const QColor kAccent(70, 108, 168);
inline const QColor kAccentDark(44, 74, 124);
inline const QColor kSelection(161, 174, 204); // list selection (13414049)
inline const QColor kWarning(168, 42, 30);     // a warning in the window's own text
inline const QColor kBandText(236, 241, 250);
inline const QColor kBandMutedText(178, 192, 218);
} // namespace color

// The keyboard focus mark of a skinned control: a two-pixel accent frame with a light
// inner line, seen on light panels and on the dark band alike.
void DrawFocusMark(QPainter& painter, const QRect& rect);

// The name a screen reader gives a skinned control of the main window (its text, or
// what its picture shows).
QString ControlName(int controlId);

// The skin's fonts: DejaVu Sans (installed with the program's dependencies), size in pixels.
QFont SkinFont(int pixelSize, QFont::Weight weight = QFont::Normal);

enum class SkinButtonKind {
    Tab,          // a tab selector in the top band (pressed = the tab shown)
    Push,         // an ordinary button in a panel (glyph and text)
    Primary,      // the big action button (Convert, Clone, Extract)
    Danger,       // the big Stop button
    Band,         // a light-on-dark button in the top band (Help)
    Caption,      // Close / Minimize of the window (glyph only)
    CaptionClose, // the Close button: red when hovered
    Media,        // the preview's Play, Pause and Stop (glyph only)
    Radio,        // a round radio indicator (pressed = selected)
    FormatLabel,  // a format name beside a radio button
    Dialog,       // a text button of a dialog
    DialogDefault // the default button of a dialog
};

// The pictures of one button state by state; a null picture falls back to `normal`
// (`selectedDisabled`, a held-selected button that is disabled, falls back to `pressed`).
struct ButtonPictures {
    QPixmap normal, hover, pressed, disabled, selectedDisabled;
};

// Paints the four pictures of a button of the given size.
ButtonPictures PaintButton(SkinButtonKind kind, QSize size, const QString& text = QString(),
                           SkinGlyph glyph = SkinGlyph::None);
// The pictures of a skinned button of the main window by control number (its size and
// look come from the layout); empty pictures for an unknown control.
ButtonPictures ButtonPicturesFor(int controlId);
// The picture set of the preview's Play button while playing (a pause symbol).
ButtonPictures PauseButtonPictures();

// The top band of the main window (kWindowWidth × kBandHeight).
QPixmap BasePicture();
// The body below the band for one tab (kWindowWidth × (kWindowHeight − kBandHeight)).
QPixmap TabPicture(int tab);
// The composed background of one tab: the band above the tab's body.
QPixmap ComposeBackground(const QPixmap& base, const QPixmap& tabPicture);

// Slider pictures. `quality` picks the quality slider's look (ticks, pill thumb),
// otherwise the preview slider's (thin groove, round thumb).
QPixmap SliderTrack(QSize size, bool quality, bool filled);
QPixmap SliderThumb(bool quality, bool pressed);
QSize SliderThumbSize(bool quality);
// The vertical centre of the groove in a slider of the given height.
int SliderGrooveY(bool quality, int height);

// The two pictures of the progress bar (empty and filled) at the bar's size.
QPixmap ProgressEmpty(QSize size);
QPixmap ProgressFull(QSize size);

// The background of a small skinned dialog: a title band of `bandHeight` with the
// program icon and the caption, a light body, rounded corners in the mask colour.
QPixmap DialogBackground(QSize size, const QString& caption, int bandHeight);

// The program icon (a disc with a play symbol) at any size, and as a QIcon.
QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();

// An icon for the owner-drawn lists: a film frame for input files, a disc otherwise.
QPixmap ListIcon(int kind, int size);

} // namespace skin
