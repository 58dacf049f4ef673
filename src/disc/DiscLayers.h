#pragma once
// Whether a disc image needs both layers of a DVD, and what a recorder holding a
// single-layer disc is told. Pure.
#include <QString>
#include <QtGlobal>

// The most a single-layer DVD holds (DVD-R: 2 298 496 blocks of 2048 bytes; DVD+R holds less).
inline constexpr qint64 kSingleLayerDvdBytes = 2298496LL * 2048;

// Empty when a disc with `freeBytes` takes an image of `imageBytes` or when the image would
// not fit a double-layer disc either; else the words for an image that needs a double-layer
// disc (DVD-9) where the recorder holds a single-layer one.
QString SingleLayerDiscRefusal(qint64 imageBytes, qint64 freeBytes);
