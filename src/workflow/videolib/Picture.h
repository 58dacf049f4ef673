#pragma once
// A picture as a plain pixel buffer: 32 bits a pixel, one 0xAARRGGBB word each (so B, G, R,
// A in memory on little-endian machines), rows without padding. The engine's pictures
// travel in this form; drawing code converts at its edge. A value type (deep copy).
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

namespace videolib {

using Pixel = std::uint32_t; // 0xAARRGGBB

inline int RedOf(Pixel p) { return int((p >> 16) & 0xff); }
inline int GreenOf(Pixel p) { return int((p >> 8) & 0xff); }
inline int BlueOf(Pixel p) { return int(p & 0xff); }

class Picture {
public:
    Picture() = default;
    // Black (all zero) pixels; a null picture for a size of zero or less.
    Picture(int width, int height) {
        if (width > 0 && height > 0) {
            m_width = width;
            m_height = height;
            m_pixels.assign(std::size_t(width) * std::size_t(height), 0u);
        }
    }
    explicit Picture(QSize size) : Picture(size.width(), size.height()) {}

    bool isNull() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return QSize(m_width, m_height); }
    int bytesPerLine() const { return m_width * 4; }

    std::uint8_t* bits() { return reinterpret_cast<std::uint8_t*>(m_pixels.data()); }
    const std::uint8_t* constBits() const { return reinterpret_cast<const std::uint8_t*>(m_pixels.data()); }
    std::uint8_t* scanLine(int y) { return bits() + std::size_t(y) * std::size_t(bytesPerLine()); }
    const std::uint8_t* constScanLine(int y) const {
        return constBits() + std::size_t(y) * std::size_t(bytesPerLine());
    }

    Pixel pixel(int x, int y) const { return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)]; }
    Pixel pixel(QPoint p) const { return pixel(p.x(), p.y()); }
    void setPixel(int x, int y, Pixel value) { m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = value; }
    void fill(Pixel value) { m_pixels.assign(m_pixels.size(), value); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Pixel> m_pixels;
};

} // namespace videolib
