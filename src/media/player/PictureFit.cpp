/*
 * Works out where a picture sits on the surface and scales decoded frames into that place. The
 * converter keeps its scaler and a scratch buffer from one call to the next. Each frame goes
 * through sws_scale into the scratch buffer and is then copied line by line into the image at the
 * rectangle.
 */
#include "media/player/PictureFit.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

QRect FitPictureRect(int pictureWidth, int pictureHeight, double sampleAspect, int displayWidth,
                     int displayHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || displayWidth <= 0 || displayHeight <= 0)
        return QRect(0, 0, displayWidth, displayHeight);
    // Because the test is negated, NaN also becomes 1.
    if (!(sampleAspect > 0))
        sampleAspect = 1.0;
    const double aspect = double(pictureWidth) / pictureHeight * sampleAspect;
    int height = displayHeight;
    // Example: 640x480 in 151x113 gives width 150 (from 150.67). 1920x800 gives 270, which is too
    // wide, so the width becomes 151 and the height 62, placed at y 25.
    int width = int(std::lround(height * aspect)) & ~1;
    if (width > displayWidth) {
        width = displayWidth;
        height = int(std::lround(width / aspect)) & ~1;
    }
    // Extreme shapes still get a visible sliver instead of an empty rectangle.
    width = std::max(width, std::min(2, displayWidth));
    height = std::max(height, std::min(2, displayHeight));
    return QRect((displayWidth - width) / 2, (displayHeight - height) / 2, width, height);
}

PictureConverter::~PictureConverter() {
    sws_freeContext(m_scaler);
    av_free(m_scratch);
}

bool PictureConverter::Convert(const AVFrame* frame, QImage& image, const QRect& rect) {
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                    rect.width(), rect.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr,
                                    nullptr, nullptr);
    if (!m_scaler)
        return false;
    const int lineBytes = rect.width() * 4;
    // A 150-pixel line is 600 bytes, which is rounded up to 640 and given 64 spare bytes, making
    // 704.
    const int stride = (lineBytes + 63) / 64 * 64 + 64;
    const size_t needed = size_t(stride) * size_t(rect.height() + 1);
    // The buffer only grows. If allocation fails, its size drops to 0, so the next call allocates
    // again.
    if (m_scratchSize < needed) {
        av_free(m_scratch);
        m_scratch = static_cast<uint8_t*>(av_malloc(needed));
        m_scratchSize = m_scratch ? needed : 0;
        if (!m_scratch)
            return false;
    }
    uint8_t* dst[4] = {m_scratch, nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    // The rectangle must lie inside an RGB32 image, with 4 bytes per pixel.
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(rect.y() + y) + rect.x() * 4, m_scratch + size_t(y) * stride,
                    size_t(lineBytes));
    return true;
}
