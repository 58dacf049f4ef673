// The main window's background pictures: the top band and the body of each tab.
#include "ui/skin/Skin.h"
#include "ui/skin/SkinLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace skin {

namespace {

// Radius of the outer window corners; InnerShape uses one less, so its arcs run just inside the
// one-pixel frame.
constexpr int kCornerRadius = 10;

// Fills the picture with the mask colour and cuts the outer shape: the frame colour
// is filled without smoothing so no half-mask pixels are left at the edges.
void PaintShape(QPainter& p, const QRect& r, bool roundTop, bool roundBottom) {
    p.fillRect(r, color::kMask);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), kCornerRadius, kCornerRadius);
    QPainterPath shape = path;
    // Joining a plain rectangle over the top half squares the top corners; TabPicture asks for
    // this so the body meets the band's square lower edge.
    if (!roundTop)
        shape = shape.united([&] {
            QPainterPath top;
            top.addRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2.0));
            return top;
        }());
    if (!roundBottom)
        shape = shape.united([&] {
            QPainterPath bottom;
            // QRect::center() rounds down, so the extra pixel lets the rectangle reach the bottom
            // edge: for a height of 60 it starts at row 29 and ends at 60.
            bottom.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2.0 + 1));
            return bottom;
        }());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(shape, color::kFrame);
    // Smoothing comes back on for everything the caller paints after the shape.
    p.setRenderHint(QPainter::Antialiasing, true);
}

QPainterPath InnerShape(const QRect& r, bool roundTop, bool roundBottom) {
    // The inner area gives up one pixel at each side for the frame, but only on a rounded top or
    // bottom. A square edge runs to the picture's edge, so band and body join with no frame line
    // between them.
    const QRectF in = QRectF(r).adjusted(1, roundTop ? 1 : 0, -1, roundBottom ? -1 : 0);
    QPainterPath path;
    const qreal rad = kCornerRadius - 1;
    // The outline runs clockwise on screen from the left side. arcTo with a sweep of −90 turns
    // each rounded corner, and closeSubpath draws the left side back to the start.
    path.moveTo(in.left(), in.top() + (roundTop ? rad : 0));
    if (roundTop) {
        path.arcTo(QRectF(in.left(), in.top(), 2 * rad, 2 * rad), 180, -90);
        path.lineTo(in.right() - rad, in.top());
        path.arcTo(QRectF(in.right() - 2 * rad, in.top(), 2 * rad, 2 * rad), 90, -90);
    } else {
        path.lineTo(in.right(), in.top());
    }
    if (roundBottom) {
        path.lineTo(in.right(), in.bottom() - rad);
        path.arcTo(QRectF(in.right() - 2 * rad, in.bottom() - 2 * rad, 2 * rad, 2 * rad), 0, -90);
        path.lineTo(in.left() + rad, in.bottom());
        path.arcTo(QRectF(in.left(), in.bottom() - 2 * rad, 2 * rad, 2 * rad), 270, -90);
    } else {
        path.lineTo(in.right(), in.bottom());
        path.lineTo(in.left(), in.bottom());
    }
    path.closeSubpath();
    return path;
}

void PaintPanel(QPainter& p, const SkinPanel& panel) {
    // The half-pixel inset centres the one-pixel border on pixels so it draws sharp.
    const QRectF r = QRectF(panel.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Soft shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 45, 75, 28));
    // Two translucent rounded rectangles, one moved down and one slightly larger, stack into a
    // shadow that is darkest just under the panel.
    p.drawRoundedRect(r.translated(0, 2), 7, 7);
    p.setBrush(QColor(30, 45, 75, 16));
    p.drawRoundedRect(r.adjusted(-1, 0, 1, 3), 8, 8);
    // Body and heading.
    p.setPen(QPen(color::kPanelBorder, 1));
    p.setBrush(color::kPanel);
    p.drawRoundedRect(r, 6, 6);
    // The heading strip is 24 pixels tall and one pixel inside the border, so the border stays
    // visible around it.
    const QRectF head(r.left() + 1, r.top() + 1, r.width() - 2, 24);
    QPainterPath headPath;
    headPath.addRoundedRect(head, 5, 5);
    QPainterPath square;
    square.addRect(head.adjusted(0, head.height() / 2, 0, 0));
    // The rectangle over the heading's lower half squares its bottom corners, so only the top ones
    // follow the panel's rounding.
    headPath = headPath.united(square);
    QLinearGradient g(head.topLeft(), head.bottomLeft());
    g.setColorAt(0, QColor(241, 244, 250));
    g.setColorAt(1, QColor(222, 229, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(headPath);
    p.setPen(QPen(QColor(198, 207, 223), 1));
    // The +0.5 puts the divider on the single pixel row right below the heading.
    p.drawLine(QPointF(head.left(), head.bottom() + 0.5), QPointF(head.right(), head.bottom() + 0.5));
    DrawGlyph(p, panel.glyph, QRectF(head.left() + 8, head.top() + 4, 16, 16), color::kAccent);
    p.setFont(SkinFont(13, QFont::Bold));
    p.setPen(color::kHeading);
    // The title's 30-pixel inset clears the 16-pixel glyph placed 8 pixels in.
    p.drawText(head.adjusted(30, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, panel.title);
}

// A sunken white well around a control (lists, the folder field).
void PaintWell(QPainter& p, const QRect& r, int grow = 1) {
    // grow is the number of white pixels left between the control and the border on each side. The
    // extra half pixel centres the border on the row just outside that.
    const QRectF w = QRectF(r).adjusted(-grow - 0.5, -grow - 0.5, grow + 0.5, grow + 0.5);
    p.setPen(QPen(QColor(150, 163, 188), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(w, 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 22), 1));
    // A faint dark line just under the top border gives the well its sunken look.
    p.drawLine(QPointF(w.left() + 2, w.top() + 1.5), QPointF(w.right() - 2, w.top() + 1.5));
}

void PaintCaption(QPainter& p, const QRect& r, const QString& text,
                  int align = Qt::AlignLeft | Qt::AlignVCenter, int size = 12,
                  QFont::Weight weight = QFont::DemiBold, const QColor& c = color::kMutedText) {
    p.setFont(SkinFont(size, weight));
    p.setPen(c);
    p.drawText(r, align, text);
}

void PaintVideoScreen(QPainter& p, const QRect& r) {
    p.setPen(QPen(QColor(18, 22, 30), 1));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(34, 40, 54));
    g.setColorAt(1, QColor(12, 14, 20));
    p.setBrush(g);
    p.drawRect(QRectF(r).adjusted(-0.5, -0.5, 0.5, 0.5));
    // The glyph sits 8 pixels above centre, and the caption's rect starts 40 pixels lower,
    // centring its text 20 pixels below. Together they stack in the middle of the screen.
    DrawGlyph(p, SkinGlyph::Film, QRectF(r.center().x() - 16, r.center().y() - 24, 32, 32),
              QColor(80, 92, 118));
    PaintCaption(p, r.adjusted(0, 40, 0, 0), QStringLiteral("No preview"), Qt::AlignCenter, 12, QFont::Normal,
                 QColor(110, 122, 146));
}

// The card shown where the preview picture would be, on the disc tabs.
void PaintHintCard(QPainter& p, const QRect& r, SkinGlyph glyph, const QString& title,
                   const QStringList& steps) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(236, 241, 249));
    g.setColorAt(1, QColor(214, 223, 238));
    p.setPen(QPen(QColor(176, 188, 210), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    DrawGlyph(p, glyph, QRectF(r.left() + 14, r.top() + 14, 56, 56), QColor(96, 120, 164));
    PaintCaption(p, QRect(r.left() + 80, r.top() + 14, r.width() - 90, 56), title,
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, 14, QFont::Bold, color::kHeading);
    // Steps start 84 pixels down, below the 56-pixel glyph and title row, and each takes 34
    // pixels: three steps begin at rows 84, 118 and 152 from the card's top.
    int y = r.top() + 84;
    for (int i = 0; i < steps.size(); ++i) {
        const QRectF dot(r.left() + 14, y + 1, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(color::kAccent);
        p.drawEllipse(dot);
        // The dot shows the step's 1-based number.
        PaintCaption(p, dot.toRect(), QString::number(i + 1), Qt::AlignCenter, 11, QFont::Bold, Qt::white);
        PaintCaption(p, QRect(r.left() + 40, y, r.width() - 50, 32), steps[i],
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, 12, QFont::Normal, color::kText);
        y += 34;
    }
}

void PaintPreviewPanelExtras(QPainter& p, int tab) {
    // The frame comes from the convert tab's layout for every tab, so the video screen and both
    // hint cards fill the same place.
    const QRect frame = SkinRect(id::PreviewFrame, TabConvert);
    if (tab == TabConvert) {
        PaintVideoScreen(p, frame);
        // Captions above the four file information labels.
        const int ids[4] = {id::InfoCodec, id::InfoFrameRate, id::InfoDuration, id::InfoAudioBitrate};
        const char* names[4] = {"Video codec", "Frame rate", "Duration", "Audio bit rate"};
        for (int i = 0; i < 4; ++i) {
            const QRect r = SkinRect(ids[i], TabConvert);
            PaintCaption(p, QRect(r.left(), r.top() - 14, r.width(), 13), QString::fromLatin1(names[i]),
                         Qt::AlignLeft | Qt::AlignVCenter, 11, QFont::Normal);
            p.setPen(QPen(QColor(214, 221, 233), 1));
            p.drawLine(QPointF(r.left(), r.bottom() + 2.5), QPointF(r.right(), r.bottom() + 2.5));
        }
        p.setPen(QPen(QColor(214, 221, 233), 1));
        p.drawLine(QPointF(frame.left(), 398.5), QPointF(frame.right(), 398.5));
    } else if (tab == TabClone) {
        PaintHintCard(p, frame, SkinGlyph::Discs, QStringLiteral("Copy a DVD-Video disc"),
                      {QStringLiteral("Insert the DVD to copy into the source drive."),
                       QStringLiteral("Choose the drive holding a blank DVD."),
                       QStringLiteral("Press Clone and wait for the copy.")});
    } else {
        PaintHintCard(p, frame, SkinGlyph::Extract, QStringLiteral("Extract a DVD's main movie"),
                      {QStringLiteral("Insert a DVD-Video disc."),
                       QStringLiteral("Pick the format and the folder."),
                       QStringLiteral("Press Extract to save the movie as one file.")});
    }
    // The player controls' strip.
    const QRect play = SkinRect(id::Play, tab);
    const QRect stop = SkinRect(id::PreviewStop, tab);
    // The strip caption is drawn only when neither Play nor Stop has a null rect. It is
    // right-aligned in the space from 12 pixels right of Stop to the frame's right edge.
    if (!play.isNull() && !stop.isNull())
        PaintCaption(p,
                     QRect(stop.right() + 12, play.top(), frame.right() - stop.right() - 12, play.height()),
                     tab == TabConvert ? QStringLiteral("Preview of the selected file")
                                       : QStringLiteral("Preview player"),
                     Qt::AlignRight | Qt::AlignVCenter, 11, QFont::Normal);
}

void PaintConvertExtras(QPainter& p) {
    PaintWell(p, SkinRect(id::FilesList, TabConvert));
    const QRect remove = SkinRect(id::RemoveFile, TabConvert);
    // The drop hint fills the space from 10 pixels right of the Remove button up to x 432,
    // right-aligned.
    PaintCaption(p, QRect(remove.right() + 10, remove.top(), 432 - remove.right() - 10, remove.height()),
                 QStringLiteral("or drop video files here"), Qt::AlignRight | Qt::AlignVCenter, 11,
                 QFont::Normal);
    const QRect slider = SkinRect(id::QualitySlider, TabConvert);
    // On the convert and extract tabs, row captions share one column starting at x 26, 58 pixels
    // wide, to the left of their controls.
    PaintCaption(p, QRect(26, slider.top(), 58, slider.height() - 8), QStringLiteral("Quality"));
    // low and high sit under the slider's two ends, starting 3 pixels above its bottom edge.
    PaintCaption(p, QRect(slider.left(), slider.bottom() - 3, 40, 12), QStringLiteral("low"),
                 Qt::AlignLeft | Qt::AlignVCenter, 10, QFont::Normal);
    PaintCaption(p, QRect(slider.right() - 40, slider.bottom() - 3, 40, 12), QStringLiteral("high"),
                 Qt::AlignRight | Qt::AlignVCenter, 10, QFont::Normal);
    const QRect folder = SkinRect(id::ConvertFolderLabel, TabConvert);
    PaintCaption(p, QRect(26, folder.top(), 58, folder.height()), QStringLiteral("Save to"));
    // The folder well is widened by hand (6 left, 2 up, 4 right, 2 down) with grow 0, leaving more
    // room before the text than after it.
    PaintWell(p, folder.adjusted(-6, -2, 4, 2), 0);
}

void PaintCloneExtras(QPainter& p) {
    PaintWell(p, SkinRect(id::CloneSourceDrives, TabClone));
    PaintWell(p, SkinRect(id::CloneTargetDrives, TabClone));
    // Each drive label gets a faint rule 2 pixels under it.
    for (int label : {id::DriveLabel959, id::DriveLabel960, id::DriveLabel961, id::DriveLabel962}) {
        const QRect r = SkinRect(label, TabClone);
        p.setPen(QPen(QColor(222, 228, 238), 1));
        p.drawLine(QPointF(r.left(), r.bottom() + 2.5), QPointF(r.right(), r.bottom() + 2.5));
    }
}

void PaintExtractExtras(QPainter& p) {
    PaintWell(p, SkinRect(id::ExtractSourceDrives, TabExtract));
    const QRect title = SkinRect(id::ExtractTitleChoice, TabExtract);
    PaintCaption(p, QRect(26, title.top(), 58, title.height()), QStringLiteral("Title"));
    const QRect folder = SkinRect(id::ExtractFolderLabel, TabExtract);
    PaintCaption(p, QRect(26, folder.top(), 58, folder.height()), QStringLiteral("Save to"));
    PaintWell(p, folder.adjusted(-6, -2, 4, 2), 0);
    PaintCaption(
        p, QRect(26, 414, 406, 60),
        QStringLiteral("The title chosen above (the disc's main movie unless you pick another) is joined "
                       "and converted into one video file in the chosen format, saved in the folder above."),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, 12, QFont::Normal);
}

} // namespace

QPixmap BasePicture() {
    // The band is painted in window pixels on a pixmap at the screens' pixel ratio, so these
    // coordinates hold on every display.
    QPixmap pm = NewPixmap(QSize(kWindowWidth, kBandHeight));
    QPainter p(&pm);
    const QRect all(0, 0, kWindowWidth, kBandHeight);
    // Rounded top, square bottom, where the body picture joins.
    PaintShape(p, all, true, false);
    const QPainterPath inner = InnerShape(all, true, false);
    QLinearGradient g(0, 0, 0, kBandHeight);
    g.setColorAt(0, color::kBandTop);
    g.setColorAt(0.55, color::kBandBottom.lighter(112));
    g.setColorAt(1, color::kBandBottom);
    p.fillPath(inner, g);
    p.save();
    // The clip keeps the glow, gloss and diagonal lines off the frame and the masked corners.
    p.setClipPath(inner);
    // A soft glow behind the logo and a gloss across the upper half.
    QRadialGradient glow(QPointF(40, 30), 240);
    glow.setColorAt(0, QColor(120, 160, 230, 90));
    glow.setColorAt(1, QColor(120, 160, 230, 0));
    p.fillRect(all, glow);
    QLinearGradient gloss(0, 0, 0, 50);
    gloss.setColorAt(0, QColor(255, 255, 255, 38));
    gloss.setColorAt(1, QColor(255, 255, 255, 4));
    p.fillRect(QRect(0, 0, kWindowWidth, 50), gloss);
    // Fine diagonal lines at the right end.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    // Each line's foot lies 100 pixels left of its head, so starting 330 from the right edge and
    // running 100 past it covers the band's right end. The lines are 7 pixels apart.
    for (int x = kWindowWidth - 330; x < kWindowWidth + 100; x += 7)
        p.drawLine(QPointF(x, 0), QPointF(x - 100, kBandHeight));
    // restore lifts the clip before the highlight line, icon and text are drawn.
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(10, 1.5), QPointF(kWindowWidth - 10, 1.5));

    p.drawPixmap(16, 9, ProgramIconPixmap(42));
    p.setFont(SkinFont(21, QFont::Bold));
    // The title is drawn twice: a translucent black copy one pixel right and down as a shadow,
    // then the light text over it.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRect(69, 9, 500, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Trovik DVD Creator Pro"));
    p.setPen(color::kBandText);
    p.drawText(QRect(68, 8, 500, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Trovik DVD Creator Pro"));
    p.setFont(SkinFont(11));
    p.setPen(color::kBandMutedText);
    p.drawText(
        QRect(69, 34, 560, 16), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Convert video  \u2022  Author DVD, VCD and SVCD  \u2022  Clone and extract DVDs"));
    // The body starts at the band's lower edge: a light line under the tabs.
    p.setPen(QPen(QColor(20, 28, 44), 1));
    // The line fills the band's last pixel row between the one-pixel frame columns.
    p.drawLine(QPointF(1, kBandHeight - 0.5), QPointF(kWindowWidth - 1, kBandHeight - 0.5));
    p.end();
    return pm;
}

QPixmap TabPicture(int tab) {
    // The body takes the rest of the window height below the band.
    const int height = kWindowHeight - kBandHeight;
    QPixmap pm = NewPixmap(QSize(kWindowWidth, height));
    QPainter p(&pm);
    const QRect all(0, 0, kWindowWidth, height);
    // Square top, rounded bottom: the mirror of the band's shape.
    PaintShape(p, all, false, true);
    const QPainterPath inner = InnerShape(all, false, true);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, color::kBodyTop);
    g.setColorAt(1, color::kBodyBottom);
    p.fillPath(inner, g);

    // Everything below is laid out in window coordinates.
    p.translate(0, -kBandHeight);
    // The clip is shifted down by the band height to cancel the translation, so it still matches
    // the picture's own inner shape.
    p.setClipPath(inner.translated(0, kBandHeight));
    // Panels are painted first, so the tab extras and preview contents lie over them.
    for (const SkinPanel& panel : SkinPanels(tab))
        PaintPanel(p, panel);
    switch (tab) {
    case TabConvert:
        PaintConvertExtras(p);
        break;
    case TabClone:
        PaintCloneExtras(p);
        break;
    case TabExtract:
        PaintExtractExtras(p);
        break;
    // Any other tab value gets no tab extras. Its preview contents still fall to the extract card.
    default:
        break;
    }
    PaintPreviewPanelExtras(p, tab);

    // Bottom bar: a groove line above the progress area.
    p.setPen(QPen(QColor(166, 178, 198), 1));
    // A dark line over a light one reads as a groove; both rows are window rows in the translated
    // painter.
    p.drawLine(QPointF(14, 492.5), QPointF(kWindowWidth - 14, 492.5));
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(14, 493.5), QPointF(kWindowWidth - 14, 493.5));
    p.end();
    return pm;
}

QPixmap ComposeBackground(const QPixmap& base, const QPixmap& tabPicture) {
    const QSize top = LogicalSize(base), bottom = LogicalSize(tabPicture);
    // The width is the wider of the two, the height their sum. The mask fill covers any width
    // difference, so those pixels are cut from the window.
    QPixmap pm = NewPixmap(QSize(qMax(top.width(), bottom.width()), top.height() + bottom.height()));
    pm.fill(color::kMask);
    QPainter p(&pm);
    p.drawPixmap(0, 0, base);
    // drawPixmap takes logical positions, matching LogicalSize, so the body starts exactly at the
    // band's height at any pixel ratio.
    p.drawPixmap(0, top.height(), tabPicture);
    p.end();
    return pm;
}

} // namespace skin
