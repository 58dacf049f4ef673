// A recorder holding a single-layer disc is told that the DVD needs a double-layer one.
#include "disc/DiscLayers.h"

#include <gtest/gtest.h>

TEST(DiscLayers, OnlyADoubleLayerImageOnASingleLayerDiscIsNamed) {
    const qint64 single = kSingleLayerDvdBytes;
    // Capacity given as a count of 2048-byte blocks.
    const qint64 dual = 4173824LL * 2048; // DVD+R DL
    const struct {
        const char* what;
        qint64 image, free;
        bool named;
    } cases[] = {
        {"fits", 4000000000LL, single, false},
        {"DVD-9 image, single-layer blank", 8000000000LL, single, true},
        {"DVD-9 image, part-used single-layer", 6000000000LL, single / 2, true},
        {"DVD-5 image on a too full disc: the usual overflow", 4500000000LL, 3000000000LL, false},
        {"DVD-9 image on a double-layer disc", 8000000000LL, dual, false},
        {"too big for a double-layer disc as well", 9000000000LL, dual, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = SingleLayerDiscRefusal(c.image, c.free);
        // Only an image larger than one layer that would fit a double-layer disc, with no more
        // than a single layer's room free, gets the text. A DVD-5 overflow or an image too big for
        // two layers returns empty.
        EXPECT_EQ(c.named, !text.isEmpty());
        if (c.named)
            EXPECT_TRUE(text.contains(QStringLiteral("double-layer disc (DVD-9"))) << text.toStdString();
    }
}
