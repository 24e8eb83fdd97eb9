// SPDX-License-Identifier: MIT
#include "platform/hosts/present_rects.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

void ChangeFinder::Reset(int w, int h) {
    width_ = w;
    height_ = h;
    shown_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const int tilesX = (w + TileWidth - 1) / TileWidth;
    const int tilesY = (h + TileHeight - 1) / TileHeight;
    changed_.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
}

void ChangeFinder::TakeAll(const Framebuffer& screen) {
    if (screen.Width != width_ || screen.Height != height_) Reset(screen.Width, screen.Height);
    shown_ = screen.Pixels;
}

// The dirty rectangle says where drawing happened, not whether it changed anything: the field's
// lines are drawn again every frame over themselves, and an object that moved is erased and drawn
// again partly where it was. Only the tiles whose bytes differ are worth sending to the screen.
const std::vector<PixelRect>& ChangeFinder::Find(const Framebuffer& screen, const DirtyRect& dirty) {
    rects_.clear();
    if (screen.Width != width_ || screen.Height != height_) Reset(screen.Width, screen.Height);
    const int x0 = std::max(dirty.x0, 0);
    const int y0 = std::max(dirty.y0, 0);
    const int x1 = std::min(dirty.x1, width_ - 1);
    const int y1 = std::min(dirty.y1, height_ - 1);
    if (dirty.Empty() || x0 > x1 || y0 > y1) return rects_;
    const int tilesX = (width_ + TileWidth - 1) / TileWidth;
    const int tx0 = x0 / TileWidth;
    const int tx1 = x1 / TileWidth;
    for (int ty = y0 / TileHeight; ty <= y1 / TileHeight; ++ty) {
        std::uint8_t* const flags = changed_.data() + static_cast<std::ptrdiff_t>(ty) * tilesX;
        std::fill(flags + tx0, flags + tx1 + 1, std::uint8_t{0});
        const int rowFirst = std::max(ty * TileHeight, y0);
        const int rowLast = std::min(ty * TileHeight + TileHeight - 1, y1);
        bool any = false;
        for (int y = rowFirst; y <= rowLast; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            const std::uint8_t* now = screen.Pixels.data() + row;
            std::uint8_t* was = shown_.data() + row;
            // Most rows of a frame are as they were: one comparison of the row settles them.
            if (std::memcmp(now + x0, was + x0, static_cast<std::size_t>(x1 - x0 + 1)) == 0) continue;
            for (int tx = tx0; tx <= tx1; ++tx) {
                if (flags[tx] != 0) continue;
                const int cx0 = std::max(tx * TileWidth, x0);
                const int cx1 = std::min(tx * TileWidth + TileWidth - 1, x1);
                const auto n = static_cast<std::size_t>(cx1 - cx0 + 1);
                if (std::memcmp(now + cx0, was + cx0, n) != 0) {
                    flags[tx] = 1;
                    any = true;
                }
            }
        }
        if (!any) continue;
        // Runs of changed tiles along the tile row become one rectangle each, and are taken as shown.
        for (int tx = tx0; tx <= tx1; ++tx) {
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

void PictureScaler::Set(int screenW, int screenH, const PixelRect& picture) {
    picture_ = picture;
    columnStart_.resize(static_cast<std::size_t>(screenW) + 1);
    rowStart_.resize(static_cast<std::size_t>(screenH) + 1);
    // Output pixel o of the picture shows framebuffer pixel floor(o * screen / picture); framebuffer
    // pixel s therefore starts at the first o with o * screen >= s * picture.
    for (int s = 0; s <= screenW; ++s)
        columnStart_[static_cast<std::size_t>(s)] =
            static_cast<int>((static_cast<std::int64_t>(s) * picture.W + screenW - 1) / screenW);
    for (int s = 0; s <= screenH; ++s)
        rowStart_[static_cast<std::size_t>(s)] =
            static_cast<int>((static_cast<std::int64_t>(s) * picture.H + screenH - 1) / screenH);
}

PixelRect PictureScaler::OutputOf(const PixelRect& r) const {
    const int ox0 = columnStart_[static_cast<std::size_t>(r.X)];
    const int ox1 = columnStart_[static_cast<std::size_t>(r.X + r.W)];
    const int oy0 = rowStart_[static_cast<std::size_t>(r.Y)];
    const int oy1 = rowStart_[static_cast<std::size_t>(r.Y + r.H)];
    return {picture_.X + ox0, picture_.Y + oy0, ox1 - ox0, oy1 - oy0};
}

void PictureScaler::Paint(const Framebuffer& screen, const PixelRect& r, const std::array<std::uint32_t, 16>& palette,
                          std::uint8_t* pixels, int pitch) const {
    const PixelRect out = OutputOf(r);
    if (out.W <= 0 || out.H <= 0) return;
    for (int sy = r.Y; sy < r.Y + r.H; ++sy) {
        const int oy0 = rowStart_[static_cast<std::size_t>(sy)];
        const int oy1 = rowStart_[static_cast<std::size_t>(sy) + 1];
        if (oy0 == oy1) continue;
        // One output row is made from the framebuffer row; the rows below it that show the same
        // framebuffer row are copies of it.
        auto* const first = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(picture_.Y + oy0) * pitch) +
                            picture_.X;
        const std::uint8_t* src = screen.Pixels.data() + static_cast<std::ptrdiff_t>(sy) * screen.Width;
        for (int sx = r.X; sx < r.X + r.W; ++sx) {
            const std::uint32_t colour = palette[src[sx] & 15];
            const int ox1 = columnStart_[static_cast<std::size_t>(sx) + 1];
            for (int ox = columnStart_[static_cast<std::size_t>(sx)]; ox < ox1; ++ox) first[ox] = colour;
        }
        const auto bytes = static_cast<std::size_t>(out.W) * sizeof(std::uint32_t);
        const std::uint8_t* const from = reinterpret_cast<const std::uint8_t*>(first + (out.X - picture_.X));
        for (int oy = oy0 + 1; oy < oy1; ++oy)
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(picture_.Y + oy) * pitch +
                            static_cast<std::ptrdiff_t>(out.X) * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)),
                        from, bytes);
    }
}

}  // namespace platform
