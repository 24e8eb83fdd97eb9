// SPDX-License-Identifier: MIT
#include "platform/hosts/status_overlay.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/hosts/window_geometry.hpp"
#include "platform/painter/font8x8.hpp"
#include "texts/catalogue.hpp"

namespace platform {

namespace {
// In English as the catalogue's keys; shown through Tr.
constexpr std::string_view PausedText = texts::Msg("Paused");
constexpr std::string_view SavedText = texts::Msg("saved: ");
constexpr std::string_view ResumingText = texts::Msg("Resuming");
// In font pixels: the space around the letters inside the box, and the box's distance from the picture's
// right edge.
constexpr int Padding = 2;
constexpr int Margin = 4;
// The box's top, in rows of a 480-row picture: below the score line (rows 0 to 7, or to 11 as EGA's rows
// are shown) and, with its letters, well above the field's top line (row 50, or 68 on EGA).
constexpr int TopRow = 14;
}  // namespace

std::string StatusText(const WindowStatus& status) {
    if (!status.Saved.empty()) return std::string(texts::Tr(SavedText)) + status.Saved;
    // The unseen run is no playback to watch: the game the player left is on its way back.
    if (status.Resuming) return std::string(texts::Tr(ResumingText));
    if (!status.Playback.empty()) return status.Playback;
    if (status.Paused) return std::string(texts::Tr(PausedText));
    return {};
}

OverlayLayout PlaceOverlay(const PixelRect& picture, std::string_view text) {
    OverlayLayout layout;
    // The picture's whole scale: the letters are as sharp as the game's own pixels.
    layout.Unit = std::max(1, picture.W / DisplayWidth);
    const int unit = layout.Unit;
    const int cell = GlyphSize * unit;
    // A narrow window shows the beginning of the text, which says what the status is about.
    const int room = (picture.W - 2 * Margin * unit - 2 * Padding * unit) / cell;
    if (room <= 0 || text.empty()) return layout;
    layout.Shown = text.substr(0, std::min(text.size(), static_cast<std::size_t>(room)));
    const int w = static_cast<int>(layout.Shown.size()) * cell + 2 * Padding * unit;
    const int h = cell + 2 * Padding * unit;
    layout.Box = {picture.X + picture.W - Margin * unit - w, picture.Y + picture.H * TopRow / DisplayHeight, w, h};
    return layout;
}

void PaintOverlay(const OverlayLayout& layout, std::uint32_t ink, std::uint32_t background, std::uint8_t* pixels,
                  int pitch, int width, int height) {
    const PixelRect& box = layout.Box;
    if (box.W <= 0 || box.H <= 0) return;
    const int x0 = std::max(box.X, 0);
    const int y0 = std::max(box.Y, 0);
    const int x1 = std::min(box.X + box.W, width);
    const int y1 = std::min(box.Y + box.H, height);
    const int unit = layout.Unit;
    const int left = box.X + Padding * unit;
    const int top = box.Y + Padding * unit;
    for (int y = y0; y < y1; ++y) {
        auto* const row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
        const int glyphRow = (y - top) / unit;
        const bool inLetters = y >= top && glyphRow < GlyphSize;
        for (int x = x0; x < x1; ++x) {
            std::uint32_t colour = background;
            if (inLetters && x >= left) {
                const int column = (x - left) / unit;
                const auto index = static_cast<std::size_t>(column / GlyphSize);
                if (index < layout.Shown.size()) {
                    const Glyph8x8* glyph = FontGlyph(static_cast<std::uint8_t>(layout.Shown[index]));
                    const int bit = column % GlyphSize;
                    if (glyph != nullptr && (((*glyph)[static_cast<std::size_t>(glyphRow)] >> (7 - bit)) & 1u) != 0)
                        colour = ink;
                }
            }
            row[x] = colour;
        }
    }
}

}  // namespace platform
