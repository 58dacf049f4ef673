/*
 * Scales 32-bit pictures with a PictureScaler and places them in frames. Resize asks PictureRect
 * for the largest size that keeps the picture's shape, wraps the source and the result as AVFrames
 * over their own pixel memory, and scales the whole source into the whole result. Fit runs Resize
 * and then centres its result in a black frame of the requested size through CentreFrame.
 */
#include "workflow/videolib/FrameResizer.h"

#include "workflow/videolib/FrameGeometry.h"
#include "workflow/videolib/PictureScaler.h"

#include <cstring>

namespace videolib {

namespace {
// Qt's 32-bit ARGB pixels are native-endian words, so on little-endian machines their bytes lie in
// memory as B, G, R, A.
AVPixelFormat Argb32() {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
}

// Nothing is copied: the AVFrame points at the picture's own rows, so it is usable only while
// `image` lives unchanged.
AVFrame Wrap(const Picture& image) {
    AVFrame f{};
    f.format = Argb32();
    f.width = image.width();
    f.height = image.height();
    f.data[0] = const_cast<uint8_t*>(image.constBits());
    f.linesize[0] = int(image.bytesPerLine());
    return f;
}
} // namespace

FrameResizer::FrameResizer() : m_scaler(std::make_unique<PictureScaler>()) {}
FrameResizer::~FrameResizer() = default;

Picture FrameResizer::Resize(const Picture& frame, int width, int height, double framePixelAspect,
                            double targetPixelAspect) {
    if (frame.isNull() || width <= 0 || height <= 0)
        return {};
    const Picture& src = frame;
    // Only the rectangle's size is used, and align 1 means no rounding. For example, a 1920x1080
    // square-pixel frame into 640x480 gives 640x360.
    const QRect rect = PictureRect(src.size(), framePixelAspect, QSize(width, height), targetPixelAspect, 1);
    Picture out(rect.size());
    if (out.isNull())
        return {};
    const AVFrame in = Wrap(src);
    AVFrame dst = Wrap(out);
    // Wrap stored the const pointer, but the scaler writes into this frame, so the destination
    // gets the writable bits of `out`.
    dst.data[0] = out.bits();
    if (!m_scaler->Scale(&in, &dst, QRect(QPoint(0, 0), rect.size())))
        return {};
    return out;
}

Picture FrameResizer::Fit(const Picture& frame, int width, int height, double framePixelAspect,
                         double targetPixelAspect) {
    const Picture picture = Resize(frame, width, height, framePixelAspect, targetPixelAspect);
    if (picture.isNull())
        return {};
    Picture buffer(width, height);
    CentreFrame(picture, buffer);
    return buffer;
}

void CentreFrame(const Picture& picture, Picture& buffer) {
    if (buffer.isNull())
        return;
    constexpr int bytesPerPixel = 4;
    const Picture& src = picture;
    // For example, 640x360 into 640x480 gives dy = 120, so there are 60 black rows above and
    // below. A 700-wide picture in a 640-wide buffer gives dx = -60, and copying starts at source
    // column 30.
    const int dx = buffer.width() - src.width();
    const int dy = buffer.height() - src.height();
    // Negative margins cut the picture symmetrically.
    const int left = dx >= 0 ? dx / 2 : 0, srcX = dx >= 0 ? 0 : -dx / 2;
    const int top = dy >= 0 ? dy / 2 : 0, srcY = dy >= 0 ? 0 : -dy / 2;
    const int w = std::min(src.width(), buffer.width()), h = std::min(src.height(), buffer.height());
    // The whole buffer is zeroed first so the margins end up black; the picture's rows then
    // overwrite the middle.
    for (int y = 0; y < buffer.height(); ++y)
        std::memset(buffer.scanLine(y), 0, size_t(buffer.bytesPerLine()));
    for (int y = 0; y < h; ++y)
        std::memcpy(buffer.scanLine(top + y) + left * bytesPerPixel,
                    src.constScanLine(srcY + y) + srcX * bytesPerPixel, size_t(w) * bytesPerPixel);
}

} // namespace videolib
