/*
 * Words a refusal for an image that a single-layer disc cannot take, with both sizes in gigabytes.
 */
#include "disc/DiscLayers.h"

QString SingleLayerDiscRefusal(qint64 imageBytes, qint64 freeBytes) {
    // Empty when the image fits the free space, fits one layer, or the free space is larger than
    // one layer.
    if (imageBytes <= freeBytes || imageBytes <= kSingleLayerDvdBytes || freeBytes > kSingleLayerDvdBytes)
        return {};
    return QStringLiteral("This DVD needs a double-layer disc (DVD-9, %1 GB), but the disc in the recorder is a "
                          "single-layer one (%2 GB free).\nPlease insert a blank double-layer DVD (DVD+R DL or "
                          "DVD-R DL).")
        .arg(double(imageBytes) / 1e9, 0, 'f', 2)
        .arg(double(freeBytes) / 1e9, 0, 'f', 2);
}
