#pragma once
// Frame sizes an encoder accepts, and where a picture goes inside a frame so that its
// shape is kept (the rest of the frame becomes black bars).
#include <QRect>
#include <QSize>
#include <QString>

namespace videolib {

// Size constraints of one encoder.
struct SizeRule {
    int align = 2; // width and height must be multiples of this
    int maxWidth = 4096;
    int maxHeight = 4096;
};

// The rule of a libavcodec encoder by name: RealVideo 1.0 needs multiples of 16,
// RealVideo 2.0 and H.263+ multiples of 4, everything else even sizes.
SizeRule SizeRuleFor(const QString& encoder);

// The valid frame size nearest to `wanted` that still holds the whole picture: each
// side is rounded up to the rule's multiple (the added rows or columns become black
// bars). A size beyond the maximum is first scaled down keeping its shape.
QSize ValidFrameSize(QSize wanted, const SizeRule& rule);

// The rectangle of a `frame`-sized output that a `picture`-sized input fills when its
// shape is kept: centred, touching two opposite sides. Pixel aspects give the width of
// one pixel relative to its height (1 = square). Edges are multiples of `align`; a
// rectangle within `align` pixels of the whole frame becomes the whole frame.
QRect PictureRect(QSize picture, double picturePixelAspect, QSize frame, double framePixelAspect,
                  int align = 2);

} // namespace videolib
