/*
 * Keeps the painter given to SetMenuPainting in an atomic pointer and hands it out, with a
 * sentence saying why when none was set.
 */
#include "disc/MenuPainting.h"

#include <atomic>

namespace {
std::atomic<const MenuPaintingApi*> g_painter{nullptr};
} // namespace

void SetMenuPainting(const MenuPaintingApi* painter) {
    g_painter.store(painter);
}

const MenuPaintingApi* MenuPainting(QString* why) {
    const MenuPaintingApi* painter = g_painter.load();
    if (!painter && why)
        *why = QStringLiteral("this program cannot draw DVD menus (its menu painter is not loaded)");
    return painter;
}
