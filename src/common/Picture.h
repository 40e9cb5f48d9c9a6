// A 24-bit picture, bytes blue, green, red per pixel, row by row, with a lock for whoever draws.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrel {

// Rows start at multiples of four bytes, as device-independent bitmaps do. The owner decides
// who may touch it when; the canvas lock serialises drawing threads.
class TBgrPicture {
public:
    TBgrPicture() = default;
    // A copy has the pixels and a canvas lock of its own.
    TBgrPicture(const TBgrPicture& other)
        : m_width(other.m_width), m_height(other.m_height), m_stride(other.m_stride),
          m_pixels(other.m_pixels) {}
    TBgrPicture& operator=(const TBgrPicture& other) {
        m_width = other.m_width;
        m_height = other.m_height;
        m_stride = other.m_stride;
        m_pixels = other.m_pixels;
        return *this;
    }
    void Resize(int width, int height) {
        m_width = width;
        m_height = height;
        m_stride = (width * 3 + 3) / 4 * 4;
        m_pixels.assign(static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(height), 0);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; } // bytes per row
    std::uint8_t* Data() { return m_pixels.data(); }
    const std::uint8_t* Data() const { return m_pixels.data(); }
    std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_stride; }
    const std::uint8_t* Row(int y) const {
        return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_stride;
    }
    std::mutex& CanvasLock() { return m_canvasLock; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<std::uint8_t> m_pixels;
    std::mutex m_canvasLock;
};

} // namespace kestrel
