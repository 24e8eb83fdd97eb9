// SPDX-License-Identifier: MIT
#include "platform/hosts/present_rects.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

// Scales by two tables that Set fills and the other methods only read, so Set must run before
// OutputOf or Paint and again whenever the screen size or picture changes. Entry s is s * picture
// / screen rounded up: 4 framebuffer columns over 6 output pixels start at 0, 2, 3, 5 and end at
// 6. Neighbouring rectangles share a table entry as their border, so their outputs meet without
// gap or overlap.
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

PixelRect PictureScaler::ScreenRectOf(const PixelRect& out) const {
    // Before Set has run the tables are empty and nothing can be looked up.
    if (columnStart_.size() < 2 || rowStart_.size() < 2) return {};
    // The framebuffer pixels whose output spans meet [from, to) of the picture's own output pixels.
    const auto span = [](const std::vector<int>& starts, int from, int to) {
        const int count = static_cast<int>(starts.size()) - 1;
        // The last start not after from. When the picture is smaller than the screen, several
        // pixels can share a start, and this picks the last of them, the one that has output. With
        // starts 0, 2, 3, 5, 6 the span [2, 4) gives first 1 and last 3, so pixels 1 and 2.
        const int first = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
        const int last = static_cast<int>(std::lower_bound(starts.begin(), starts.end(), to) - starts.begin());
        // A span beginning left of the picture gives first -1, which becomes 0.
        const int s0 = std::clamp(first, 0, count);
        const int s1 = std::clamp(last, 0, count);
        return std::pair<int, int>{s0, std::max(s0, s1)};
    };
    const auto [x0, x1] = span(columnStart_, out.X - picture_.X, out.X + out.W - picture_.X);
    const auto [y0, y1] = span(rowStart_, out.Y - picture_.Y, out.Y + out.H - picture_.Y);
    return {x0, y0, x1 - x0, y1 - y0};
}

void PictureScaler::Paint(const Framebuffer& screen, const PixelRect& r, const std::array<std::uint32_t, 16>& palette,
                          std::uint8_t* pixels, int pitch) const {
    const PixelRect out = OutputOf(r);
    if (out.W <= 0 || out.H <= 0) return;
    for (int sy = r.Y; sy < r.Y + r.H; ++sy) {
        const int oy0 = rowStart_[static_cast<std::size_t>(sy)];
        const int oy1 = rowStart_[static_cast<std::size_t>(sy) + 1];
        // In a shrunken picture some framebuffer rows get no output row.
        if (oy0 == oy1) continue;
        // One output row is made from the framebuffer row; the rows below it that show the same
        // framebuffer row are copies of it.
        auto* const first = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(picture_.Y + oy0) * pitch) +
                            picture_.X;
        const std::uint8_t* src = screen.Pixels.data() + static_cast<std::ptrdiff_t>(sy) * screen.Width;
        for (int sx = r.X; sx < r.X + r.W; ++sx) {
            // The mask keeps the index inside the 16 palette entries.
            const std::uint32_t colour = palette[src[sx] & 15];
            const int ox1 = columnStart_[static_cast<std::size_t>(sx) + 1];
            for (int ox = columnStart_[static_cast<std::size_t>(sx)]; ox < ox1; ++ox) first[ox] = colour;
        }
        const auto bytes = static_cast<std::size_t>(out.W) * sizeof(std::uint32_t);
        // first points at the picture's left edge, as the column table counts from there; the copy
        // begins at the rectangle's own left edge.
        const std::uint8_t* const from = reinterpret_cast<const std::uint8_t*>(first + (out.X - picture_.X));
        for (int oy = oy0 + 1; oy < oy1; ++oy)
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(picture_.Y + oy) * pitch +
                            static_cast<std::ptrdiff_t>(out.X) * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)),
                        from, bytes);
    }
}

}  // namespace platform
