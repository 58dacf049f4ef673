/*
 * Presents the menu painter as a table of five functions, reached in-process through
 * BuiltInMenuPainting or, in the module build, through the extern "C" entry points. Every function
 * works through the MenuPicture functions. DrawMenu turns the drawn pages into the engine's pixel
 * form. WritePreview saves the pages as PNG files. CheckLook vets a look before a build, and
 * WriteButtonPicture paints the button outlines. A QGuiApplication has to exist before any of them
 * draws, and the application entry point can make one.
 */
#include "disc/paint/MenuPainter.h"

#include "disc/paint/MenuPicture.h"

#include <QColor>
#include <QDir>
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
    // RGB32 rows are taken as they are; any other format becomes ARGB32, so every row holds 4-byte
    // 0xAARRGGBB words ready to copy.
    const QImage argb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    videolib::Picture picture(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(picture.scanLine(y), argb.constScanLine(y), std::size_t(picture.bytesPerLine()));
    return picture;
}

void DrawMenu(bool pal, const MenuLook& look, const QStringList& labels, std::vector<videolib::Picture>& pictures,
              MenuLayout& layout, QString* error) {
    const MenuPicture drawn = DrawMenuPicture(pal, labels, look);
    // Earlier contents are dropped, so `pictures` ends with exactly one picture per drawn page, in
    // page order.
    pictures.clear();
    for (const QImage& page : drawn.pages)
        pictures.push_back(ToEnginePicture(page));
    layout = drawn.layout;
    if (error)
        *error = drawn.error;
}

MenuLayout LayOut(bool pal, const MenuLook& look, const QStringList& labels) {
    return LayOutMenu(pal, look, labels);
}

QString CheckLook(const MenuLook& look, const QStringList& labels, QStringList* warnings) {
    // Hard errors come back as text: an unknown theme first, then a background that would be
    // refused; an empty string means the look can be used.
    if (!FindMenuTheme(look.theme))
        return QStringLiteral("There is no menu theme \"%1\" (the themes: %2).")
            .arg(look.theme, MenuThemeNames().join(QStringLiteral(", ")));
    if (!look.background.isEmpty()) {
        QString error;
        if (MenuPictureBackground(look.background, MenuFrameWidth(), MenuFrameHeight(true), look.wide, &error).isNull())
            return error;
    }
    // Warnings never stop a build; each quotes at most 20 of the characters no font can draw.
    if (warnings) {
        if (look.heading.size() > kMenuHeadingMaxLength)
            *warnings << QStringLiteral("The menu heading is %1 characters long; its first %2 are kept.")
                             .arg(look.heading.size())
                             .arg(kMenuHeadingMaxLength);
        if (const QString missing = MenuMissingCharacters(look.Heading()); !missing.isEmpty())
            *warnings << QStringLiteral("No installed font can draw the heading's characters \"%1\": they show as boxes.")
                             .arg(missing.left(20));
        QString labelMissing;
        for (const QString& l : labels)
            labelMissing += MenuMissingCharacters(l);
        if (!labelMissing.isEmpty())
            *warnings << QStringLiteral("No installed font can draw the labels' characters \"%1\": they show as boxes.")
                             .arg(labelMissing.left(20));
    }
    return QString();
}

bool WritePreview(bool pal, const MenuLook& look, const QStringList& labels, const QString& folder, QStringList* files,
                  QString* error) {
    const MenuPicture drawn = DrawMenuPicture(pal, labels, look);
    for (size_t p = 0; p < drawn.pages.size(); ++p) {
        const QString path = QDir(folder).filePath(QStringLiteral("menu %1.png").arg(p + 1));
        // The first page that cannot be saved ends the call; pages written before it stay on disk
        // and are already listed in `files`.
        if (!drawn.pages[p].save(path, "PNG")) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        if (files)
            *files << path;
    }
    return true;
}

// Two colours only (the subpicture format keeps four); thick enough for interlaced pictures.
bool WriteButtonPicture(const QString& path, const QRect& page, const std::vector<MenuIniButton>& buttons,
                        unsigned int argb) {
    const QColor colour = QColor::fromRgba(argb);
    QImage img(page.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // Button coordinates are frame coordinates; shifting by the page's top left puts them into
        // this page-sized image.
        p.translate(-page.topLeft());
        for (const MenuIniButton& b : buttons) {
            // Thickness is three times the line width and at least 2: a line width of 1 gives 3
            // pixels, and 0 gives 2.
            const int t = std::max(2, 3 * b.lineWidth);
            const QRect r(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
            p.fillRect(QRect(r.left(), r.top(), r.width(), t), colour);
            // The far strips start t-1 pixels before the inclusive edge so they end on it: with
            // bottom 199 and t 3, the strip covers rows 197 to 199.
            p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), colour);
            p.fillRect(QRect(r.left(), r.top(), t, r.height()), colour);
            p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), colour);
        }
    }
    return img.save(path, "PNG", kFastPng);
}

// This is aggregate initialisation, so the pointers must follow the declaration order of
// MenuPaintingApi's members.
const MenuPaintingApi kPainter{&DrawMenu, &LayOut, &WriteButtonPicture, &CheckLook, &WritePreview};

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
    // A platform the user has chosen is kept; otherwise offscreen is used, so fonts work without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The caller owns the application; QGuiApplication keeps a reference to the argument count,
    // which is why `argc` must outlive it.
    return new QGuiApplication(*argc, argv);
}
