#include "disc/paint/MenuPicture.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <mutex>

int MenuFrameWidth() { return 720; }
int MenuFrameHeight(bool pal) { return pal ? 576 : 480; }
double MenuFrameRate(bool pal) { return pal ? 25.0 : 29.97; }

QFont MenuFont(int size) {
    QFont f(QString::fromLatin1(kMenuFontFamily));
    // Characters the face lacks (Chinese, Japanese, ...) come from the installed fallback
    // face first, then from whatever fontconfig finds.
    f.setFamilies({QString::fromLatin1(kMenuFontFamily), QStringLiteral("Droid Sans Fallback")});
    f.setPixelSize(std::max(size, 1));
    f.setWeight(QFont::Medium);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace {

// A film reel: rim, five windows, hub; drawn translucent so labels stay readable over it.
// `widthScale` widens it (below 1: narrows it) so that it is round on the screen.
void DrawReel(QPainter& p, QPointF centre, double r, double widthScale) {
    p.save();
    p.translate(centre);
    p.scale(widthScale, 1);
    const QPointF c(0, 0);
    const QColor light(200, 220, 255, 80);
    const QColor lighter(220, 235, 255, 110);
    QPainterPath reel;
    reel.setFillRule(Qt::OddEvenFill);
    reel.addEllipse(c, r, r);
    for (int k = 0; k < 5; ++k) {
        const double a = (k * 72.0 - 90.0) * M_PI / 180.0;
        const QPointF hc(c.x() + std::cos(a) * r * 0.55, c.y() + std::sin(a) * r * 0.55);
        reel.addEllipse(hc, r * 0.24, r * 0.24);
    }
    reel.addEllipse(c, r * 0.09, r * 0.09);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(reel);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lighter, 3));
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.86, r * 0.86);
    p.setPen(QPen(lighter, 2));
    p.drawEllipse(c, r * 0.16, r * 0.16);
    p.restore();
}

} // namespace

QImage MenuBackground(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0.0, QColor(38, 96, 178));
    g.setColorAt(0.55, QColor(18, 56, 124));
    g.setColorAt(1.0, QColor(6, 22, 62));
    p.fillRect(img.rect(), g);
    // A soft glow behind the heading.
    QRadialGradient glow(width / 2.0, 0, width * 0.6);
    glow.setColorAt(0, QColor(120, 170, 240, 70));
    glow.setColorAt(1, QColor(120, 170, 240, 0));
    p.fillRect(img.rect(), glow);
    // A thin rule under the heading band.
    p.fillRect(QRect(40, kMenuHeadingHeight - 3, width - 80, 1), QColor(170, 200, 250, 90));
    // The frame fills a 4:3 screen, so its pixels are not square (wider than high on 576
    // lines, narrower on 480): the reel's area is that much narrower or wider.
    const QRectF reel = MenuReelArea(width, height);
    DrawReel(p, reel.center(), reel.height() / 2, reel.width() / reel.height());
    return img;
}

namespace {
// The background of each frame size, drawn once per process (QImage copies are shared and
// detach on the first paint, so callers on any thread get their own).
QImage CachedBackground(int width, int height) {
    static std::mutex mutex;
    static QImage pal, ntsc;
    std::lock_guard lock(mutex);
    QImage& slot = height == 576 ? pal : ntsc;
    if (slot.size() != QSize(width, height))
        slot = MenuBackground(width, height);
    return slot;
}
} // namespace

namespace {

constexpr int kOneLine = Qt::TextSingleLine | Qt::AlignVCenter;

// A label: a black shadow two pixels right and down, then the text in white. One that does
// not fit ends with an ellipsis where a whole character still fits, shadow included.
void DrawLabel(QPainter& p, const QFontMetrics& fm, const MenuButtonPlace& b, const QString& label) {
    const QString shown = b.leftAligned ? fm.elidedText(label, Qt::ElideRight, b.text.width() - 2) : label;
    const int flags = kOneLine | (b.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
    p.setPen(Qt::black);
    p.drawText(b.text.translated(2, 2), flags, shown);
    p.setPen(Qt::white);
    p.drawText(b.text, flags, shown);
}

QImage DrawPage(const QImage& background, const MenuPage& page, const QStringList& labels) {
    QImage image = background;
    const MenuGrid& grid = page.grid;
    const int W = grid.width;
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setBackgroundMode(Qt::TransparentMode);

    // Heading: a black shadow, then the white text two pixels up and left.
    p.setFont(MenuFont(kMenuHeadingFontSize));
    const QRect headingRect(0, 0, W - 1, kMenuHeadingHeight);
    const QString heading = QString::fromLatin1(kMenuHeading);
    p.setPen(Qt::black);
    p.drawText(headingRect, kOneLine | Qt::AlignHCenter, heading);
    p.setPen(Qt::white);
    p.drawText(headingRect.translated(-2, -2), kOneLine | Qt::AlignHCenter, heading);

    if (grid.twoColumns) {
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(W / 2, kMenuHeadingHeight, W / 2, grid.pageCount > 1 ? grid.rowsBottom - 1 : grid.height - 1);
    }

    const QFont font = MenuFont(grid.fontSize);
    const QFontMetrics fm(font);
    p.setFont(font);
    for (int i = 0; i < int(page.buttons.size()); ++i)
        DrawLabel(p, fm, page.buttons[i], labels[grid.first + i]);
    if (grid.pageCount > 1) {
        if (page.previous)
            DrawLabel(p, fm, *page.previous, QString::fromLatin1(kMenuPreviousLabel));
        if (page.next)
            DrawLabel(p, fm, *page.next, QString::fromLatin1(kMenuNextLabel));
        // Where the viewer is, between the two, clear of the reel.
        const int margin = MenuSideMargin(W);
        const MenuButtonPlace where{QRect(margin, grid.rowsBottom, MenuReelBox(W, grid.height).left() - 8 - margin,
                                          kMenuNavRowHeight),
                                    false, 0, 0};
        DrawLabel(p, fm, where, QStringLiteral("%1 / %2").arg(grid.page + 1).arg(grid.pageCount));
    }
    return image;
}

} // namespace

MenuPicture DrawMenuPicture(bool pal, const QStringList& labels) {
    const int W = MenuFrameWidth();
    const int H = MenuFrameHeight(pal);
    MenuPicture out;
    const QImage background = CachedBackground(W, H);
    for (const MenuGrid& grid : PlanMenuPages(W, H, static_cast<int>(labels.size()))) {
        const QFontMetrics fm(MenuFont(grid.fontSize));
        std::vector<int> widths;
        for (int i = grid.first; i < grid.first + grid.count && i < labels.size(); ++i)
            widths.push_back(fm.horizontalAdvance(labels[i]));
        out.layout.pages.push_back(PlaceMenuButtons(grid, widths,
                                                    fm.horizontalAdvance(QString::fromLatin1(kMenuPreviousLabel)),
                                                    fm.horizontalAdvance(QString::fromLatin1(kMenuNextLabel))));
        out.pages.push_back(DrawPage(background, out.layout.pages.back(), labels));
    }
    return out;
}
