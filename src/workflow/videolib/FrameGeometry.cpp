/*
 * Picks frame size limits and alignment per encoder and adjusts a wanted size to meet them. It
 * also places a picture inside a frame so its displayed shape is kept, centred between bars.
 */
#include "workflow/videolib/FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace videolib {

SizeRule SizeRuleFor(const QString& encoder) {
    if (encoder == QLatin1String("rv10"))
        return {16, 1280, 720};
    if (encoder == QLatin1String("rv20"))
        return {4, 1280, 720};
    if (encoder == QLatin1String("h263p"))
        return {4, 2048, 1152};
    if (encoder == QLatin1String("mpeg1video") || encoder == QLatin1String("mpeg2video"))
        return {2, 4094, 4094};
    if (encoder.startsWith(QLatin1String("wmv")) || encoder.startsWith(QLatin1String("msmpeg4")))
        return {2, 2048, 2048};
    // Other encoders get a default-constructed SizeRule.
    return {};
}

namespace {
int RoundUp(int v, int align) {
    return (v + align - 1) / align * align;
}
int RoundDown(int v, int align) {
    // Never returns less than align.
    return std::max(align, v / align * align);
}
int RoundNearest(double v, int align) {
    return std::max(align, int(std::lround(v / align)) * align);
}
} // namespace

QSize ValidFrameSize(QSize wanted, const SizeRule& rule) {
    int w = std::max(1, wanted.width());
    int h = std::max(1, wanted.height());
    // A size over the limits is scaled down keeping its shape, then rounded down. With align 2 and
    // limits of 4094 by 4094, 8188x4000 becomes 4094x2000.
    if (w > rule.maxWidth || h > rule.maxHeight) {
        const double scale = std::min(double(rule.maxWidth) / w, double(rule.maxHeight) / h);
        w = RoundDown(int(w * scale), rule.align);
        h = RoundDown(int(h * scale), rule.align);
        return {w, h};
    }
    w = RoundUp(w, rule.align);
    h = RoundUp(h, rule.align);
    // Rounding up can pass the limit. With align 4 and a limit of 4094, 4093 rounds up to 4096 and
    // then falls back to 4092.
    if (w > rule.maxWidth)
        w = RoundDown(rule.maxWidth, rule.align);
    if (h > rule.maxHeight)
        h = RoundDown(rule.maxHeight, rule.align);
    return {w, h};
}

QRect PictureRect(QSize picture, double picturePixelAspect, QSize frame, double framePixelAspect, int align) {
    if (picture.isEmpty() || frame.isEmpty())
        return QRect(QPoint(0, 0), frame);
    if (picturePixelAspect <= 0)
        picturePixelAspect = 1;
    if (framePixelAspect <= 0)
        framePixelAspect = 1;
    const double pictureShape = picture.width() * picturePixelAspect / picture.height();
    const double frameShape = frame.width() * framePixelAspect / frame.height();
    int w = frame.width();
    int h = frame.height();
    // Take a 1920x1080 square-pixel picture in a 720x576 frame with pixel aspect 16/15 and align
    // 2. The picture is wider (1.78 against 1.33), so h = 432, and later y = 72, giving bars above
    // and below.
    if (pictureShape > frameShape)
        h = RoundNearest(frame.width() * framePixelAspect / pictureShape, align);
    else
        w = RoundNearest(frame.height() * pictureShape / framePixelAspect, align);
    // A gap of at most align is closed, so the picture fills that side.
    if (frame.width() - w <= align)
        w = frame.width();
    if (frame.height() - h <= align)
        h = frame.height();
    w = std::min(w, frame.width());
    h = std::min(h, frame.height());
    // Offsets are rounded down to the alignment.
    const int x = (frame.width() - w) / 2 / align * align;
    const int y = (frame.height() - h) / 2 / align * align;
    return {x, y, w, h};
}

} // namespace videolib
