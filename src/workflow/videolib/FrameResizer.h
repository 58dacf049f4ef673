#pragma once
// The frame resizer: scales a BGRA picture to fit a frame size while keeping its
// shape, and places a picture centred in a frame buffer with black margins.
#include "workflow/videolib/Picture.h"

#include <memory>

namespace videolib {

class PictureScaler;

class FrameResizer {
public:
    FrameResizer();
    ~FrameResizer();
    FrameResizer(const FrameResizer&) = delete;
    FrameResizer& operator=(const FrameResizer&) = delete;

    // `frame` scaled to the largest size that fits in width x height with its shape
    // kept (32-bit). Pixel aspects are the width of one pixel relative
    // to its height in the picture and in the target frame (8/9 or 16/15 for 4:3
    // discs, 1 for square pixels). Null image for an empty frame or target.
    Picture Resize(const Picture& frame, int width, int height, double framePixelAspect = 1.0,
                  double targetPixelAspect = 1.0);

    // Resize, then centred into a black width x height frame.
    Picture Fit(const Picture& frame, int width, int height, double framePixelAspect = 1.0,
               double targetPixelAspect = 1.0);

private:
    std::unique_ptr<PictureScaler> m_scaler;
};

// Copies `picture` centred into `buffer`: the width difference is split
// into a left margin of half of it, rounded down, and a right margin of the rest; the
// height difference likewise into top and bottom margins. Margins become black
// (zero bytes). A picture larger than the buffer is cut to it the same way.
void CentreFrame(const Picture& picture, Picture& buffer);

} // namespace videolib
