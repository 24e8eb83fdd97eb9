// SPDX-License-Identifier: MIT
#pragma once
// A one-colour figure made of lines, rectangles and elliptic arcs, rasterised once and kept as the
// offsets of its pixels. Drawing it then costs about one store a pixel instead of each primitive's
// setup and clipping; it sets exactly the pixels its primitives set, because the offsets are what the
// rasteriser drew for them (a figure is the same wherever it stands, and a clipped primitive keeps
// exactly its pixels inside the clip).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The primitives a sprite is made of.
enum class SpriteOpKind : std::uint8_t { Line, Rectangle, Ellipse };

// One primitive about the figure's reference point: a line or rectangle from (X1, Y1) to (X2, Y2), or
// the arc about (X1, Y1) from StartAngle to EndAngle degrees with radii XRadius, YRadius.
struct SpriteOp {
    SpriteOpKind Kind = SpriteOpKind::Line;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int StartAngle = 0, EndAngle = 0, XRadius = 0, YRadius = 0;
};

// A horizontal run of pixels of a sprite: the offset of its first pixel and its length.
struct SpriteRun {
    std::ptrdiff_t Offset;
    int Length;  // at least SpriteRunLength
};

// Runs this long or longer are written eight pixels at a time; shorter ones two or four at a time,
// and single pixels one by one.
inline constexpr int SpriteRunLength = 8;

// The pixels of a figure relative to its reference point, each once, with their bounding box.
struct Sprite {
    int MinDx = 0, MinDy = 0, MaxDx = -1, MaxDy = -1;  // MaxDx < MinDx when there are no pixels
    int Stride = 0;                                    // row length the offsets were made for
    // Where the pixels are, from the box's top-left corner: single pixels, stores of two pixels (runs of
    // 2 and 3, overlapping) and of four (runs of 4 to 7). Each list is padded by repeating its last
    // entry, to a multiple of four singles and of two for the others, so that they are written in
    // blocks without a tail; writing a pixel twice in its colour changes nothing.
    std::vector<std::ptrdiff_t> Offsets;
    std::vector<std::ptrdiff_t> Pairs;
    std::vector<std::ptrdiff_t> Quads;
    std::vector<SpriteRun> Runs;                       // the long horizontal runs, from the same corner
    std::size_t Pixels = 0;                            // how many different pixels the figure has
    // Every pixel again by rows, for drawing the sprite cut by the clip: row r (from MinDy) holds the
    // pixels RowStart[r] to RowStart[r + 1] - 1 of RowDx, their dx in increasing order.
    std::vector<int> RowStart;
    std::vector<std::int16_t> RowDx;
    int Reach = 0;  // the farthest any primitive reaches from the reference point
    bool Empty() const { return MaxDx < MinDx; }
};

// The largest reach of a primitive from the reference point that a sprite takes; a figure that
// reaches further is drawn primitive by primitive.
inline constexpr int LargestSpriteReach = 1024;

// Rasterises ops as the rasteriser draws them and keeps their pixels for rows of stride bytes;
// an empty sprite when a primitive reaches past LargestSpriteReach.
Sprite BuildSprite(std::span<const SpriteOp> ops, int stride);

}  // namespace platform
