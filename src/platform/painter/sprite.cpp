// SPDX-License-Identifier: MIT
#include "platform/painter/sprite.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/painter/framebuffer.hpp"
#include "platform/painter/raster.hpp"

namespace platform {

namespace {
// How far a primitive's pixels reach from the reference point, at most.
int Reach(const SpriteOp& op) {
    // The angles are left out, so a short arc counts as its whole ellipse: centre (3, -5) with
    // radii 4 and 2 gives 5 + 4 = 9.
    if (op.Kind == SpriteOpKind::Ellipse)
        return std::max(std::abs(op.X1), std::abs(op.Y1)) + std::max(op.XRadius, op.YRadius);
    return std::max({std::abs(op.X1), std::abs(op.Y1), std::abs(op.X2), std::abs(op.Y2)});
}
}  // namespace

// The figure is drawn once, in colour 1 on a clear scratch screen large enough that nothing is
// clipped, by the very functions that draw it on the real screen; its pixels are then read back.
Sprite BuildSprite(std::span<const SpriteOp> ops, int stride) {
    Sprite sprite;
    int reach = 0;
    for (const SpriteOp& op : ops) reach = std::max(reach, Reach(op));
    // The limit also keeps every dx within the 16 bits of a RowDx entry. The sprite returned here
    // has no pixels, and its Reach stays 0.
    if (reach > LargestSpriteReach || ops.empty()) return sprite;
    sprite.Reach = reach;
    // One spare pixel is left on every side: a reach of 10 gives side 23 and centre 11, so the
    // pixels fall on 1 to 21 of 0 to 22.
    const int side = 2 * reach + 3;
    Framebuffer scratch;
    scratch.Resize(side, side);
    const ClipRect all{0, 0, side - 1, side - 1};
    const Origin centre{reach + 1, reach + 1};
    for (const SpriteOp& op : ops) {
        switch (op.Kind) {
        case SpriteOpKind::Line: DrawLine(scratch, all, centre, op.X1, op.Y1, op.X2, op.Y2, 1); break;
        case SpriteOpKind::Rectangle: DrawRectangle(scratch, all, centre, op.X1, op.Y1, op.X2, op.Y2, 1); break;
        case SpriteOpKind::Ellipse:
            DrawEllipse(scratch, all, centre, op.X1, op.Y1, op.StartAngle, op.EndAngle, op.XRadius, op.YRadius, 1);
            break;
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (scratch.At(x, y) == 0) continue;
            const int dx = x - centre.x;
            const int dy = y - centre.y;
            // The first pixel sets the box by itself. Starting from the default zeros would pull
            // the reference point into the box of a figure that lies wholly to one side of it.
            if (sprite.Empty()) {
                sprite.MinDx = sprite.MaxDx = dx;
                sprite.MinDy = sprite.MaxDy = dy;
            }
            sprite.MinDx = std::min(sprite.MinDx, dx);
            sprite.MaxDx = std::max(sprite.MaxDx, dx);
            sprite.MinDy = std::min(sprite.MinDy, dy);
            sprite.MaxDy = std::max(sprite.MaxDy, dy);
        }
    }
    if (sprite.Empty()) return sprite;
    sprite.Stride = stride;
    for (int y = centre.y + sprite.MinDy; y <= centre.y + sprite.MaxDy; ++y) {
        // A row of the box without pixels still gets its entry, equal to the next one, so that r
        // stays y - MinDy.
        sprite.RowStart.push_back(static_cast<int>(sprite.RowDx.size()));
        for (int x = 0; x < side; ++x)
            if (scratch.At(x, y) != 0) sprite.RowDx.push_back(static_cast<std::int16_t>(x - centre.x));
    }
    // The closing entry gives the last row its end too: there is one entry more than there are
    // rows.
    sprite.RowStart.push_back(static_cast<int>(sprite.RowDx.size()));
    for (int y = 0; y < side; ++y) {
        // Negative above the box, but no pixel is found there to use it. With stride 640, a pixel
        // two rows down and three across from the corner has offset 1283.
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y - centre.y - sprite.MinDy) * stride;
        for (int x = 0; x < side;) {
            if (scratch.At(x, y) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < side && scratch.At(end, y) != 0) ++end;
            const std::ptrdiff_t first = row + (x - centre.x - sprite.MinDx);
            // A run is covered by stores of one width, the last one overlapping the one before.
            const int length = end - x;
            if (length >= SpriteRunLength) {
                sprite.Runs.push_back({first, length});
            } else if (length >= 4) {
                sprite.Quads.push_back(first);
                // Six pixels take stores at first and first + 2, covering 0 to 3 and 2 to 5;
                // neither passes the run's end.
                if (length > 4) sprite.Quads.push_back(first + length - 4);
            } else if (length >= 2) {
                sprite.Pairs.push_back(first);
                if (length > 2) sprite.Pairs.push_back(first + length - 2);
            } else {
                sprite.Offsets.push_back(first);
            }
            // Counted from the run, not the stores, so overlaps and padding add nothing.
            sprite.Pixels += static_cast<std::size_t>(end - x);
            x = end;
        }
    }
    // Five singles become eight; an empty list stays empty, having no last entry to repeat.
    auto pad = [](std::vector<std::ptrdiff_t>& list, std::size_t block) {
        while (!list.empty() && list.size() % block != 0) list.push_back(list.back());
    };
    pad(sprite.Offsets, 4);
    pad(sprite.Pairs, 2);
    pad(sprite.Quads, 2);
    return sprite;
}

}  // namespace platform
