// Smaller pictures of the skin: slider, progress bar, dialog background and icons.
#include "ui/skin/Skin.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace skin {

// Falls back to 1 when there is no application object or the reported ratio is not positive. Every
// pixmap below is built at this ratio.
qreal PixelRatio() {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

// Allocates device pixels, rounded up, and keeps the size in logical units. For example, 15x15 at
// ratio 1.5 gives a 23x23 pixmap. It is filled transparent so that the unpainted corners stay
// see-through.
QPixmap NewPixmap(QSize size) {
    const qreal ratio = PixelRatio();
    QPixmap pm(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    return pm;
}

// The size in logical units, which undoes the pixel ratio applied in NewPixmap.
QSize LogicalSize(const QPixmap& picture) {
    return picture.deviceIndependentSize().toSize();
}

// The quality slider's groove sits at a fixed y of 9 so the notches have room below it. Other
// sliders centre the groove vertically.
int SliderGrooveY(bool quality, int height) {
    return quality ? 9 : height / 2;
}
QSize SliderThumbSize(bool quality) {
    return quality ? QSize(13, 19) : QSize(15, 15);
}

// The inset is half the thumb's width, so that the thumb's centre can reach both ends. The groove
// extends 2 px beyond each inset. For the quality thumb (13 px wide), the inset is 6 and the
// groove runs from x 4 with width size.width() - 8. The filled and unfilled variants differ only
// in colours.
QPixmap SliderTrack(QSize size, bool quality, bool filled) {
    QPixmap pm = NewPixmap(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int inset = SliderThumbSize(quality).width() / 2;
    const qreal grooveH = quality ? 6 : 5;
    const qreal cy = SliderGrooveY(quality, size.height());
    const QRectF groove(inset - 2, cy - grooveH / 2, size.width() - 2 * inset + 4, grooveH);
    QLinearGradient g(groove.topLeft(), groove.bottomLeft());
    if (filled) {
        g.setColorAt(0, QColor(92, 132, 196));
        g.setColorAt(1, QColor(60, 98, 160));
        p.setPen(QPen(QColor(44, 74, 124), 1));
    } else {
        g.setColorAt(0, QColor(176, 188, 208));
        g.setColorAt(1, QColor(226, 231, 240));
        p.setPen(QPen(QColor(132, 146, 172), 1));
    }
    p.setBrush(g);
    p.drawRoundedRect(groove, grooveH / 2, grooveH / 2);
    if (quality) {
        // Ten notches for the positions 0..9.
        p.setPen(QPen(QColor(128, 140, 164), 1));
        for (int i = 0; i <= 9; ++i) {
            // The notches are spread evenly between the insets, and +0.5 puts the 1 px line on
            // pixel centres. For width 196 the step is 183 / 9 ≈ 20.3, so notch 0 is at x 6.5 and
            // notch 9 at 189.5. The end notches are 5 px long and the others 3.
            const qreal x = inset + i * (size.width() - 2 * inset - 1) / 9.0 + 0.5;
            p.drawLine(QPointF(x, cy + 6), QPointF(x, cy + (i == 0 || i == 9 ? 11 : 9)));
        }
    }
    p.end();
    return pm;
}

QPixmap SliderThumb(bool quality, bool pressed) {
    const QSize size = SliderThumbSize(quality);
    QPixmap pm = NewPixmap(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shrinking the rectangle by half a pixel keeps the 1 px outline on whole pixels inside the
    // pixmap.
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, pressed ? QColor(210, 222, 240) : Qt::white);
    g.setColorAt(1, pressed ? QColor(160, 180, 214) : QColor(206, 215, 230));
    p.setPen(QPen(pressed ? color::kAccentDark : QColor(92, 108, 140), 1));
    p.setBrush(g);
    if (quality) {
        p.drawRoundedRect(r, 4, 4);
        p.setPen(QPen(QColor(120, 136, 166), 1));
        // Three grip lines, at the centre and 3 px above and below it.
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(r.left() + 3.5, r.center().y() + i * 3),
                       QPointF(r.right() - 3.5, r.center().y() + i * 3));
    } else {
        p.drawEllipse(r);
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? color::kAccentDark : color::kAccent);
        // A dot of radius 3 at the centre of the round thumb.
        p.drawEllipse(r.center(), 3, 3);
    }
    p.end();
    return pm;
}

QPixmap ProgressEmpty(QSize size) {
    QPixmap pm = NewPixmap(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from darker at the top to lighter at the bottom.
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(200, 208, 222));
    g.setColorAt(0.35, QColor(232, 236, 243));
    g.setColorAt(1, QColor(246, 248, 251));
    p.setPen(QPen(QColor(138, 152, 178), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    p.end();
    return pm;
}

QPixmap ProgressFull(QSize size) {
    QPixmap pm = NewPixmap(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 4, 4);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(124, 164, 222));
    g.setColorAt(0.5, QColor(78, 120, 188));
    g.setColorAt(1, QColor(56, 94, 158));
    // The shape is filled first. The clip then keeps the stripes and gloss inside the rounded
    // corners.
    p.fillPath(shape, g);
    p.save();
    p.setClipPath(shape);
    // Diagonal stripes and a gloss over the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    // Stripes start at x = -height, so the first slanted stripe already covers the left edge. Each
    // stripe is 7 px wide, with a new one every 16 px, and each slants by the full height.
    for (int x = -size.height(); x < size.width(); x += 16) {
        QPainterPath stripe;
        stripe.moveTo(x, size.height());
        stripe.lineTo(x + size.height(), 0);
        stripe.lineTo(x + size.height() + 7, 0);
        stripe.lineTo(x + 7, size.height());
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    // The gloss covers the upper 45% of the bar.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.45), QColor(255, 255, 255, 50));
    // The outline is drawn after the clip is removed, so the clip does not cut off half of its
    // pen.
    p.restore();
    p.setPen(QPen(QColor(40, 68, 118), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.end();
    return pm;
}

QPixmap DialogBackground(QSize size, const QString& caption, int bandHeight) {
    QPixmap pm = NewPixmap(size);
    // Pixels outside the rounded outline keep kMask.
    pm.fill(color::kMask);
    QPainter p(&pm);
    const QRectF all(0, 0, size.width(), size.height());
    QPainterPath outer;
    outer.addRoundedRect(all, 8, 8);
    // The outer shape is filled without antialiasing, so each edge pixel is either kFrame or
    // kMask, never a blend of the two.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outer, color::kFrame);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath inner;
    // The inner shape sits 1 px inside, leaving a 1 px kFrame border. The body gradient starts at
    // the bottom of the band.
    inner.addRoundedRect(all.adjusted(1, 1, -1, -1), 7, 7);
    QLinearGradient body(0, bandHeight, 0, size.height());
    body.setColorAt(0, color::kBodyTop);
    body.setColorAt(1, color::kBodyBottom);
    p.fillPath(inner, body);
    p.save();
    p.setClipPath(inner);
    QLinearGradient band(0, 0, 0, bandHeight);
    band.setColorAt(0, color::kBandTop);
    band.setColorAt(1, color::kBandBottom);
    p.fillRect(QRectF(0, 0, size.width(), bandHeight), band);
    // A white highlight over the upper half of the band.
    p.fillRect(QRectF(0, 0, size.width(), bandHeight / 2.0), QColor(255, 255, 255, 26));
    p.restore();
    p.setPen(QPen(QColor(20, 28, 44), 1));
    // The separator line sits on the last pixel row of the band.
    p.drawLine(QPointF(1, bandHeight - 0.5), QPointF(size.width() - 1, bandHeight - 0.5));
    // The icon is 14 px shorter than the band and drawn at y 7, leaving 7 px above and below it.
    // The caption starts 8 px after the icon.
    const int icon = bandHeight - 14;
    p.drawPixmap(10, 7, ProgramIconPixmap(icon));
    p.setFont(SkinFont(14, QFont::Bold));
    p.setPen(color::kBandText);
    p.drawText(QRect(18 + icon, 0, size.width() - 60 - icon, bandHeight), Qt::AlignLeft | Qt::AlignVCenter,
               caption);
    p.end();
    return pm;
}

QPixmap ProgramIconPixmap(int size) {
    QPixmap pm = NewPixmap(QSize(size, size));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate and radius below is a fraction of the size, so one drawing works at every
    // icon size. Pen widths never drop below 1 px.
    const qreal s = size;
    // Tile.
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(98, 136, 198));
    g.setColorAt(1, QColor(38, 62, 108));
    p.setPen(QPen(QColor(24, 38, 66), qMax<qreal>(1, s / 48)));
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(tile.left() + s * 0.04, tile.top() + s * 0.03, tile.width() - s * 0.08, s * 0.4),
                      s * 0.16, s * 0.16);
    // Disc.
    DrawGlyph(p, SkinGlyph::Disc, QRectF(s * 0.12, s * 0.12, s * 0.7, s * 0.7), QColor(150, 168, 200));
    // Play badge.
    const QRectF badge(s * 0.52, s * 0.52, s * 0.42, s * 0.42);
    QLinearGradient bg(badge.topLeft(), badge.bottomLeft());
    bg.setColorAt(0, QColor(255, 190, 80));
    bg.setColorAt(1, QColor(228, 124, 28));
    p.setPen(QPen(QColor(255, 255, 255), qMax<qreal>(1, s / 32)));
    p.setBrush(bg);
    p.drawEllipse(badge);
    DrawGlyph(p, SkinGlyph::Play, badge.adjusted(s * 0.1, s * 0.1, -s * 0.08, -s * 0.1), Qt::white);
    p.end();
    return pm;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Renders the icon at seven sizes so that QIcon can pick the nearest one.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}

// A kind of 32 draws the Film glyph; any other value draws Disc.
QPixmap ListIcon(int kind, int size) {
    QPixmap pm = NewPixmap(QSize(size, size));
    QPainter p(&pm);
    DrawGlyph(p, kind == 32 ? SkinGlyph::Film : SkinGlyph::Disc, QRectF(0, 0, size, size),
              QColor(96, 120, 164));
    p.end();
    return pm;
}

} // namespace skin
