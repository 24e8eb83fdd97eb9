// SPDX-License-Identifier: MIT
#include "platform/painter/screen_changes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

void ChangeFinder::Reset(int w, int h) {
    width_ = w;
    height_ = h;
    known_ = true;
    shown_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const int tilesX = (w + TileWidth - 1) / TileWidth;
    const int tilesY = (h + TileHeight - 1) / TileHeight;
    changed_.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
}

void ChangeFinder::Forget() {
    known_ = false;
}

// The dirty box says where drawing happened, not whether it changed anything: the field's lines are drawn
// again every frame over themselves, and an object that moved is erased and drawn again partly where it was.
// Only the tiles whose bytes differ are worth showing, and only the box of the bytes that differ is worth
// keeping.
const std::vector<PixelRect>& ChangeFinder::Find(const Framebuffer& screen, const DirtyRect& dirty) {
    rects_.clear();
    differing_.Clear();
    const bool known = known_;
    if (screen.Width != width_ || screen.Height != height_) Reset(screen.Width, screen.Height);
    if (!known) {
        // Nothing is known of what was presented: all of it is new, a row of tiles a rectangle.
        known_ = true;
        shown_ = screen.Pixels;
        if (width_ <= 0 || height_ <= 0) return rects_;
        differing_.AddRect(0, 0, width_ - 1, height_ - 1);
        for (int y = 0; y < height_; y += TileHeight) rects_.push_back({0, y, width_, std::min(TileHeight, height_ - y)});
        return rects_;
    }
    const int x0 = std::max(dirty.x0, 0);
    const int y0 = std::max(dirty.y0, 0);
    const int x1 = std::min(dirty.x1, width_ - 1);
    const int y1 = std::min(dirty.y1, height_ - 1);
    if (dirty.Empty() || x0 > x1 || y0 > y1) return rects_;
    const int tilesX = (width_ + TileWidth - 1) / TileWidth;
    const auto span = static_cast<std::size_t>(x1 - x0 + 1);
    for (int ty = y0 / TileHeight; ty <= y1 / TileHeight; ++ty) {
        std::uint8_t* const flags = changed_.data() + static_cast<std::ptrdiff_t>(ty) * tilesX;
        std::fill(flags + x0 / TileWidth, flags + x1 / TileWidth + 1, std::uint8_t{0});
        const int rowFirst = std::max(ty * TileHeight, y0);
        const int rowLast = std::min(ty * TileHeight + TileHeight - 1, y1);
        bool any = false;
        for (int y = rowFirst; y <= rowLast; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            const std::uint8_t* now = screen.Pixels.data() + row + x0;
            const std::uint8_t* was = shown_.data() + row + x0;
            // Most rows of a frame are as they were: one comparison of the row settles them.
            if (std::memcmp(now, was, span) == 0) continue;
            std::size_t first = 0;
            while (now[first] == was[first]) ++first;
            std::size_t last = span - 1;
            while (now[last] == was[last]) --last;
            const int fx = x0 + static_cast<int>(first);
            const int lx = x0 + static_cast<int>(last);
            differing_.AddRect(fx, y, lx, y);
            // Only the tiles between the row's first and last difference can hold one.
            for (int tx = fx / TileWidth; tx <= lx / TileWidth; ++tx) {
                if (flags[tx] != 0) continue;
                const int cx0 = std::max(tx * TileWidth, fx);
                const int cx1 = std::min(tx * TileWidth + TileWidth - 1, lx);
                const auto n = static_cast<std::size_t>(cx1 - cx0 + 1);
                if (std::memcmp(now + (cx0 - x0), was + (cx0 - x0), n) != 0) {
                    flags[tx] = 1;
                    any = true;
                }
            }
        }
        if (!any) continue;
        // Runs of changed tiles along the tile row become one rectangle each, and are taken as presented.
        const int tx1 = x1 / TileWidth;
        for (int tx = x0 / TileWidth; tx <= tx1; ++tx) {
            if (flags[tx] == 0) continue;
            int end = tx;
            while (end + 1 <= tx1 && flags[end + 1] != 0) ++end;
            const int rx0 = std::max(tx * TileWidth, x0);
            const int rx1 = std::min(end * TileWidth + TileWidth - 1, x1);
            rects_.push_back({rx0, rowFirst, rx1 - rx0 + 1, rowLast - rowFirst + 1});
            for (int y = rowFirst; y <= rowLast; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(rx0);
                std::memcpy(shown_.data() + at, screen.Pixels.data() + at, static_cast<std::size_t>(rx1 - rx0 + 1));
            }
            tx = end;
        }
    }
    return rects_;
}

}  // namespace platform
