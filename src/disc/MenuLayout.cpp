#include "disc/MenuLayout.h"

#include <algorithm>

namespace {

constexpr int kReelGap = 6;      // between the reel and the nearest label or button
constexpr int kShadowOffset = 2; // a label's shadow lies this far right of and below it
constexpr int kDividerGap = 10;  // between the divider and a column's label

// Rows of `count` buttons between the heading and `rowsBottom`.
MenuGrid GridAbove(int width, int height, int count, int rowsBottom) {
    MenuGrid g;
    g.width = width;
    g.height = height;
    g.count = std::max(count, 1);
    g.rowsBottom = rowsBottom;
    const int area = rowsBottom - kMenuHeadingHeight;
    g.rows = g.count;
    g.rowHeight = area / g.count;
    if (g.rowHeight < kMenuMinRowHeight) {
        g.twoColumns = true;
        g.rows = (g.count + 1) / 2;
        g.rowHeight = area / g.rows;
        if (g.rowHeight < kMenuMinRowHeight)
            g.fontSize = static_cast<int>(g.rowHeight * 0.5);
    }
    return g;
}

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

} // namespace

int MenuSideMargin(int width) { return width / 20; }
int MenuBottomMargin(int height) { return height / 20; }

QRectF MenuReelArea(int width, int height) {
    const double pixelAspect = (4.0 / 3.0) * height / width; // width of a pixel on the screen
    const double r = height * 0.19;
    const double rx = r / pixelAspect;
    return QRectF(width - 2 * rx - 34, height - 2 * r - 30, 2 * rx, 2 * r);
}

QRect MenuReelBox(int width, int height) {
    return MenuReelArea(width, height).toAlignedRect();
}

MenuGrid ChooseMenuGrid(int width, int height, int count) {
    return GridAbove(width, height, count, height - MenuBottomMargin(height));
}

std::vector<MenuGrid> PlanMenuPages(int width, int height, int count) {
    count = std::max(count, 1);
    const MenuGrid one = ChooseMenuGrid(width, height, count);
    if (count <= kMenuMaxButtons && one.fontSize >= kMenuMinFontSize)
        return {one};
    const int rowsBottom = height - MenuBottomMargin(height) - kMenuNavRowHeight;
    const int rowsPerColumn = std::max((rowsBottom - kMenuHeadingHeight) / kMenuMinRowHeight, 1);
    const int perPage = std::min(2 * rowsPerColumn, kMenuMaxButtons - 2);
    const int pages = (count + perPage - 1) / perPage;
    std::vector<MenuGrid> out;
    int first = 0;
    for (int p = 0; p < pages; ++p) {
        MenuGrid g = GridAbove(width, height, count / pages + (p < count % pages ? 1 : 0), rowsBottom);
        g.first = first;
        g.page = p;
        g.pageCount = pages;
        first += g.count;
        out.push_back(g);
    }
    return out;
}

MenuPage PlaceMenuButtons(const MenuGrid& grid, const std::vector<int>& labelWidths, int previousWidth,
                          int nextWidth) {
    MenuPage page;
    page.grid = grid;
    const int W = grid.width;
    const int h = grid.rowHeight;
    const int margin = MenuSideMargin(W);
    // Labels and their shadows end before the reel.
    const QRect reel = MenuReelBox(W, grid.height).adjusted(-kReelGap, -kReelGap, kReelGap, kReelGap);
    const int clearOfReel = reel.left() - kShadowOffset; // exclusive right end beside the reel

    int widest = 0;
    for (int w : labelWidths)
        widest = std::max(widest, w);
    int cw = widest + 20;
    cw = std::min(cw, (grid.twoColumns ? W / 2 : W) - 2 * margin - 2 * kShadowOffset);
    page.columnWidth = cw;

    const int n = static_cast<int>(labelWidths.size());
    for (int i = 0; i < n; ++i) {
        const bool right = grid.twoColumns && i >= grid.rows;
        int x, y;
        if (!grid.twoColumns) {
            x = (W - cw) / 2;
            y = i * h + kMenuHeadingHeight;
        } else {
            x = right ? W / 2 + (W / 2 - cw) / 2 : (W / 2 - cw) / 2;
            y = (i % grid.rows) * h + kMenuHeadingHeight;
        }
        QRect text(x, y, cw, h);
        if (text.adjusted(0, 0, kShadowOffset, kShadowOffset).intersects(reel)) {
            // Beside the reel a label that fits stays centred where the column has it; a
            // longer one takes what its column has left of the reel.
            const int centre = x + cw / 2;
            const int half = clearOfReel - centre;
            const int left = right ? W / 2 + kDividerGap : margin;
            if (half > 0 && labelWidths[i] + kShadowOffset + 20 <= 2 * half && centre - half >= left)
                text = QRect(centre - half, y, 2 * half, h);
            else
                text = QRect(left, y, std::max(clearOfReel - left, 1), h);
        }
        MenuButtonPlace b{text, labelWidths[i] + kShadowOffset > text.width(), 0, 0};
        SetActiveArea(b, y, h);
        page.buttons.push_back(b);
    }

    if (grid.pageCount > 1) {
        const int y = grid.rowsBottom;
        const int rowRight = std::min(W - margin, clearOfReel);
        auto place = [&](int left, int labelWidth) {
            const int width = std::min(labelWidth + 20, rowRight - margin);
            MenuButtonPlace b{QRect(left, y, width, kMenuNavRowHeight), labelWidth + kShadowOffset > width, 0, 0};
            SetActiveArea(b, y, kMenuNavRowHeight);
            return b;
        };
        if (grid.page > 0)
            page.previous = place(margin, previousWidth);
        if (grid.page + 1 < grid.pageCount)
            page.next = place(rowRight - std::min(nextWidth + 20, rowRight - margin), nextWidth);
    }
    return page;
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
