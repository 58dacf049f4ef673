#pragma once
// The picture shown for files without video: the waveform of the sound just heard,
// taken from the ring of recent samples (signed 16-bit, channels interleaved).
#include <QImage>

#include <cstdint>
#include <span>

// Ring index of the first sample to draw: looking back over 1000 samples from `from`
// (a ring index of a first-channel sample), the one where the first channel falls most
// steeply through zero (largest drop over nine sample steps, sign change in the middle).
int FindScopeStart(std::span<const int16_t> ring, int from, int channels);

// Fills `image` black and draws each channel's waveform in white in a band of its own,
// one column per pixel starting at ring index `start`; blue lines between the bands.
void DrawScope(QImage& image, std::span<const int16_t> ring, int start, int channels);
