// SPDX-License-Identifier: MIT
#include "platform/hosts/window_geometry.hpp"

#include <algorithm>

namespace platform {

namespace {
// Room the window manager's frame and the desktop's panels take around a window.
constexpr int FrameW = 16;
constexpr int FrameH = 64;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The window's points and the framebuffer's pixels are two grids over one picture. Each direction maps the
// middle of a cell onto the cell of the other grid that holds it, in exact fractions: rounding to output
// pixels on the way could let a round trip land on a neighbour.

// The framebuffer pixel under the middle of window point v along one axis; offset and pictureSize place the
// picture in output pixels.
int PointToPixel(int v, int windowSize, int outputSize, int offset, int pictureSize, int screenSize) {
    const std::int64_t twiceWindow = 2 * static_cast<std::int64_t>(windowSize);
    const std::int64_t numerator = ((2 * static_cast<std::int64_t>(v) + 1) * outputSize - twiceWindow * offset) * screenSize;
    return static_cast<int>(FloorDiv(numerator, twiceWindow * pictureSize));
}

// The window point over the middle of framebuffer pixel v along one axis.
int PixelToPoint(int v, int windowSize, int outputSize, int offset, int pictureSize, int screenSize) {
    const std::int64_t twiceScreen = 2 * static_cast<std::int64_t>(screenSize);
    const std::int64_t numerator = (twiceScreen * offset + (2 * static_cast<std::int64_t>(v) + 1) * pictureSize) * windowSize;
    return static_cast<int>(FloorDiv(numerator, twiceScreen * outputSize));
}

// Remainder-keeping division for one axis of MotionScaler.
int Scale(std::int64_t numerator, std::int64_t unit, std::int64_t& rest, std::int64_t& lastUnit) {
    if (unit != lastUnit) {
        rest = 0;
        lastUnit = unit;
    }
    rest += numerator;
    const std::int64_t whole = rest / unit;
    rest -= whole * unit;
    return static_cast<int>(whole);
}
}  // namespace

PixelRect PictureRect(int outputW, int outputH) {
    if (outputW <= 0 || outputH <= 0) return {};
    // The largest 4:3 rectangle first; a whole multiple is taken instead when it fills most of it, because
    // uneven pixel sizes show more than slightly wider bars do.
    int w = std::min(outputW, outputH * 4 / 3);
    int h = w * 3 / 4;
    const int whole = std::min(outputW / DisplayWidth, outputH / DisplayHeight);
    if (whole >= 1 && 5 * whole * DisplayWidth >= 4 * w) {
        w = whole * DisplayWidth;
        h = whole * DisplayHeight;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(outputW - w) / 2, (outputH - h) / 2, w, h};
}

PixelPoint WindowToScreen(const WindowShape& shape, int x, int y) {
    const PixelRect r = PictureRect(shape.OutputW, shape.OutputH);
    if (r.W == 0 || shape.WindowW <= 0 || shape.WindowH <= 0 || shape.ScreenW <= 0 || shape.ScreenH <= 0) return {};
    const int fx = PointToPixel(x, shape.WindowW, shape.OutputW, r.X, r.W, shape.ScreenW);
    const int fy = PointToPixel(y, shape.WindowH, shape.OutputH, r.Y, r.H, shape.ScreenH);
    return {std::clamp(fx, 0, shape.ScreenW - 1), std::clamp(fy, 0, shape.ScreenH - 1)};
}

PixelPoint ScreenToWindow(const WindowShape& shape, int x, int y) {
    const PixelRect r = PictureRect(shape.OutputW, shape.OutputH);
    if (r.W == 0 || shape.OutputW <= 0 || shape.OutputH <= 0 || shape.ScreenW <= 0 || shape.ScreenH <= 0) return {};
    const int fx = std::clamp(x, 0, shape.ScreenW - 1);
    const int fy = std::clamp(y, 0, shape.ScreenH - 1);
    return {PixelToPoint(fx, shape.WindowW, shape.OutputW, r.X, r.W, shape.ScreenW),
            PixelToPoint(fy, shape.WindowH, shape.OutputH, r.Y, r.H, shape.ScreenH)};
}

int FittingScale(int usableW, int usableH) {
    return std::max(1, std::min((usableW - FrameW) / DisplayWidth, (usableH - FrameH) / DisplayHeight));
}

int ScaleThatFits(int asked, int usableW, int usableH) {
    const int fits = std::min(usableW / DisplayWidth, usableH / DisplayHeight);
    return std::max(1, std::min(asked, fits));
}

PixelPoint WindowPosition(const PixelRect& usable, int w, int h, int frameTop) {
    // A window larger than the area keeps its title bar and its left end on it: what is lost is at the
    // bottom and the right, and the player can still take hold of it to move it.
    const int x = usable.X + std::max(0, (usable.W - w) / 2);
    const int y = usable.Y + std::max(frameTop, (usable.H - h) / 2);
    return {x, y};
}

bool WhollyIn(const PixelRect& usable, const PixelRect& window, int frameTop) {
    return window.X >= usable.X && window.Y - frameTop >= usable.Y && window.X + window.W <= usable.X + usable.W &&
           window.Y + window.H <= usable.Y + usable.H;
}

MotionScaler::MotionScaler(int speedPercent) : speed_(std::max(1, speedPercent)) {}

PixelPoint MotionScaler::Add(const WindowShape& shape, int dx, int dy) {
    const PixelRect r = PictureRect(shape.OutputW, shape.OutputH);
    if (r.W == 0 || shape.WindowW <= 0 || shape.WindowH <= 0) return {};
    // Points to output pixels to framebuffer pixels, times the speed, as one fraction per axis.
    const std::int64_t unitX = static_cast<std::int64_t>(shape.WindowW) * r.W * 100;
    const std::int64_t unitY = static_cast<std::int64_t>(shape.WindowH) * r.H * 100;
    const std::int64_t numX = static_cast<std::int64_t>(dx) * shape.OutputW * shape.ScreenW * speed_;
    const std::int64_t numY = static_cast<std::int64_t>(dy) * shape.OutputH * shape.ScreenH * speed_;
    return {Scale(numX, unitX, restX_, unitX_), Scale(numY, unitY, restY_, unitY_)};
}

void MotionScaler::Reset() {
    restX_ = restY_ = 0;
}

}  // namespace platform
