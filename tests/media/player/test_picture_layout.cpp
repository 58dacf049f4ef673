/*
 * Tests the preview geometry helpers. FitPictureRect letterboxes a picture into a 151x113 area
 * after applying its sample aspect ratio. FindScopeStart and DrawScope pick a trigger point in an
 * interleaved sample ring and draw the oscilloscope image from it.
 */
#include "media/player/Oscilloscope.h"
#include "media/player/PictureFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PictureLayout, RectangleInThePreviewArea) {
    struct Case {
        const char* name;
        int width, height;
        double sampleAspect;
        QRect expected;
    };
    // For example, 16:9 in 151x113 is 151 wide and 151*9/16 ≈ 84.9 high, expected as 84 rows at y
    // 14. 720x576 at 16:15 displays as 768x576, which is 4:3, so it gets the same rectangle as
    // 320x240. At 64:45 it displays as 1024x576, which is 16:9. A 4000x10 picture still expects a
    // 2-row band rather than an empty rectangle.
    const Case cases[] = {
        {"4:3", 320, 240, 1.0, QRect(0, 0, 150, 113)},
        {"16:9", 320, 180, 1.0, QRect(0, 14, 151, 84)},
        {"720x576 at 16:15", 720, 576, 16.0 / 15.0, QRect(0, 0, 150, 113)},
        {"720x576 at 64:45 (16:9)", 720, 576, 64.0 / 45.0, QRect(0, 14, 151, 84)},
        {"tall 9:16", 180, 320, 1.0, QRect(43, 0, 64, 113)},
        {"no aspect counts as square", 320, 240, 0.0, QRect(0, 0, 150, 113)},
        {"negative aspect counts as square", 320, 240, -2.0, QRect(0, 0, 150, 113)},
        {"extremely wide keeps a sliver", 4000, 10, 1.0, QRect(0, 55, 151, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FitPictureRect(c.width, c.height, c.sampleAspect, 151, 113)) << c.name;
}

TEST(PictureLayout, OscilloscopeFindsFallingZeroCrossingAndDrawsBands) {
    // A stereo sine: left channel falls through zero at known places.
    const int channels = 2;
    // The ring holds 8192 interleaved samples, which is 4096 frames. The left channel is a sine
    // with a 100-frame period and a 0.3 rad phase, and the right channel is its negation.
    std::vector<int16_t> ring(8192);
    for (size_t i = 0; i < ring.size() / channels; ++i) {
        const double v = std::sin(2 * M_PI * double(i) / 100.0 + 0.3);
        ring[i * channels] = int16_t(v * 20000);
        ring[i * channels + 1] = int16_t(-v * 20000);
    }
    // Searches from sample index 6000. The result must be a sample index on a frame boundary.
    const int start = FindScopeStart(ring, 6000, channels);
    ASSERT_EQ(0, start % channels);
    const int frame = start / channels;
    // The left channel goes from positive to negative between frames +4 and +5.
    EXPECT_GT(ring[(frame + 4) * channels], 0);
    EXPECT_LE(ring[(frame + 5) * channels], 0);
    // The chosen start lies no more than 1000 samples back from index 6000.
    EXPECT_LE(6000 - start, 1000);

    QImage image(151, 113, QImage::Format_RGB32);
    DrawScope(image, ring, start, channels);
    int white = 0;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Only exact colours are counted: pure white for drawn waveform pixels and pure blue
            // for the separator.
            white += image.pixel(x, y) == qRgb(255, 255, 255);
            blue += image.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_GT(white, 500);
    EXPECT_EQ(151, blue); // one separating line between the two bands
}
