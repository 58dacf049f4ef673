#include "disc/paint/MenuPainter.h"

#include "disc/paint/MenuPicture.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFastPng = 100; // the least compression: the pictures live for one build

// The picture in the engine's pixel form (0xAARRGGBB words, rows without padding). An
// opaque picture's words are already in that form.
videolib::Picture ToEnginePicture(const QImage& image) {
    const QImage argb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    videolib::Picture picture(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(picture.scanLine(y), argb.constScanLine(y), std::size_t(picture.bytesPerLine()));
    return picture;
}

void DrawMenu(bool pal, const QStringList& labels, std::vector<videolib::Picture>& pictures, MenuLayout& layout) {
    const MenuPicture drawn = DrawMenuPicture(pal, labels);
    pictures.clear();
    for (const QImage& page : drawn.pages)
        pictures.push_back(ToEnginePicture(page));
    layout = drawn.layout;
}

// Two colours only (the subpicture format keeps four); thick enough for interlaced pictures.
bool WriteButtonPicture(const QString& path, const QRect& page, const std::vector<MenuIniButton>& buttons,
                        unsigned int argb) {
    const QColor colour = QColor::fromRgba(argb);
    QImage img(page.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.translate(-page.topLeft());
        for (const MenuIniButton& b : buttons) {
            const int t = std::max(2, 3 * b.lineWidth);
            const QRect r(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
            p.fillRect(QRect(r.left(), r.top(), r.width(), t), colour);
            p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), colour);
            p.fillRect(QRect(r.left(), r.top(), t, r.height()), colour);
            p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), colour);
        }
    }
    return img.save(path, "PNG", kFastPng);
}

const MenuPaintingApi kPainter{&DrawMenu, &WriteButtonPicture};

} // namespace

const MenuPaintingApi* BuiltInMenuPainting() {
    return &kPainter;
}

// The module's entry points (see kMenuPaintingEntry).
extern "C" __attribute__((visibility("default"))) const MenuPaintingApi* TrovikMenuPainting() {
    return &kPainter;
}

extern "C" __attribute__((visibility("default"))) QCoreApplication* TrovikMenuPaintingApplication(int* argc,
                                                                                                 char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(*argc, argv);
}
