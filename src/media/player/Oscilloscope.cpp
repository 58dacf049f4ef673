/*
 * Draws the sound ring as a waveform. FindScopeStart picks a start index at a steep falling zero
 * crossing of the first channel, and DrawScope reads forward from that index, one frame per pixel
 * column. Both pass every ring index through Wrap, so a start near the ring's end is allowed.
 */
#include "media/player/Oscilloscope.h"

namespace {

int Wrap(long long index, int size) {
    // The remainder keeps the sign of a negative index, so -3 in a ring of 8 stays -3 and the next
    // line turns it into 5.
    const long long r = index % size;
    return int(r < 0 ? r + size : r);
}

} // namespace

int FindScopeStart(std::span<const int16_t> ring, int from, int channels) {
    const int size = int(ring.size());
    if (size == 0 || channels <= 0)
        return 0;
    int best = Wrap(from, size);
    int bestDrop = -1 << 30;
    // Steps of `channels` keep every candidate on a first-channel sample, so with two channels the
    // 1000 entries cover 500 frames.
    for (int back = 0; back < 1000; back += channels) {
        const int i = Wrap(from - back, size);
        const int before = ring[i];
        const int midA = ring[Wrap(i + 4LL * channels, size)];
        const int midB = ring[Wrap(i + 5LL * channels, size)];
        const int after = ring[Wrap(i + 9LL * channels, size)];
        const bool crossesZero = (midA < 0) != (midB < 0);
        // A candidate must be strictly greater to win, so the newest of equal drops is kept. If no
        // candidate crosses zero, `from` is returned.
        if (crossesZero && before - after > bestDrop) {
            bestDrop = before - after;
            best = i;
        }
    }
    return best;
}

void DrawScope(QImage& image, std::span<const int16_t> ring, int start, int channels) {
    image.fill(Qt::black);
    const int size = int(ring.size());
    if (size == 0 || channels <= 0)
        return;
    const int width = image.width();
    const int band = image.height() / channels;
    // With a 113-pixel band the reach is 50, so a full-scale sample stays inside its band.
    const int reach = band * 9 / 20;
    const QRgb white = qRgb(255, 255, 255);
    for (int ch = 0; ch < channels; ++ch) {
        const int centre = ch * band + band / 2;
        int i = Wrap(start + ch, size);
        for (int x = 0; x < width; ++x) {
            const int amplitude = ring[i] * reach / 32768;
            const int top = amplitude > 0 ? centre - amplitude : centre;
            const int bottom = amplitude > 0 ? centre : centre - amplitude;
            for (int y = top; y < bottom; ++y)
                if (y >= 0 && y < image.height())
                    image.setPixel(x, y, white);
            i = Wrap(i + channels, size);
        }
    }
    const QRgb blue = qRgb(0, 0, 255);
    for (int ch = 1; ch < channels; ++ch)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, ch * band, blue);
}
