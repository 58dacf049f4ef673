#pragma once
// Pictures of widgets for documentation and review: saved as PNG files in the folder
// named by the TROVIK_SCREENSHOT_DIR environment variable.
#include <QImage>
#include <QString>

class QWidget;

// The folder of TROVIK_SCREENSHOT_DIR (created when missing); empty when unset.
QString ScreenshotFolder();
// The widget as drawn, with the parts outside its window shape made transparent.
QImage RenderWidget(QWidget* widget);
// Saves RenderWidget(widget) as "<folder>/<name>.png"; false when the variable is
// unset or the file cannot be written.
bool SaveScreenshot(QWidget* widget, const QString& name);
