// The button pictures of the skin, state by state.
#include "ui/skin/Skin.h"
#include "ui/skin/SkinLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace skin {

namespace {

// The four pictures each button kind gets; every Paint function below branches on these.
enum State { Normal, Hover, Pressed, Disabled };

// Fill, edge and corners of a rounded box: top and bottom are the ends of a vertical gradient, and
// border is the 1-pixel outline.
struct BoxStyle {
    QColor top, bottom, border;
    qreal radius = 4;
    // With gloss, the upper half gets a white sheen; without it, a single white highlight line
    // runs under the top edge.
    bool gloss = false;
};

QPixmap NewPicture(QSize size) {
    return NewPixmap(size);
}

// Draws the box inset by half a pixel so its 1-pixel border falls on pixel centres and stays sharp
// with antialiasing; a 100x30 rect gives a box from (0.5, 0.5) of size 99x29.
void PaintBox(QPainter& p, const QRectF& r, const BoxStyle& s) {
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, s.top);
    g.setColorAt(1, s.bottom);
    p.setPen(QPen(s.border, 1));
    p.setBrush(g);
    p.drawRoundedRect(box, s.radius, s.radius);
    if (s.gloss) {
        // The gloss starts one pixel inside and covers 48% of the box height, e.g. 29 * 0.48 =
        // 13.92 pixels, with corners one smaller so it stays within the outline.
        const QRectF upper(box.left() + 1, box.top() + 1, box.width() - 2, box.height() * 0.48);
        QLinearGradient gl(upper.topLeft(), upper.bottomLeft());
        gl.setColorAt(0, QColor(255, 255, 255, 80));
        gl.setColorAt(1, QColor(255, 255, 255, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(gl);
        p.drawRoundedRect(upper, s.radius - 1, s.radius - 1);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        // The highlight stops a radius short of each side so it does not run over the rounded
        // corners.
        p.drawLine(QPointF(box.left() + s.radius, box.top() + 1),
                   QPointF(box.right() - s.radius, box.top() + 1));
    }
}

// The glyph and the text of a button, centred together in `r`.
void PaintContent(QPainter& p, const QRectF& r, SkinGlyph glyph, qreal glyphSize, const QString& text,
                  const QFont& font, const QColor& textColor, const QColor& glyphColor,
                  qreal glyphOpacity = 1) {
    // The 7-pixel gap is only added when both a glyph and text are present, so a lone glyph or
    // lone text is centred exactly.
    const qreal gap = glyph != SkinGlyph::None && !text.isEmpty() ? 7 : 0;
    const qreal gw = glyph != SkinGlyph::None ? glyphSize : 0;
    const qreal tw = text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text);
    // Centres the whole run of glyph, gap and text: for r 120 wide, glyph 18 and text 50, left =
    // (120 - 18 - 7 - 50) / 2 = 22.5, and the text starts at 22.5 + 18 + 7 = 47.5.
    const qreal left = r.left() + (r.width() - gw - gap - tw) / 2;
    if (glyph != SkinGlyph::None) {
        // save and restore keep the glyph's opacity from dimming the text drawn after it.
        p.save();
        p.setOpacity(glyphOpacity);
        DrawGlyph(p, glyph, QRectF(left, r.center().y() - glyphSize / 2, glyphSize, glyphSize), glyphColor);
        p.restore();
    }
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(textColor);
        // The text box is two pixels wider than the measured advance so rounding does not clip the
        // last character.
        p.drawText(QRectF(left + gw + gap, r.top(), tw + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
    }
}

// Push and dialog buttons: a light gradient box whose colours come from the state; dialogDefault
// adds a darker border and an inner ring, except when disabled.
QPixmap PaintPush(QSize size, State st, const QString& text, SkinGlyph glyph, bool dialogDefault) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    BoxStyle s;
    switch (st) {
    case Normal:
        s = {QColor(252, 253, 255), QColor(220, 227, 238), QColor(150, 165, 192)};
        break;
    case Hover:
        s = {QColor(255, 255, 255), QColor(229, 237, 249), color::kAccent};
        break;
    case Pressed:
        s = {QColor(196, 208, 227), QColor(218, 226, 238), QColor(104, 126, 166)};
        break;
    case Disabled:
        s = {QColor(240, 242, 246), QColor(232, 235, 240), QColor(196, 203, 214)};
        break;
    }
    // The default border overrides the state's border after the switch, so hover and pressed
    // default buttons keep it too.
    if (dialogDefault && st != Disabled)
        s.border = color::kAccentDark;
    PaintBox(p, QRectF(QPointF(0, 0), QSizeF(size)), s);
    if (dialogDefault && st != Disabled) {
        p.setPen(QPen(QColor(120, 150, 200, 120), 1));
        p.setBrush(Qt::NoBrush);
        // The ring sits 1.5 pixels in, just inside the outline, with radius 3 to follow the outer
        // corners.
        p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 3, 3);
    }
    // The pressed picture shifts the content one pixel right and down so the label looks pushed
    // in.
    const QRectF content =
        QRectF(0, 0, size.width(), size.height()).translated(st == Pressed ? 1 : 0, st == Pressed ? 1 : 0);
    const QColor textColor = st == Disabled ? QColor(150, 158, 172) : color::kText;
    // The glyph is at most 18 pixels and keeps 5 pixels above and below: a 24-pixel-high button
    // gets a 14-pixel glyph, and a 30-pixel one gets 18.
    const qreal glyphSize = qMin<qreal>(18, size.height() - 10);
    PaintContent(p, content, glyph, glyphSize, text, SkinFont(13, QFont::DemiBold), textColor,
                 st == Disabled ? QColor(160, 168, 182) : color::kAccent, st == Disabled ? 0.4 : 1);
    p.end();
    return pm;
}

// Large action buttons: a glossy blue box, or red with danger, with 7-pixel corners, white bold
// text and a shadow beneath.
QPixmap PaintBig(QSize size, State st, const QString& text, SkinGlyph glyph, bool danger) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor top = danger ? QColor(222, 108, 94) : QColor(106, 148, 212);
    const QColor bottom = danger ? QColor(166, 56, 46) : QColor(54, 90, 152);
    const QColor border = danger ? QColor(120, 34, 28) : QColor(36, 62, 108);
    BoxStyle s{top, bottom, border, 7, true};
    switch (st) {
    case Normal:
        break;
    case Hover:
        s.top = top.lighter(112);
        s.bottom = bottom.lighter(115);
        break;
    case Pressed:
        // Pressed turns the gradient upside down and drops the gloss so the box looks sunken.
        s.top = bottom;
        s.bottom = top.darker(105);
        s.gloss = false;
        break;
    case Disabled:
        // Disabled replaces the whole colour set with greys but keeps radius 7 and the gloss.
        s = {QColor(190, 198, 212), QColor(166, 176, 194), QColor(140, 150, 170), 7, true};
        break;
    }
    // A soft drop shadow under the button.
    p.setPen(Qt::NoPen);
    // The bottom two pixels are kept for the shadow: it starts at y 2 and reaches the bottom,
    // while the box above ends two pixels short; pressed halves its alpha from 40 to 20.
    p.setBrush(QColor(20, 30, 50, st == Pressed ? 20 : 40));
    p.drawRoundedRect(QRectF(1, 2, size.width() - 2, size.height() - 2), 7, 7);
    PaintBox(p, QRectF(0, 0, size.width(), size.height() - 2), s);
    // Content is centred in the box alone, not in the shadow strip.
    const QRectF content = QRectF(0, 0, size.width(), size.height() - 2).translated(0, st == Pressed ? 1 : 0);
    const QColor textColor = st == Disabled ? QColor(236, 239, 244) : Qt::white;
    PaintContent(p, content, glyph, 22, text, SkinFont(16, QFont::Bold), textColor,
                 st == Disabled ? QColor(236, 239, 244) : Qt::white);
    p.end();
    return pm;
}

// A tab with rounded upper corners and an open bottom, drawn from 4 pixels down so the top rows
// stay empty.
QPixmap PaintTab(QSize size, State st, const QString& text, SkinGlyph glyph) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // r.bottom() is size.height() + 0.5 and the path ends one pixel below that, so the edge that
    // closes the path falls outside the picture and the tab shows no bottom border.
    const QRectF r(0.5, 4.5, size.width() - 1, size.height() - 4);
    QPainterPath path;
    const qreal rad = 7;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + rad);
    // Each arcTo sweeps a clockwise quarter turn: 180 to 90 degrees for the upper-left corner, and
    // 90 to 0 for the upper-right one.
    path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
    path.lineTo(r.right() - rad, r.top());
    path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
    path.lineTo(r.right(), r.bottom() + 1);
    QColor textColor = color::kBandText;
    QColor glyphColor = QColor(190, 208, 240);
    // Pressed is the selected tab: an opaque light fill with a dark outline and heading-coloured
    // text, unlike the translucent white of the other states.
    if (st == Pressed) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(247, 249, 253));
        g.setColorAt(1, color::kBodyTop);
        p.setPen(QPen(QColor(20, 28, 44), 1));
        p.setBrush(g);
        p.drawPath(path);
        textColor = color::kHeading;
        glyphColor = color::kAccent;
    } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // Hover uses 56 and the other states 26, giving alpha from 70 down to 28, or from 40 down
        // to 13.
        const int a = st == Hover ? 56 : 26;
        g.setColorAt(0, QColor(255, 255, 255, a + 14));
        g.setColorAt(1, QColor(255, 255, 255, a / 2));
        p.setPen(QPen(QColor(255, 255, 255, st == Hover ? 90 : 50), 1));
        p.setBrush(g);
        p.drawPath(path);
        if (st == Disabled) {
            textColor = QColor(150, 162, 186);
            glyphColor = QColor(130, 142, 168);
        }
    }
    // Content is centred in the tab's area below the 4-pixel top margin.
    PaintContent(p, QRectF(0, 4, size.width(), size.height() - 4), glyph, 20, text, SkinFont(14, QFont::Bold),
                 textColor, glyphColor, st == Disabled ? 0.5 : 1);
    p.end();
    return pm;
}

// A translucent button for the title band; between states only the white alpha and the text colour
// change.
QPixmap PaintBandButton(QSize size, State st, const QString& text, SkinGlyph glyph) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Alpha is 18 when pressed, 60 on hover and 30 for normal and disabled, so pressed fades from
    // 34 to 9.
    const int a = st == Pressed ? 18 : st == Hover ? 60 : 30;
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(255, 255, 255, a + 16));
    g.setColorAt(1, QColor(255, 255, 255, a / 2));
    p.setPen(QPen(QColor(255, 255, 255, st == Hover ? 110 : 60), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    const QColor c = st == Disabled ? QColor(150, 162, 186) : color::kBandText;
    PaintContent(p, QRectF(0, st == Pressed ? 1 : 0, size.width(), size.height()), glyph, 16, text,
                 SkinFont(13, QFont::DemiBold), c, c);
    p.end();
    return pm;
}

// Title-bar buttons: normal and disabled draw only the glyph, while hover and pressed add a filled
// box, red for close.
QPixmap PaintCaptionButton(QSize size, State st, SkinGlyph glyph, bool close) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor glyphColor = color::kBandText;
    if (st == Hover || st == Pressed) {
        QColor fill = close ? QColor(212, 70, 58) : QColor(255, 255, 255, 48);
        if (st == Pressed)
            fill = close ? QColor(170, 44, 36) : QColor(255, 255, 255, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 4, 4);
        glyphColor = Qt::white;
    } else if (st == Disabled) {
        glyphColor = QColor(150, 162, 186);
    }
    // The glyph is inset 6 pixels at the sides and 4 at top and bottom, so a 26x22 button gets a
    // 14x22 rect that DrawGlyph squares to 14x14.
    DrawGlyph(p, glyph, QRectF(0, 0, size.width(), size.height()).adjusted(6, 4, -6, -4), glyphColor);
    p.end();
    return pm;
}

// Uses the push button's palette with radius 5, and a glyph but no text.
QPixmap PaintMedia(QSize size, State st, SkinGlyph glyph) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    BoxStyle s{QColor(252, 253, 255), QColor(220, 227, 238), QColor(150, 165, 192), 5};
    if (st == Hover)
        s = {QColor(255, 255, 255), QColor(229, 237, 249), color::kAccent, 5};
    else if (st == Pressed)
        s = {QColor(196, 208, 227), QColor(218, 226, 238), QColor(104, 126, 166), 5};
    else if (st == Disabled)
        s = {QColor(240, 242, 246), QColor(232, 235, 240), QColor(196, 203, 214), 5};
    PaintBox(p, QRectF(0, 0, size.width(), size.height()), s);
    // The glyph is square with a 6-pixel margin above and below: a 32-pixel-high button gets a
    // 20-pixel glyph, centred horizontally and moved one pixel right and down when pressed.
    const qreal g = size.height() - 12;
    DrawGlyph(p, glyph,
              QRectF((size.width() - g) / 2 + (st == Pressed ? 1 : 0), 6 + (st == Pressed ? 1 : 0), g, g),
              st == Disabled ? QColor(170, 178, 192) : QColor(52, 72, 108));
    p.end();
    return pm;
}

// A radio circle with an optional dot; selected is separate from the state so both selected and
// unselected pictures can be made.
QPixmap PaintRadio(QSize size, State st, bool selected) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The diameter is the smaller side less 2, centred: a 16x16 picture gives d 14 at (1, 1) and a
    // dot radius of 0.27 * 14 = 3.78.
    const qreal d = qMin(size.width(), size.height()) - 2;
    const QRectF r((size.width() - d) / 2, (size.height() - d) / 2, d, d);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, st == Disabled ? QColor(236, 238, 242) : QColor(226, 232, 242));
    g.setColorAt(1, st == Disabled ? QColor(244, 246, 248) : Qt::white);
    const QColor border = st == Disabled ? QColor(190, 198, 210)
                          : st == Hover  ? color::kAccent
                                         : QColor(120, 136, 166);
    p.setPen(QPen(border, st == Hover ? 1.5 : 1));
    p.setBrush(g);
    p.drawEllipse(r);
    if (selected) {
        // The dot's gradient centre lies up and left of the circle centre, so its lighter end
        // gives a highlight towards the top left.
        QRadialGradient dot(r.center() - QPointF(d * 0.08, d * 0.1), d * 0.32);
        const QColor c = st == Disabled ? QColor(160, 170, 188) : color::kAccent;
        dot.setColorAt(0, c.lighter(150));
        dot.setColorAt(1, c.darker(110));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(r.center(), d * 0.27, d * 0.27);
    }
    p.end();
    return pm;
}

// Text only, with no box: grey when disabled, the normal text colour when Normal, and accent on
// hover or press.
QPixmap PaintFormatLabel(QSize size, State st, const QString& text) {
    QPixmap pm = NewPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(SkinFont(11, QFont::Bold));
    p.setPen(st == Disabled ? QColor(160, 168, 182) : st == Normal ? color::kText : color::kAccent);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.end();
    return pm;
}

// Maps each kind and state to its painter; Push and Dialog share the plain push look.
QPixmap PaintState(SkinButtonKind kind, QSize size, State st, const QString& text, SkinGlyph glyph) {
    switch (kind) {
    case SkinButtonKind::Tab:
        return PaintTab(size, st, text, glyph);
    case SkinButtonKind::Push:
    case SkinButtonKind::Dialog:
        return PaintPush(size, st, text, glyph, false);
    case SkinButtonKind::DialogDefault:
        return PaintPush(size, st, text, glyph, true);
    case SkinButtonKind::Primary:
        return PaintBig(size, st, text, glyph, false);
    case SkinButtonKind::Danger:
        return PaintBig(size, st, text, glyph, true);
    case SkinButtonKind::Band:
        return PaintBandButton(size, st, text, glyph);
    case SkinButtonKind::Caption:
        return PaintCaptionButton(size, st, glyph, false);
    case SkinButtonKind::CaptionClose:
        return PaintCaptionButton(size, st, glyph, true);
    case SkinButtonKind::Media:
        return PaintMedia(size, st, glyph);
    // Radio has no pressed look of its own: pressed draws the hover circle with a dot, while the
    // other states draw no dot.
    case SkinButtonKind::Radio:
        // The pressed picture is the selected radio button.
        return PaintRadio(size, st == Pressed ? Hover : st, st == Pressed);
    case SkinButtonKind::FormatLabel:
        return PaintFormatLabel(size, st, text);
    }
    // Reached only for a kind value outside the listed cases; returns a null pixmap.
    return {};
}

} // namespace

QFont SkinFont(int pixelSize, QFont::Weight weight) {
    QFont f;
    // One family that the install script provides, so the look (and the layout tests) do
    // not change with whichever other font packages are present.
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // With hinting off, glyph shapes and advances are not snapped to the pixel grid, so measured
    // text widths do not vary with hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws a dark 2-pixel frame with a white dotted frame inside it; save and restore leave the
// caller's painter unchanged.
void DrawFocusMark(QPainter& painter, const QRect& rect) {
    painter.save();
    // Full opacity and no antialiasing keep the mark at full strength and pixel-crisp, even when
    // the caller has been painting faded content.
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color::kAccentDark, 2));
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    painter.restore();
}

// Readable name for a control id; format controls are tried first and get their format name, and
// unknown ids give an empty string.
QString ControlName(int controlId) {
    const int format = FormatOfControl(controlId);
    if (format >= 0)
        return FormatName(format) + QStringLiteral(" output format");
    switch (controlId) {
    case id::DiscFitLabel: return QStringLiteral("Playing time and disc fit");
    case id::TabConvert: return QStringLiteral("Convert tab");
    case id::TabClone: return QStringLiteral("Clone tab");
    case id::TabExtract: return QStringLiteral("Extract tab");
    case id::AddFile: return QStringLiteral("Add File");
    case id::RemoveFile: return QStringLiteral("Remove File");
    case id::Settings: return QStringLiteral("Settings");
    case id::Advanced: return QStringLiteral("Advanced");
    case id::SelectFolder: return QStringLiteral("Select Folder");
    case id::Convert: return QStringLiteral("Convert");
    case id::Clone: return QStringLiteral("Clone");
    case id::Extract: return QStringLiteral("Extract");
    case id::Stop: return QStringLiteral("Stop");
    case id::Help: return QStringLiteral("Help");
    case id::Play: return QStringLiteral("Play preview");
    case id::PreviewStop: return QStringLiteral("Stop preview");
    case id::Close: return QStringLiteral("Close");
    case id::Minimize: return QStringLiteral("Minimize");
    case id::QualitySlider: return QStringLiteral("Quality");
    case id::PreviewSlider: return QStringLiteral("Preview position");
    case id::FilesList: return QStringLiteral("Source files");
    // Both source drive lists share one name.
    case id::CloneSourceDrives: return QStringLiteral("Source drive");
    case id::CloneTargetDrives: return QStringLiteral("Target drive");
    case id::ExtractSourceDrives: return QStringLiteral("Source drive");
    case id::ExtractTitleChoice: return QStringLiteral("Title to extract");
    case id::Progress: return QStringLiteral("Progress");
    default: return QString();
    }
}

// All four states are painted up front; selectedDisabled is filled only for radio buttons, because
// their selected look comes from the pressed picture, which has no disabled counterpart.
ButtonPictures PaintButton(SkinButtonKind kind, QSize size, const QString& text, SkinGlyph glyph) {
    ButtonPictures b;
    b.normal = PaintState(kind, size, Normal, text, glyph);
    b.hover = PaintState(kind, size, Hover, text, glyph);
    b.pressed = PaintState(kind, size, Pressed, text, glyph);
    b.disabled = PaintState(kind, size, Disabled, text, glyph);
    if (kind == SkinButtonKind::Radio)
        b.selectedDisabled = PaintRadio(size, Disabled, true);
    return b;
}

ButtonPictures ButtonPicturesFor(int controlId) {
    // The size comes from the layout; an id with no rectangle there gives an empty size and so
    // empty pictures.
    const QSize size = SkinAnyRect(controlId).size();
    if (size.isEmpty())
        return {};
    // A non-negative format means the id belongs to an output format: its label id gets the format
    // name as text, and any other id of that format gets a radio button.
    if (const int format = FormatOfControl(controlId); format >= 0)
        return controlId == FormatLabelId(format)
                   ? PaintButton(SkinButtonKind::FormatLabel, size, FormatName(format))
                   : PaintButton(SkinButtonKind::Radio, size);
    // Ids not listed here, including several that ControlName names, get empty pictures.
    switch (controlId) {
    case id::TabConvert:
        return PaintButton(SkinButtonKind::Tab, size, QStringLiteral("Convert"), SkinGlyph::Film);
    case id::TabClone:
        return PaintButton(SkinButtonKind::Tab, size, QStringLiteral("Clone"), SkinGlyph::Discs);
    case id::TabExtract:
        return PaintButton(SkinButtonKind::Tab, size, QStringLiteral("Extract"), SkinGlyph::Extract);
    case id::AddFile:
        return PaintButton(SkinButtonKind::Push, size, QStringLiteral("Add File"), SkinGlyph::Plus);
    case id::RemoveFile:
        return PaintButton(SkinButtonKind::Push, size, QStringLiteral("Remove File"), SkinGlyph::Minus);
    case id::Settings:
        return PaintButton(SkinButtonKind::Push, size, QStringLiteral("Settings"), SkinGlyph::Gear);
    case id::SelectFolder:
        return PaintButton(SkinButtonKind::Push, size, QStringLiteral("Select Folder"), SkinGlyph::Folder);
    case id::Convert:
        return PaintButton(SkinButtonKind::Primary, size, QStringLiteral("Convert"), SkinGlyph::Convert);
    case id::Clone:
        return PaintButton(SkinButtonKind::Primary, size, QStringLiteral("Clone"), SkinGlyph::Discs);
    case id::Extract:
        return PaintButton(SkinButtonKind::Primary, size, QStringLiteral("Extract"), SkinGlyph::Extract);
    case id::Stop:
        return PaintButton(SkinButtonKind::Danger, size, QStringLiteral("Stop"), SkinGlyph::Stop);
    case id::Help:
        return PaintButton(SkinButtonKind::Band, size, QStringLiteral("Help"), SkinGlyph::Help);
    case id::Play:
        return PaintButton(SkinButtonKind::Media, size, QString(), SkinGlyph::Play);
    case id::PreviewStop:
        return PaintButton(SkinButtonKind::Media, size, QString(), SkinGlyph::Stop);
    case id::Close:
        return PaintButton(SkinButtonKind::CaptionClose, size, QString(), SkinGlyph::Close);
    case id::Minimize:
        return PaintButton(SkinButtonKind::Caption, size, QString(), SkinGlyph::Minimize);
    default:
        return {};
    }
}

// Painted at the Play button's size so these pictures can replace the play pictures on the same
// button.
ButtonPictures PauseButtonPictures() {
    return PaintButton(SkinButtonKind::Media, SkinAnyRect(id::Play).size(), QString(), SkinGlyph::Pause);
}

} // namespace skin
