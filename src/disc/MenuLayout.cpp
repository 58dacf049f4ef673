#include "disc/MenuLayout.h"

#include <algorithm>

MenuGrid ChooseMenuGrid(int width, int height, int count) {
    MenuGrid g;
    g.width = width;
    g.height = height;
    g.count = std::max(count, 1);
    g.rows = g.count;
    g.rowHeight = (height - kMenuHeadingHeight) / g.count;
    if (g.rowHeight < kMenuMinRowHeight) {
        g.twoColumns = true;
        g.rows = (g.count + 1) / 2;
        g.rowHeight = (height - kMenuHeadingHeight) / g.rows;
        if (g.rowHeight < kMenuMinRowHeight)
            g.fontSize = static_cast<int>(g.rowHeight * 0.5);
    }
    return g;
}

MenuLayout PlaceMenuButtons(const MenuGrid& grid, const std::vector<int>& labelWidths) {
    MenuLayout layout;
    layout.grid = grid;
    const int W = grid.width;
    const int h = grid.rowHeight;
    int widest = 0;
    for (int w : labelWidths)
        widest = std::max(widest, w);
    int cw = widest + 20;
    if (cw >= W - 20)
        cw = W - 20;
    if (grid.twoColumns && cw >= W / 2 - 20)
        cw = W / 2 - 20;
    layout.columnWidth = cw;

    const int n = static_cast<int>(labelWidths.size());
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (!grid.twoColumns) {
            x = (W - cw) / 2;
            y = i * h + kMenuHeadingHeight;
        } else {
            x = i < grid.rows ? (W / 2 - cw) / 2 : W / 2 + (W / 2 - cw) / 2;
            y = (i % grid.rows) * h + kMenuHeadingHeight;
        }
        MenuButtonPlace b;
        b.text = QRect(x, y, cw, h);
        b.leftAligned = labelWidths[i] > cw;
        if (h >= 50) {
            b.top = (2 * y + h) / 2 - kMenuAreaHalfHeight;
            b.bottom = (2 * y + h) / 2 + kMenuAreaHalfHeight;
        } else {
            b.top = y;
            b.bottom = y + h;
        }
        layout.buttons.push_back(b);
    }
    return layout;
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
