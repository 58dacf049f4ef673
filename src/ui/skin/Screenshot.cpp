/*
 * Saves widgets as PNG files only when TROVIK_SCREENSHOT_DIR names a folder. SaveScreenshot asks
 * ScreenshotFolder for that folder, creating it when needed, then writes RenderWidget's image
 * there. RenderWidget grabs the widget as ARGB32. When the widget has a mask, it redraws the grab
 * clipped to that mask over transparency.
 */
#include "ui/skin/Screenshot.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

QString ScreenshotFolder() {
    const QString folder = qEnvironmentVariable("TROVIK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    return folder;
}

QImage RenderWidget(QWidget* widget) {
    if (!widget)
        return {};
    widget->ensurePolished();
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!widget->mask().isEmpty()) {
        QImage shaped(image.size(), QImage::Format_ARGB32);
        // Copying the grab's pixel ratio keeps the mask, given in widget pixels, lined up with the
        // grabbed pixels on high-density screens.
        shaped.setDevicePixelRatio(image.devicePixelRatio());
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        p.setClipRegion(widget->mask());
        p.drawImage(0, 0, image);
        p.end();
        image = shaped;
    }
    return image;
}

bool SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = ScreenshotFolder();
    if (folder.isEmpty() || !widget)
        return false;
    return RenderWidget(widget).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
