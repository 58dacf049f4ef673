#pragma once
// Where a video picture goes inside the preview surface: full height, width from the
// display aspect (even), or full width and height from the aspect (even) when it would be
// too wide; centred. And the conversion of decoded pictures into that rectangle.
#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>

struct AVFrame;
struct SwsContext;

// `sampleAspect` not positive counts as 1 (square pixels).
QRect FitPictureRect(int pictureWidth, int pictureHeight, double sampleAspect, int displayWidth,
                     int displayHeight);

// Scales decoded pictures into a rectangle of an RGB32 image with a cached bicubic scaler.
class PictureConverter {
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Fills `rect` of `image` with `frame`; the rest of the image is left as it is.
    // False when no scaler can be made for the picture's format.
    bool Convert(const AVFrame* frame, QImage& image, const QRect& rect);

private:
    SwsContext* m_scaler = nullptr;
    // The scaler may write whole groups of pixels past the end of a line, so it works
    // on a padded buffer of its own and the lines are copied into the image.
    uint8_t* m_scratch = nullptr; // av_malloc'd, aligned for the scaler
    size_t m_scratchSize = 0;
};
