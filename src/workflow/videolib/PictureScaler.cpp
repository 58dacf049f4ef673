/*
 * Scales a source frame into a rectangle of a destination frame through one swscale context reused
 * across calls, letterboxing with black when the rectangle does not cover the frame. PaintBlack
 * supplies the black for the frame's pixel format.
 */
#include "workflow/videolib/PictureScaler.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace videolib {

namespace {
// YUVJ formats hold full-range samples; av_image_fill_black needs the matching range to pick the
// right black.
bool IsFullRange(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P ||
           f == AV_PIX_FMT_YUVJ440P || f == AV_PIX_FMT_YUVJ411P;
}
} // namespace

void PaintBlack(AVFrame* frame) {
    const auto fmt = AVPixelFormat(frame->format);
    ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    if (av_image_fill_black(frame->data, lines, fmt, IsFullRange(fmt) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG,
                            frame->width, frame->height) < 0) {
        // Formats av_image_fill_black does not know (none we encode to): zero bytes.
        for (int p = 0; p < 4 && frame->data[p]; ++p)
            if (frame->buf[p])
                memset(frame->buf[p]->data, 0, frame->buf[p]->size);
    }
}

PictureScaler::~PictureScaler() {
    sws_freeContext(m_ctx);
}

bool PictureScaler::Scale(const AVFrame* src, AVFrame* dst, const QRect& rect, bool paintBars) {
    const auto dstFmt = AVPixelFormat(dst->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(dstFmt);
    if (!desc || rect.isEmpty())
        return false;
    // Reuses the previous context when sizes and formats match, and otherwise replaces it. The
    // output size is the rectangle's, not the frame's.
    m_ctx = sws_getCachedContext(m_ctx, src->width, src->height, AVPixelFormat(src->format), rect.width(),
                                 rect.height(), dstFmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_ctx)
        return false;
    const bool full = rect == QRect(0, 0, dst->width, dst->height);
    if (!full && paintBars)
        PaintBlack(dst);
    // Moves each plane's pointer to the rectangle's corner, using the bytes per pixel of each
    // plane. Subsampled chroma shifts the corner: yuv420p at (80, 60) starts chroma at (40, 30).
    int steps[4] = {};
    av_image_fill_max_pixsteps(steps, nullptr, desc);
    uint8_t* planes[4] = {};
    for (int p = 0; p < 4 && dst->data[p]; ++p) {
        const bool chroma = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? rect.x() >> desc->log2_chroma_w : rect.x();
        const int y = chroma ? rect.y() >> desc->log2_chroma_h : rect.y();
        planes[p] = dst->data[p] + ptrdiff_t(y) * dst->linesize[p] + ptrdiff_t(x) * steps[p];
    }
    // The frame's own linesize is kept, so each scaled row lands inside the rectangle.
    const int rows = sws_scale(m_ctx, src->data, src->linesize, 0, src->height, planes, dst->linesize);
    return rows > 0;
}

} // namespace videolib
