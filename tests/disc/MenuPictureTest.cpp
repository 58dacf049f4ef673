// The menu picture as it shows on a TV: a round reel, and names in any script.
#include "disc/paint/MenuPicture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

namespace {

// The reel's extent: pixels clearly lighter than the plain gradient at the row's left end.
QRect ReelBounds(const QImage& img) {
    QRect box;
    for (int y = img.height() / 2; y < img.height(); ++y) {
        const QRgb plain = img.pixel(40, y);
        for (int x = img.width() / 2; x < img.width(); ++x)
            if (std::abs(qBlue(img.pixel(x, y)) - qBlue(plain)) > 15)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The frame fills a 4:3 screen: 720 x 576 pixels are shown 16:15 wide, 720 x 480 ones 8:9.
TEST(MenuPicture, ReelIsRoundOnTheScreen) {
    for (bool pal : {true, false}) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        const QRect reel = ReelBounds(MenuBackground(MenuFrameWidth(), MenuFrameHeight(pal)));
        ASSERT_GT(reel.height(), 50);
        const double pixelAspect = (4.0 / 3.0) * MenuFrameHeight(pal) / MenuFrameWidth();
        EXPECT_NEAR(reel.width() * pixelAspect / reel.height(), 1.0, 0.02);
        EXPECT_LT(reel.right(), MenuFrameWidth() - 1);
    }
}

QImage Drawn(const QString& text) {
    QImage img(200, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(MenuFont(30));
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    return img;
}

// A font without a character draws the same empty box for every one: two different
// characters of a script must come out different.
TEST(MenuPicture, NamesInOtherScriptsFindAFontWithTheirGlyphs) {
    const struct {
        const char* script;
        const char* a;
        const char* b;
    } cases[] = {
        {"Chinese", "中", "文"},
        {"Japanese", "ひ", "カ"},
        {"Arabic", "ب", "ع"},
        {"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x82"},
    };
    for (const auto& c : cases) {
        const QImage a = Drawn(QString::fromUtf8(c.a));
        EXPECT_NE(a, Drawn(QString::fromUtf8(c.b))) << c.script;
        EXPECT_NE(a, Drawn(QString())) << c.script; // something was drawn
    }
}

} // namespace
