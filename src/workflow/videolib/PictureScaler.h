#pragma once
// Scales a decoded picture of any pixel format into a rectangle of a destination
// picture with one swscale pass; the rest of the destination is painted black.
// Internal to the library.
#include <QRect>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace videolib {

class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // `dst` must have its format, size and buffers set. `rect` (inside dst, edges on
    // the chroma grid) receives the whole of `src`; outside it dst becomes black
    // unless `paintBars` is false (a reused picture whose bars are black already).
    // False when swscale cannot do the conversion.
    bool Scale(const AVFrame* src, AVFrame* dst, const QRect& rect, bool paintBars = true);

private:
    SwsContext* m_ctx = nullptr;
};

// Paints the whole picture black in its own pixel format.
void PaintBlack(AVFrame* frame);

} // namespace videolib
