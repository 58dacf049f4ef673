/*
 * Draws the skin's vector symbols with QPainter. DrawGlyph squares the target rectangle, then
 * switches on the glyph: simple shapes are drawn inline, and the helpers supply badges, discs, the
 * gear outline and the arrow. All sizes are fractions of the square's side, so each glyph scales
 * to any rectangle. The painter state is saved and restored around each call, so callers keep
 * their pen, brush and font. Plus, Minus and Folder use fixed colours and ignore the colour passed
 * in.
 */
#include "ui/skin/SkinGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A square of side s centred in r.
QRectF Square(const QRectF& r) {
    // The smaller side keeps glyphs undistorted: a 30x20 rect at the origin gives a 20x20 square
    // at (5, 0).
    const qreal s = qMin(r.width(), r.height());
    return QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
}

QPen RoundPen(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A round badge with a white bar, plus a vertical one when plus is set; the fill is darkened for
// the outline and lightened for the top of the gradient.
void DrawBadge(QPainter& p, const QRectF& s, const QColor& fill, bool plus) {
    p.setPen(QPen(fill.darker(135), 1));
    QLinearGradient g(s.topLeft(), s.bottomLeft());
    g.setColorAt(0, fill.lighter(125));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(s.adjusted(0.5, 0.5, -0.5, -0.5));
    // The bars are 16% of the badge width thick with a half length of 26%, e.g. 3.2 and 5.2 pixels
    // for a 20-pixel badge.
    p.setPen(RoundPen(Qt::white, s.width() * 0.16));
    const QPointF c = s.center();
    const qreal a = s.width() * 0.26;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (plus)
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

void DrawDisc(QPainter& p, const QRectF& s, const QColor& tint) {
    // The gradient's focal point is up and left of centre, so the brightest spot sits there while
    // the rim takes the tint.
    QRadialGradient g(s.center(), s.width() / 2, s.topLeft() + QPointF(s.width() * 0.3, s.height() * 0.25));
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(0.55, tint.lighter(160));
    g.setColorAt(1, tint.lighter(115));
    p.setPen(QPen(tint.darker(140), qMax<qreal>(1, s.width() / 20)));
    p.setBrush(g);
    p.drawEllipse(s.adjusted(0.5, 0.5, -0.5, -0.5));
    // Rainbow sheen.
    QConicalGradient sheen(s.center(), 35);
    sheen.setColorAt(0.00, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.08, QColor(170, 220, 255, 120));
    sheen.setColorAt(0.16, QColor(255, 210, 240, 110));
    sheen.setColorAt(0.24, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.50, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.58, QColor(190, 235, 255, 100));
    sheen.setColorAt(0.66, QColor(255, 240, 200, 90));
    sheen.setColorAt(0.74, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.00, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(s.adjusted(s.width() * 0.06, s.height() * 0.06, -s.width() * 0.06, -s.height() * 0.06));
    // Hub and hole.
    const qreal hub = s.width() * 0.34;
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(tint.darker(120), qMax<qreal>(0.8, s.width() / 28)));
    p.drawEllipse(s.center(), hub / 2, hub / 2);
    p.setBrush(tint.darker(170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(s.center(), s.width() * 0.07, s.width() * 0.07);
}

// The body circle united with eight rounded teeth, one every 45 degrees, minus a central hole.
QPainterPath GearPath(const QRectF& s) {
    const QPointF c = s.center();
    const qreal outer = s.width() * 0.5;
    const qreal body = s.width() * 0.36;
    QPainterPath gear;
    gear.addEllipse(c, body, body);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        const qreal tw = s.width() * 0.17;
        // Each tooth is built pointing up from the origin, then moved to the centre and rotated.
        // It reaches from -outer to -body + tw, overlapping the body by tw so the union joins
        // them; for width 20 that is outer 10, body 7.2, tw 3.4, and a span from y -10 to -3.8.
        tooth.addRoundedRect(QRectF(-tw / 2, -outer, tw, outer - body + tw), tw * 0.25, tw * 0.25);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45.0);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, s.width() * 0.14, s.width() * 0.14);
    // Subtracting the hole leaves the centre unpainted, so the background shows through.
    return gear.subtracted(hole);
}

// A block arrow pointing right: the shaft spans 38% to 62% of the height, from 8% to 55% of the
// width, and the head spans 16% to 84% of the height, with its point at 94%.
QPainterPath ArrowRight(const QRectF& s) {
    const qreal w = s.width(), h = s.height();
    QPainterPath a;
    a.moveTo(s.left() + w * 0.08, s.top() + h * 0.38);
    a.lineTo(s.left() + w * 0.55, s.top() + h * 0.38);
    a.lineTo(s.left() + w * 0.55, s.top() + h * 0.16);
    a.lineTo(s.left() + w * 0.94, s.top() + h * 0.50);
    a.lineTo(s.left() + w * 0.55, s.top() + h * 0.84);
    a.lineTo(s.left() + w * 0.55, s.top() + h * 0.62);
    a.lineTo(s.left() + w * 0.08, s.top() + h * 0.62);
    a.closeSubpath();
    return a;
}

} // namespace

void DrawGlyph(QPainter& p, SkinGlyph glyph, const QRectF& r, const QColor& color) {
    const QRectF s = Square(r);
    const qreal w = s.width();
    const QPointF c = s.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (glyph) {
    case SkinGlyph::None:
        break;
    case SkinGlyph::Plus:
        DrawBadge(p, s, QColor(64, 150, 92), true);
        break;
    case SkinGlyph::Minus:
        DrawBadge(p, s, QColor(196, 78, 66), false);
        break;
    case SkinGlyph::Folder: {
        // The folder leaves 14% of the side free at the top and 12% at the bottom; its back is
        // raised from 48% of the width to the right edge, and the front covers the lower 70% in a
        // lighter gradient.
        const QRectF f = s.adjusted(w * 0.04, w * 0.14, -w * 0.04, -w * 0.12);
        QPainterPath back;
        back.moveTo(f.left(), f.top() + f.height() * 0.12);
        back.lineTo(f.left() + f.width() * 0.38, f.top() + f.height() * 0.12);
        back.lineTo(f.left() + f.width() * 0.48, f.top());
        back.lineTo(f.right(), f.top());
        back.lineTo(f.right(), f.bottom());
        back.lineTo(f.left(), f.bottom());
        back.closeSubpath();
        p.setPen(QPen(QColor(176, 128, 32), 1));
        p.setBrush(QColor(236, 184, 78));
        p.drawPath(back);
        QLinearGradient g(f.topLeft(), f.bottomLeft());
        g.setColorAt(0, QColor(255, 222, 128));
        g.setColorAt(1, QColor(242, 190, 80));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(f.left(), f.top() + f.height() * 0.3, f.width(), f.height() * 0.7), 1.5,
                          1.5);
        break;
    }
    case SkinGlyph::Gear: {
        p.setPen(QPen(color.darker(130), 0.8));
        QLinearGradient g(s.topLeft(), s.bottomLeft());
        g.setColorAt(0, color.lighter(150));
        g.setColorAt(1, color);
        p.setBrush(g);
        p.drawPath(GearPath(s.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04)));
        break;
    }
    case SkinGlyph::Help: {
        p.setPen(QPen(color, qMax<qreal>(1.2, w * 0.09)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(s.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
        QFont f = p.font();
        // The question mark takes its size from the square but its family from the painter's
        // current font.
        f.setPixelSize(qRound(w * 0.66));
        f.setBold(true);
        p.setFont(f);
        // Shifted down by 2% of the width to sit centred within the ring.
        p.drawText(s.adjusted(0, w * 0.02, 0, 0), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case SkinGlyph::Play: {
        QPainterPath t;
        t.moveTo(s.left() + w * 0.24, s.top() + w * 0.14);
        t.lineTo(s.left() + w * 0.86, c.y());
        t.lineTo(s.left() + w * 0.24, s.bottom() - w * 0.14);
        t.closeSubpath();
        p.setPen(RoundPen(color, w * 0.06));
        p.setBrush(color);
        p.drawPath(t);
        break;
    }
    case SkinGlyph::Pause:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(s.left() + w * 0.2, s.top() + w * 0.14, w * 0.22, w * 0.72), w * 0.05,
                          w * 0.05);
        p.drawRoundedRect(QRectF(s.left() + w * 0.58, s.top() + w * 0.14, w * 0.22, w * 0.72), w * 0.05,
                          w * 0.05);
        break;
    case SkinGlyph::Stop:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(s.adjusted(w * 0.2, w * 0.2, -w * 0.2, -w * 0.2), w * 0.08, w * 0.08);
        break;
    case SkinGlyph::Disc:
        DrawDisc(p, s, color);
        break;
    case SkinGlyph::Discs: {
        // Two discs, each 74% of the side, in the top-left and bottom-right corners so that they
        // overlap; the second is painted over the first.
        const qreal d = w * 0.74;
        DrawDisc(p, QRectF(s.left(), s.top(), d, d), color);
        DrawDisc(p, QRectF(s.right() - d, s.bottom() - d, d, d), color);
        break;
    }
    case SkinGlyph::Film: {
        const QRectF f = s.adjusted(w * 0.1, w * 0.02, -w * 0.1, -w * 0.02);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(f, w * 0.08, w * 0.08);
        p.setBrush(QColor(255, 255, 255, 230));
        const qreal hole = w * 0.1;
        for (int i = 0; i < 4; ++i) {
            // The four holes on each side are spaced evenly: for w 20, f is 19.2 high and hole is
            // 2, so the step is (19.2 - 3.2 - 2) / 3, about 4.67.
            const qreal y = f.top() + w * 0.08 + i * (f.height() - w * 0.16 - hole) / 3;
            p.drawRect(QRectF(f.left() + w * 0.05, y, hole, hole));
            p.drawRect(QRectF(f.right() - w * 0.05 - hole, y, hole, hole));
        }
        p.setBrush(color.lighter(175));
        // Two light frames between the hole columns, one in the upper half and one in the lower
        // half.
        p.drawRect(QRectF(f.left() + w * 0.22, f.top() + w * 0.08, f.width() - w * 0.44, f.height() * 0.4));
        p.drawRect(QRectF(f.left() + w * 0.22, f.center().y() + w * 0.04, f.width() - w * 0.44,
                          f.height() * 0.4 - w * 0.04));
        break;
    }
    case SkinGlyph::Convert: {
        p.setPen(QPen(color.darker(125), 0.8));
        p.setBrush(color);
        p.drawPath(ArrowRight(s));
        break;
    }
    case SkinGlyph::Extract: {
        const qreal d = w * 0.78;
        // The disc uses a fixed tint and only the arrow takes color, with a white outline so that
        // it stands out where it overlaps the disc.
        DrawDisc(p, QRectF(s.left(), s.top() + (w - d) / 2, d, d), QColor(120, 140, 178));
        const QRectF a(s.left() + w * 0.42, s.top() + w * 0.3, w * 0.58, w * 0.46);
        p.setPen(QPen(QColor(255, 255, 255), w * 0.04));
        p.setBrush(color);
        p.drawPath(ArrowRight(a));
        break;
    }
    case SkinGlyph::Close: {
        p.setPen(RoundPen(color, qMax<qreal>(1.6, w * 0.14)));
        const qreal a = w * 0.26;
        p.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        p.drawLine(QPointF(c.x() + a, c.y() - a), QPointF(c.x() - a, c.y() + a));
        break;
    }
    case SkinGlyph::Minimize: {
        p.setPen(RoundPen(color, qMax<qreal>(1.6, w * 0.14)));
        const qreal a = w * 0.28;
        // The bar sits below the centre by 0.8 of its half length, so it lies low in the square.
        p.drawLine(QPointF(c.x() - a, c.y() + a * 0.8), QPointF(c.x() + a, c.y() + a * 0.8));
        break;
    }
    case SkinGlyph::Check: {
        p.setPen(RoundPen(color, qMax<qreal>(1.6, w * 0.14)));
        p.setBrush(Qt::NoBrush);
        QPainterPath t;
        // The tick runs from the left middle down to a low point at 42% of the width, then up to
        // the upper right.
        t.moveTo(s.left() + w * 0.18, c.y());
        t.lineTo(s.left() + w * 0.42, s.bottom() - w * 0.22);
        t.lineTo(s.right() - w * 0.16, s.top() + w * 0.22);
        p.drawPath(t);
        break;
    }
    }
    p.restore();
}
