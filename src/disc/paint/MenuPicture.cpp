/*
 * Draws the title menu's pages. First comes a background: the theme's gradient with a film reel,
 * cached per frame size and theme, or the user's picture fitted to the screen's shape. LayOutMenu
 * then fixes where the heading, the labels and the bottom row go, measuring text with the same
 * font and horizontal scale that DrawPage later paints with. That is why a label elided in the
 * layout matches the drawn one. DrawMenuPicture decides whether a picture background is usable
 * before laying out, because the layout reserves the reel only for the plain background and
 * DrawPage darkens text areas only over a picture.
 */
#include "disc/paint/MenuPicture.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <mutex>

int MenuFrameWidth() { return 720; }
int MenuFrameHeight(bool pal) { return pal ? 576 : 480; }
double MenuFrameRate(bool pal) { return pal ? 25.0 : 29.97; }

namespace {
const QStringList& MenuFamilies() {
    // Characters the face lacks (Chinese, Japanese, ...) come from the installed fallback
    // face first, then from whatever fontconfig finds.
    static const QStringList families = {QString::fromLatin1(kMenuFontFamily), QStringLiteral("Droid Sans Fallback")};
    return families;
}
} // namespace

QFont MenuFont(int size) {
    QFont f(QString::fromLatin1(kMenuFontFamily));
    f.setFamilies(MenuFamilies());
    // Sizes below one pixel are raised to 1, so a zero or negative size still gives a usable font.
    f.setPixelSize(std::max(size, 1));
    f.setWeight(QFont::Medium);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QString MenuMissingCharacters(const QString& text) {
    QString missing;
    const QFontMetrics fm(MenuFont(20));
    // Blanks, control and format characters are skipped, since no font is expected to draw them.
    for (const uint c : text.toUcs4()) {
        if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format)
            continue;
        // The menu's own faces are checked first at 20 pixels; only a character they lack triggers
        // the scan of every installed family.
        if (!fm.inFontUcs4(c)) {
            // Not in the menu's faces: does any installed face have it?
            bool found = false;
            for (const QString& family : QFontDatabase::families())
                if (QFontMetrics(QFont(family, 12)).inFontUcs4(c)) {
                    found = true;
                    break;
                }
            if (!found)
                missing += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    return missing;
}

namespace {

// How much narrower text is drawn on a 16:9 menu, so that it is not stretched on the screen.
double TextScale(bool wide) { return wide ? 0.75 : 1.0; }

int Measure(const QString& text, int size, bool wide) {
    // Rounded up after the 16:9 narrowing: a 101-pixel advance on a wide menu measures ceil(75.75)
    // = 76.
    return int(std::ceil(QFontMetrics(MenuFont(size)).horizontalAdvance(text) * TextScale(wide)));
}

void DrawScaledText(QPainter& p, const QRect& r, int flags, const QString& text, double scale) {
    if (scale == 1.0) {
        p.drawText(r, flags, text);
        return;
    }
    p.save();
    p.translate(r.left(), 0);
    p.scale(scale, 1);
    // The box is widened by 1/scale before scaling, so it maps back onto `r` exactly: a 300-pixel
    // box at 0.75 is laid out 400 wide and shrinks back to 300.
    p.drawText(QRectF(0, r.top(), r.width() / scale, r.height()), flags, text);
    p.restore();
}

QColor Argb(unsigned int c) { return QColor::fromRgba(c); }

// A film reel: rim, five windows, hub; drawn translucent so labels stay readable over it.
// `widthScale` widens it (below 1: narrows it) so that it is round on the screen.
void DrawReel(QPainter& p, QPointF centre, double r, double widthScale) {
    p.save();
    p.translate(centre);
    // Scaling after the translation stretches the reel about its own centre, so the circle becomes
    // an ellipse matching the area's shape.
    p.scale(widthScale, 1);
    const QPointF c(0, 0);
    const QColor light(200, 220, 255, 80);
    const QColor lighter(220, 235, 255, 110);
    QPainterPath reel;
    // With odd-even filling, the windows and the hub become holes in the disc instead of filled
    // circles.
    reel.setFillRule(Qt::OddEvenFill);
    reel.addEllipse(c, r, r);
    for (int k = 0; k < 5; ++k) {
        // The five windows sit 72 degrees apart starting straight up (-90 degrees), centred at
        // 0.55 r with radius 0.24 r.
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

QImage MenuBackground(int width, int height, bool wide, const MenuTheme& theme) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0.0, Argb(theme.top));
    g.setColorAt(0.55, Argb(theme.middle));
    g.setColorAt(1.0, Argb(theme.bottom));
    p.fillRect(img.rect(), g);
    // A soft glow behind the heading.
    QRadialGradient glow(width / 2.0, height / 10.0, width * 0.6);
    QColor clear = Argb(theme.glow);
    clear.setAlpha(0);
    glow.setColorAt(0, Argb(theme.glow));
    glow.setColorAt(1, clear);
    p.fillRect(img.rect(), glow);
    // A thin rule under the heading band.
    const QRect safe = MenuSafeArea(width, height);
    QColor rule = Argb(theme.text);
    rule.setAlpha(70);
    // The rule is one pixel high, 3 pixels above the bottom of the heading band, spanning the safe
    // area.
    p.fillRect(QRect(safe.left(), safe.top() + kMenuHeadingHeight - 3, safe.width(), 1), rule);
    // The frame fills the screen, so its pixels are not square: the reel's area is that much
    // narrower or wider.
    const QRectF reel = MenuReelArea(width, height, wide);
    // The reel's radius comes from the area's height, and the width-to-height ratio becomes the
    // horizontal stretch.
    DrawReel(p, reel.center(), reel.height() / 2, reel.width() / reel.height());
    return img;
}

QImage MenuPictureBackground(const QString& path, int width, int height, bool wide, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    QImageReader reader(path);
    // The orientation stored in the file is applied, so a rotated photo shows upright.
    reader.setAutoTransform(true);
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("The menu background %1 does not exist.").arg(path));
    // Only the header is read here, so an oversized picture is refused before it is decoded.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return fail(QStringLiteral("The menu background %1 is not a picture.").arg(path));
    // The product is taken in 64 bits, since two int sides can overflow an int.
    if (qint64(size.width()) * size.height() > kMenuBackgroundMaxPixels)
        return fail(QStringLiteral("The menu background %1 is too large (%2 x %3 pixels; at most %4 megapixels).")
                        .arg(path)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kMenuBackgroundMaxPixels / 1'000'000));
    QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("The menu background %1 cannot be read: %2").arg(path, reader.errorString()));
    // Cover the screen (its shape, square pixels), cut off what overhangs evenly, then
    // squeeze to the frame's pixels.
    const int screenWidth = int(std::lround(height * (wide ? 16.0 / 9.0 : 4.0 / 3.0)));
    picture = picture.scaled(screenWidth, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // For example, 1920x1080 on PAL 4:3 is scaled to 1024x576, 128 columns are cut from each side
    // to leave 768x576, and then it is squeezed to 720x576.
    picture = picture.copy((picture.width() - screenWidth) / 2, (picture.height() - height) / 2, screenWidth, height);
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

namespace {

// Lightness 0..1 of the picture in `r` (sampled).
double MeanLightness(const QImage& img, const QRect& r) {
    double sum = 0;
    int n = 0;
    const QRect in = r & img.rect();
    // Every third pixel of every third row is sampled. Luma uses weights 0.299/0.587/0.114, and an
    // area outside the image gives 0.
    for (int y = in.top(); y <= in.bottom(); y += 3)
        for (int x = in.left(); x <= in.right(); x += 3) {
            const QRgb c = img.pixel(x, y);
            sum += (0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255.0;
            ++n;
        }
    return n ? sum / n : 0;
}

// Darkens `r` of a picture background until light text reads on it: the brighter the part,
// the darker the veil, with soft edges.
void Darken(QPainter& p, const QImage& background, const QRect& r, const QRect& safe) {
    const double light = MeanLightness(background, r);
    const double target = 0.30;
    if (light <= target)
        return;
    // Lightness 0.6 gives alpha 255 * (1 - 0.3/0.6) = 127, and lightness 0.9 gives 170. Parts at
    // or below 0.30 are left untouched.
    const int alpha = std::clamp(int(255 * (1 - target / light)), 0, 200);
    QPainterPath path;
    // The veil reaches 8 pixels past the text sideways and 4 vertically, is clipped to the safe
    // area and has 10-pixel rounded corners.
    path.addRoundedRect(QRectF(r.adjusted(-8, -4, 8, 4) & safe), 10, 10);
    p.fillPath(path, QColor(0, 0, 0, alpha));
}

constexpr int kOneLine = Qt::TextSingleLine | Qt::AlignVCenter;

struct Painting {
    QPainter& p;
    const MenuTheme& theme;
    double scale;
};

// A label: a shadow two pixels right and down, then the text. One that does not fit ends
// with an ellipsis where a whole character still fits, shadow included.
QString Shown(const QFontMetrics& fm, const MenuButtonPlace& b, const QString& label, double scale) {
    // The room is in unscaled font pixels, since the text is drawn narrowed by `scale`. A
    // 300-pixel place with a 2-pixel shadow at 0.75 gives 397.
    const int room = int((b.text.width() - kMenuShadowOffset) / scale);
    // Only left-aligned labels are elided; centred ones, such as the bottom row and the page
    // number, are drawn whole.
    return b.leftAligned ? fm.elidedText(label, Qt::ElideRight, room) : label;
}

void DrawLabel(Painting& d, const QFontMetrics& fm, const MenuButtonPlace& b, const QString& label) {
    const QString shown = Shown(fm, b, label, d.scale);
    const int flags = kOneLine | (b.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
    d.p.setPen(Argb(d.theme.shadow));
    DrawScaledText(d.p, b.text.translated(2, 2), flags, shown, d.scale);
    d.p.setPen(Argb(d.theme.text));
    DrawScaledText(d.p, b.text, flags, shown, d.scale);
}

QImage DrawPage(const QImage& background, bool picture, const MenuPage& page, const QStringList& labels,
                const MenuLook& look) {
    // This shares the background's pixels until the first paint detaches them, so the cached
    // background stays untouched.
    QImage image = background;
    const MenuGrid& grid = page.grid;
    const int W = grid.width;
    const MenuTheme& theme = look.Theme();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBackgroundMode(Qt::TransparentMode);
    Painting d{p, theme, TextScale(look.wide)};

    std::vector<MenuButtonPlace> all = page.buttons;
    for (const auto& b : {page.previous, page.next, page.playAll})
        if (b)
            all.push_back(*b);
    if (picture) {
        const QRect safe = MenuSafeArea(W, grid.height);
        Darken(p, background, page.heading, safe);
        QRect rows;
        for (const MenuButtonPlace& b : all)
            rows |= b.text.adjusted(0, 0, kMenuShadowOffset, kMenuShadowOffset);
        Darken(p, background, rows, safe);
    }

    // Heading: the shadow, then the text two pixels up and left of it.
    const QFont headingFont = MenuFont(page.headingFontSize);
    p.setFont(headingFont);
    const QFontMetrics hm(headingFont);
    // Four pixels are kept back for the shadow before converting to unscaled width.
    const QString heading = hm.elidedText(look.Heading(), Qt::ElideRight, int((page.heading.width() - 4) / d.scale));
    p.setPen(Argb(theme.shadow));
    DrawScaledText(p, page.heading.translated(2, 2), kOneLine | Qt::AlignHCenter, heading, d.scale);
    p.setPen(Argb(theme.text));
    DrawScaledText(p, page.heading, kOneLine | Qt::AlignHCenter, heading, d.scale);

    if (grid.twoColumns) {
        p.setPen(QPen(Argb(theme.text), 3, Qt::SolidLine, Qt::FlatCap));
        // The divider is 3 pixels wide with flat caps, so it stops exactly at the last row of the
        // label area.
        p.drawLine(W / 2, grid.rowsTop, W / 2, grid.rowsBottom - 1);
    }

    const QFont font = MenuFont(grid.fontSize);
    const QFontMetrics fm(font);
    p.setFont(font);
    for (int i = 0; i < int(page.buttons.size()); ++i)
        DrawLabel(d, fm, page.buttons[i], labels[grid.first + i]);
    const QFont rowFont = MenuFont(kMenuButtonFontSize);
    const QFontMetrics rm(rowFont);
    p.setFont(rowFont);
    if (page.previous)
        DrawLabel(d, rm, *page.previous, QString::fromLatin1(kMenuPreviousLabel));
    if (page.next)
        DrawLabel(d, rm, *page.next, QString::fromLatin1(kMenuNextLabel));
    if (page.playAll)
        DrawLabel(d, rm, *page.playAll, QString::fromLatin1(kMenuPlayAllLabel));
    // The number shows only with more than one page and a place for it, counting from 1: the
    // second of three pages reads "2 / 3".
    if (grid.pageCount > 1 && !page.pageNumber.isEmpty()) {
        // The number is not left-aligned, so it is centred and never elided.
        const MenuButtonPlace where{page.pageNumber, false, 0, 0};
        DrawLabel(d, rm, where, QStringLiteral("%1 / %2").arg(grid.page + 1).arg(grid.pageCount));
    }
    return image;
}

// The plain background of each frame size and theme, drawn once per process (QImage copies
// are shared and detach on the first paint, so callers on any thread get their own).
QImage CachedBackground(int width, int height, bool wide, const MenuTheme& theme) {
    static std::mutex mutex;
    static std::vector<std::pair<QString, QImage>> cache;
    // Frame size, aspect and theme name make the key; each distinct key is drawn once and kept for
    // the process.
    const QString key = QStringLiteral("%1x%2 %3 %4").arg(width).arg(height).arg(wide).arg(QLatin1String(theme.name));
    // One lock covers both the lookup and the drawing, so two threads asking for the same key
    // never both draw it.
    std::lock_guard lock(mutex);
    for (const auto& [k, image] : cache)
        if (k == key)
            return image;
    cache.emplace_back(key, MenuBackground(width, height, wide, theme));
    return cache.back().second;
}

} // namespace

QString MenuShownLabel(const MenuButtonPlace& place, const QString& label, int fontSize, bool wide) {
    return Shown(QFontMetrics(MenuFont(fontSize)), place, label, TextScale(wide));
}

MenuLayout LayOutMenu(bool pal, const MenuLook& look, const QStringList& labels) {
    MenuLayoutRequest r;
    r.width = MenuFrameWidth();
    r.height = MenuFrameHeight(pal);
    r.wide = look.wide;
    // The reel's area is reserved only over the plain background.
    r.reel = look.background.isEmpty();
    r.playAll = look.playAll;
    r.labels = labels;
    r.heading = look.Heading();
    const bool wide = look.wide;
    // `wide` is captured by value, so the measuring function does not depend on `look` staying
    // alive.
    r.measure = [wide](const QString& text, int size) { return Measure(text, size, wide); };
    return PlanMenu(r);
}

MenuPicture DrawMenuPicture(bool pal, const QStringList& labels, const MenuLook& wanted) {
    const int W = MenuFrameWidth();
    const int H = MenuFrameHeight(pal);
    MenuPicture out;
    MenuLook look = wanted;
    // The heading is cut to its maximum length before layout and drawing, so both see the same
    // text.
    look.heading = look.heading.left(kMenuHeadingMaxLength);
    QImage background;
    if (!look.background.isEmpty()) {
        background = MenuPictureBackground(look.background, W, H, look.wide, &out.error);
        if (background.isNull())
            look.background.clear();
    }
    if (background.isNull())
        background = CachedBackground(W, H, look.wide, look.Theme());
    out.layout = LayOutMenu(pal, look, labels);
    for (const MenuPage& page : out.layout.pages)
        out.pages.push_back(DrawPage(background, !look.background.isEmpty(), page, labels, look));
    return out;
}
