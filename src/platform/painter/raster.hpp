// SPDX-License-Identifier: MIT
#pragma once
// Pixel work on a framebuffer: lines, rectangles, elliptic arcs, 8x8 text,
// filled rectangles and flood fill. Pure functions of their arguments, with
// integer arithmetic only, so that the same call always sets the same pixels.
// Every primitive clips to its clip rectangle and to the framebuffer; drawing
// off the screen is never an error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/painter/framebuffer.hpp"

namespace platform {

// An inclusive rectangle in absolute screen coordinates; empty when x0 > x1 or y0 > y1.
struct ClipRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x0 > x1 || y0 > y1; }
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The offset added to every coordinate of a call (the viewport's top-left corner).
struct Origin {
    int x = 0, y = 0;
};

// The part of clip that lies on the framebuffer.
ClipRect ClipToScreen(const Framebuffer& fb, const ClipRect& clip);

// The straight line from (x1, y1) to (x2, y2), both ends included; the same pixels in either direction.
void DrawLine(Framebuffer& fb, const ClipRect& clip, Origin origin, int x1, int y1, int x2, int y2,
              std::uint8_t color);

// The outline of the axis-parallel rectangle with the opposite corners (x1, y1) and (x2, y2).
void DrawRectangle(Framebuffer& fb, const ClipRect& clip, Origin origin, int x1, int y1, int x2, int y2,
                   std::uint8_t color);

// One pixel of an elliptic arc, relative to the centre; dy grows downwards as on the screen.
struct ArcPoint {
    std::int32_t dx, dy;
};

// The pixels of one arc of one ellipse, each once, relative to its centre, with their bounding box.
struct Arc {
    std::vector<ArcPoint> Points;
    int MinDx = 0, MinDy = 0, MaxDx = -1, MaxDy = -1;  // MaxDx < MinDx when there are no points
    int Stride = 0;                                    // row length Offsets were made for; 0 for none
    std::vector<std::ptrdiff_t> Offsets;               // of each point from the box's top-left corner
};

// The arc of the ellipse with radii rx, ry from startAngle to endAngle degrees (0 right, 90 up,
// counter-clockwise); angles are taken mod 360, and a span of 360 or more is the whole ellipse.
// A radius of 0 gives the straight segment along the other axis. With a stride, the points'
// offsets in a framebuffer of that width are kept for drawing.
Arc BuildArc(int rx, int ry, int startAngle, int endAngle, int stride = 0);

// Draws a built arc about the centre (cx, cy).
void DrawArc(Framebuffer& fb, const ClipRect& clip, Origin origin, int cx, int cy, const Arc& arc,
             std::uint8_t color);

// BuildArc and DrawArc in one, for callers that keep no arcs.
void DrawEllipse(Framebuffer& fb, const ClipRect& clip, Origin origin, int cx, int cy, int startAngle,
                 int endAngle, int rx, int ry, std::uint8_t color);

// Draws text in the 8x8 font with its top-left corner at (x, y); only glyph pixels are set.
void DrawText(Framebuffer& fb, const ClipRect& clip, Origin origin, int x, int y, std::string_view text,
              std::uint8_t color);

// Fills the rectangle given in absolute coordinates, within clip.
void FillRect(Framebuffer& fb, const ClipRect& clip, const ClipRect& area, std::uint8_t color);

// An 8x8 fill pattern: bit 7 of byte (y mod 8) is the pixel at x mod 8 = 0, in absolute coordinates.
using Pattern8x8 = std::array<std::uint8_t, 8>;

// Fills the 4-connected area holding (x, y) whose pixels are not the border colour, within clip:
// a set pattern bit gives fillColor, a clear one backColor. Nothing when the seed lies outside
// clip or has the border colour.
void FloodFillArea(Framebuffer& fb, const ClipRect& clip, Origin origin, int x, int y, std::uint8_t border,
                   const Pattern8x8& pattern, std::uint8_t fillColor, std::uint8_t backColor);

}  // namespace platform
