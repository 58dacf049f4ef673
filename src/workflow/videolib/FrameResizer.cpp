#include "workflow/videolib/FrameResizer.h"

#include "workflow/videolib/FrameGeometry.h"
#include "workflow/videolib/PictureScaler.h"

#include <cstring>

namespace videolib {

namespace {
AVPixelFormat Argb32() {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
}

AVFrame Wrap(const QImage& image) {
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

QImage FrameResizer::Resize(const QImage& frame, int width, int height, double framePixelAspect,
                            double targetPixelAspect) {
    if (frame.isNull() || width <= 0 || height <= 0)
        return {};
    const QImage src = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_ARGB32);
    const QRect rect = PictureRect(src.size(), framePixelAspect, QSize(width, height), targetPixelAspect, 1);
    QImage out(rect.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    const AVFrame in = Wrap(src);
    AVFrame dst = Wrap(out);
    dst.data[0] = out.bits();
    if (!m_scaler->Scale(&in, &dst, QRect(QPoint(0, 0), rect.size())))
        return {};
    return out;
}

QImage FrameResizer::Fit(const QImage& frame, int width, int height, double framePixelAspect,
                         double targetPixelAspect) {
    const QImage picture = Resize(frame, width, height, framePixelAspect, targetPixelAspect);
    if (picture.isNull())
        return {};
    QImage buffer(width, height, QImage::Format_ARGB32);
    CentreFrame(picture, buffer);
    return buffer;
}

void CentreFrame(const QImage& picture, QImage& buffer) {
    if (buffer.isNull())
        return;
    const int bytesPerPixel = buffer.depth() / 8;
    const QImage src =
        picture.format() == buffer.format() ? picture : picture.convertToFormat(buffer.format());
    const int dx = buffer.width() - src.width();
    const int dy = buffer.height() - src.height();
    // Negative margins cut the picture symmetrically.
    const int left = dx >= 0 ? dx / 2 : 0, srcX = dx >= 0 ? 0 : -dx / 2;
    const int top = dy >= 0 ? dy / 2 : 0, srcY = dy >= 0 ? 0 : -dy / 2;
    const int w = std::min(src.width(), buffer.width()), h = std::min(src.height(), buffer.height());
    for (int y = 0; y < buffer.height(); ++y)
        std::memset(buffer.scanLine(y), 0, size_t(buffer.bytesPerLine()));
    for (int y = 0; y < h; ++y)
        std::memcpy(buffer.scanLine(top + y) + left * bytesPerPixel,
                    src.constScanLine(srcY + y) + srcX * bytesPerPixel, size_t(w) * bytesPerPixel);
}

} // namespace videolib
