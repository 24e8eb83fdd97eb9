// SPDX-License-Identifier: MIT
#pragma once
// The screen memory: one byte per pixel, each byte a palette index 0..15.

#include <cstdint>
#include <vector>

#include "platform/painter/pixel_count.hpp"

namespace platform {

// Bounding box of the pixels written since the last present; empty when x0 > x1.
struct DirtyRect {
    int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    bool Empty() const { return x0 > x1 || y0 > y1; }
    // Grows the rectangle to hold (x, y).
    void Add(int x, int y) {
        if (Empty()) { x0 = x1 = x; y0 = y1 = y; return; }
        x0 = x < x0 ? x : x0;
        x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0;
        y1 = y > y1 ? y : y1;
    }
    // Grows the rectangle by a non-empty box (ax0 <= ax1, ay0 <= ay1); cheaper than two calls of Add.
    void AddRect(int ax0, int ay0, int ax1, int ay1) {
        if (Empty()) {
            x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
            return;
        }
        x0 = ax0 < x0 ? ax0 : x0;
        y0 = ay0 < y0 ? ay0 : y0;
        x1 = ax1 > x1 ? ax1 : x1;
        y1 = ay1 > y1 ? ay1 : y1;
    }
    // Forgets every change: nothing is left to present.
    void Clear() { *this = DirtyRect{}; }
};

// The screen as palette indices, with the box of what changed since it was last shown.
struct Framebuffer {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // row-major, Width * Height bytes
    DirtyRect Dirty;                   // grown by every write, cleared by the host's present

    // w by h pixels, all of colour 0; the whole screen counts as changed.
    void Resize(int w, int h) {
        Width = w; Height = h;
        Pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        Dirty.Clear();
        if (w > 0 && h > 0) Dirty.AddRect(0, 0, w - 1, h - 1);
    }
    // The pixel at (x, y), which the caller has clipped to the screen.
    std::uint8_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
    // Writes one pixel; the caller has clipped (x, y) to the screen.
    void Set(int x, int y, std::uint8_t c) {
        Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)] = c;
        CountPixels(1);
        Dirty.Add(x, y);
    }
};

}  // namespace platform
