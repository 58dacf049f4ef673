#include "disc/MenuLayout.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int kReelGap = 6;     // between the reel and the nearest label or button
constexpr int kDividerGap = 10; // between the divider and a column's label
constexpr int kLabelPadding = 20;

// The labels' widths at each font size, measured once.
class Widths {
public:
    explicit Widths(const MenuLayoutRequest& r) : m_r(r) {
        for (int i = 0; i < r.labels.size(); ++i)
            m_least << MenuLeastLabel(r.labels, i);
    }
    int Full(int i, int font) { return Get(m_full, m_r.labels[i], i, font); }
    int Least(int i, int font) { return Get(m_leastWidth, m_least[i], i, font); }
    int Text(const QString& text, int font) { return m_r.measure ? m_r.measure(text, font) : 0; }

private:
    int Get(QHash<qint64, int>& cache, const QString& text, int i, int font) {
        const qint64 key = (qint64(font) << 32) | i;
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.insert(key, Text(text, font));
        return *it;
    }
    const MenuLayoutRequest& m_r;
    QStringList m_least;
    QHash<qint64, int> m_full, m_leastWidth;
};

// An active area in a row from `y`, `h` high: 50 high and centred when the row allows.
void SetActiveArea(MenuButtonPlace& b, int y, int h) {
    if (h >= 50) {
        b.top = (2 * y + h) / 2 - kMenuAreaHalfHeight;
        b.bottom = (2 * y + h) / 2 + kMenuAreaHalfHeight;
    } else {
        b.top = y;
        b.bottom = y + h;
    }
}

struct Frame {
    int W, H;
    QRect safe;
    QRect reel; // with its gap; empty when there is none
};

// The page's videos in `columns` columns of `rows` rows of height `h` at `font`; false when
// a label cannot get the room it needs. Beside the reel a row is shorter; a label that does
// not fit there takes the next row instead.
bool PlaceLabels(const Frame& f, MenuGrid& g, Widths& widths, MenuPage& page) {
    const int columns = g.twoColumns ? 2 : 1;
    const int columnLeft[2] = {f.safe.left(), g.twoColumns ? f.W / 2 + kDividerGap : 0};
    const int columnRight[2] = {g.twoColumns ? f.W / 2 - kDividerGap : f.safe.right() + 1, f.safe.right() + 1};
    int widest = 0;
    for (int i = g.first; i < g.first + g.count; ++i)
        widest = std::max(widest, widths.Full(i, g.fontSize));
    const int columnWidth = columnRight[0] - columnLeft[0];
    const int cw = std::min(widest + kLabelPadding, columnWidth - kMenuShadowOffset);
    page.columnWidth = cw;
    page.buttons.clear();
    int slot = 0;
    const int slotCount = columns * g.rows;
    for (int i = g.first; i < g.first + g.count; ++i) {
        const int least = widths.Least(i, g.fontSize) + kMenuShadowOffset;
        const int full = widths.Full(i, g.fontSize) + kMenuShadowOffset;
        bool placed = false;
        for (; slot < slotCount && !placed; ++slot) {
            const int c = slot / g.rows;
            const int y = g.rowsTop + (slot % g.rows) * g.rowHeight;
            const int cwHere = std::min(cw, columnRight[c] - columnLeft[c] - kMenuShadowOffset);
            QRect text(columnLeft[c] + (columnRight[c] - columnLeft[c] - kMenuShadowOffset - cwHere) / 2, y, cwHere,
                       g.rowHeight);
            bool narrowed = false;
            if (!f.reel.isEmpty() && text.adjusted(0, 0, kMenuShadowOffset, kMenuShadowOffset).intersects(f.reel)) {
                // Beside the reel the label takes what its column has left of the reel.
                text = QRect(columnLeft[c], y, std::max(f.reel.left() - kMenuShadowOffset - columnLeft[c], 1),
                             g.rowHeight);
                narrowed = true;
            }
            if (text.width() < least) {
                if (!narrowed)
                    return false;
                continue; // this row beside the reel stays empty
            }
            MenuButtonPlace b{text, full > text.width(), 0, 0};
            SetActiveArea(b, y, g.rowHeight);
            page.buttons.push_back(b);
            placed = true;
        }
        if (!placed)
            return false;
    }
    return true;
}

// One page of `g.count` videos: one column at full size, else two columns (rows growing
// into smaller fonts), else one column at smaller fonts. False when none gives every label
// its room.
bool PlacePage(const Frame& f, MenuGrid& g, Widths& widths, MenuPage& page) {
    const int area = g.rowsBottom - g.rowsTop;
    const int n = g.count;
    g.twoColumns = false;
    g.rows = n;
    g.rowHeight = area / n;
    g.fontSize = kMenuButtonFontSize;
    if (g.rowHeight >= kMenuMinRowHeight && PlaceLabels(f, g, widths, page))
        return true;
    g.twoColumns = true;
    for (int rows = (n + 1) / 2; rows <= n; ++rows) {
        g.rows = rows;
        g.rowHeight = area / rows;
        g.fontSize = g.rowHeight >= kMenuMinRowHeight ? kMenuButtonFontSize : g.rowHeight / 2;
        if (g.fontSize < kMenuMinFontSize)
            break;
        if (PlaceLabels(f, g, widths, page))
            return true;
    }
    // Long labels: one column at a smaller font.
    g.twoColumns = false;
    g.rows = n;
    g.rowHeight = area / n;
    const int largest = g.rowHeight >= kMenuMinRowHeight ? kMenuButtonFontSize - 1 : g.rowHeight / 2;
    for (g.fontSize = std::min(largest, kMenuButtonFontSize); g.fontSize >= kMenuMinFontSize; --g.fontSize)
        if (PlaceLabels(f, g, widths, page))
            return true;
    return false;
}

// The bottom row: Previous at the left, Next at the right (clear of the reel), Play all in
// the middle, the page number between Play all and Next.
void PlaceBottomRow(const Frame& f, const MenuLayoutRequest& r, Widths& widths, MenuPage& page) {
    const MenuGrid& g = page.grid;
    const int y = g.rowsBottom;
    const QRect row(f.safe.left(), y, f.safe.width(), kMenuNavRowHeight);
    int right = row.right() + 1 - kMenuShadowOffset;
    if (!f.reel.isEmpty() && row.adjusted(0, 0, 0, kMenuShadowOffset).intersects(f.reel))
        right = std::min(right, f.reel.left() - kMenuShadowOffset);
    const int left = row.left();
    const auto place = [&](int x, int labelWidth) {
        const int width = std::min(labelWidth + kLabelPadding, right - left);
        MenuButtonPlace b{QRect(x, y, width, kMenuNavRowHeight), labelWidth + kMenuShadowOffset > width, 0, 0};
        SetActiveArea(b, y, kMenuNavRowHeight);
        return b;
    };
    const int font = kMenuButtonFontSize;
    int freeLeft = left, freeRight = right;
    if (g.page > 0) {
        page.previous = place(left, widths.Text(QString::fromLatin1(kMenuPreviousLabel), font));
        freeLeft = page.previous->text.right() + 1;
    }
    if (g.page + 1 < g.pageCount) {
        const int w = std::min(widths.Text(QString::fromLatin1(kMenuNextLabel), font) + kLabelPadding, right - left);
        page.next = place(right - w, widths.Text(QString::fromLatin1(kMenuNextLabel), font));
        freeRight = page.next->text.left();
    }
    if (r.playAll) {
        const int w = widths.Text(QString::fromLatin1(kMenuPlayAllLabel), font);
        const int width = std::min(w + kLabelPadding, right - left);
        // In the frame's middle when the row has room there.
        const int x = std::clamp((f.W - width) / 2, freeLeft, std::max(freeLeft, freeRight - width));
        page.playAll = place(x, w);
        if (g.pageCount > 1)
            page.pageNumber = QRect(page.playAll->text.right() + 1, y, std::max(freeRight - page.playAll->text.right() - 1, 1),
                                    kMenuNavRowHeight);
    } else if (g.pageCount > 1) {
        page.pageNumber = QRect(freeLeft, y, std::max(freeRight - freeLeft, 1), kMenuNavRowHeight);
    }
}

} // namespace

QRect MenuSafeArea(int width, int height) {
    return QRect(width / 10, height / 10, width - 2 * (width / 10), height - 2 * (height / 10));
}

QRectF MenuReelArea(int width, int height, bool wide) {
    // The width of a pixel on the screen relative to its height.
    const double pixelAspect = (wide ? 16.0 / 9.0 : 4.0 / 3.0) * height / width;
    const double r = height * 0.13;
    const double rx = r / pixelAspect;
    return QRectF(width - 2 * rx - 16, height - 2 * r - 12, 2 * rx, 2 * r);
}

QRect MenuReelBox(int width, int height, bool wide) {
    return MenuReelArea(width, height, wide).toAlignedRect();
}

QString MenuLeastLabel(const QStringList& labels, int index) {
    const QString& me = labels[index];
    int common = 0;
    for (int j = 0; j < labels.size(); ++j) {
        if (j == index)
            continue;
        const QString& other = labels[j];
        int k = 0;
        while (k < me.size() && k < other.size() && me[k] == other[k])
            ++k;
        common = std::max(common, k);
    }
    const int keep = std::max(common + 1, kMenuLeastCharacters);
    if (keep >= me.size() - 1) // the ellipsis would take the place of the last character
        return me;
    return me.left(keep) + QChar(0x2026);
}

MenuLayout PlanMenu(const MenuLayoutRequest& r) {
    Frame f{r.width, r.height, MenuSafeArea(r.width, r.height), QRect()};
    if (r.reel)
        f.reel = MenuReelBox(r.width, r.height, r.wide).adjusted(-kReelGap, -kReelGap, kReelGap, kReelGap);
    Widths widths(r);
    const int count = std::max(int(r.labels.size()), 1);

    // The heading: its own size, smaller when it is long (the painter shortens what is left).
    int headingFont = kMenuHeadingFontSize;
    while (headingFont > kMenuMinHeadingFontSize &&
           widths.Text(r.heading, headingFont) + kMenuShadowOffset > f.safe.width())
        --headingFont;
    const QRect heading(f.safe.left(), f.safe.top(), f.safe.width(), kMenuHeadingHeight);

    MenuLayout layout;
    for (int perPage = count; perPage >= 1; --perPage) {
        const int pages = (count + perPage - 1) / perPage;
        const bool bottomRow = pages > 1 || r.playAll;
        const int pageButtons = (pages > 1 ? 2 : 0) + (r.playAll ? 1 : 0);
        if (perPage + pageButtons > kMenuMaxButtons)
            continue;
        layout.pages.clear();
        bool fits = true;
        int first = 0;
        for (int p = 0; p < pages && fits; ++p) {
            MenuGrid g;
            g.width = r.width;
            g.height = r.height;
            g.count = count / pages + (p < count % pages ? 1 : 0);
            g.first = first;
            g.page = p;
            g.pageCount = pages;
            g.rowsTop = heading.bottom() + 1;
            g.rowsBottom = f.safe.bottom() + 1 - (bottomRow ? kMenuNavRowHeight : 0);
            MenuPage page;
            if (!PlacePage(f, g, widths, page)) {
                fits = false;
                break;
            }
            page.grid = g;
            page.heading = heading;
            page.headingFontSize = headingFont;
            if (bottomRow)
                PlaceBottomRow(f, r, widths, page);
            layout.pages.push_back(std::move(page));
            first += g.count;
        }
        if (fits)
            return layout;
    }
    // Nothing fits (labels no narrower than the screen with the same first characters):
    // one video per page, shortened.
    layout.pages.clear();
    for (int p = 0; p < count; ++p) {
        MenuGrid g;
        g.width = r.width;
        g.height = r.height;
        g.count = 1;
        g.first = p;
        g.page = p;
        g.pageCount = count;
        g.rows = 1;
        g.rowsTop = heading.bottom() + 1;
        g.rowsBottom = f.safe.bottom() + 1 - (count > 1 || r.playAll ? kMenuNavRowHeight : 0);
        g.rowHeight = g.rowsBottom - g.rowsTop;
        MenuPage page;
        page.grid = g;
        page.heading = heading;
        page.headingFontSize = headingFont;
        page.columnWidth = f.safe.width() - kMenuShadowOffset;
        MenuButtonPlace b{QRect(f.safe.left(), g.rowsTop, page.columnWidth, g.rowHeight), true, 0, 0};
        SetActiveArea(b, g.rowsTop, g.rowHeight);
        page.buttons.push_back(b);
        if (count > 1 || r.playAll)
            PlaceBottomRow(f, r, widths, page);
        layout.pages.push_back(std::move(page));
    }
    return layout;
}

int MenuLayout::ButtonCount() const {
    int n = 0;
    for (const MenuPage& p : pages)
        n += static_cast<int>(p.buttons.size());
    return n;
}

QString MenuLabel(const QString& entry) {
    QString name = entry;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}
