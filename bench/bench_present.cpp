// SPDX-License-Identifier: MIT
// What a window present costs the program itself, without the display server: finding the tiles that
// changed in a busy frame's dirty rectangle, and converting and scaling them into 32-bit pixels at
// scale 2. items_per_second reads as framebuffer pixels looked at (Find) or painted (Paint).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/hosts/present_rects.hpp"
#include "platform/painter/screen_changes.hpp"

namespace {

// A screen with a few small figures moved since the last present, the field's lines drawn over
// themselves, and the dirty rectangle spanning the field as a busy frame leaves it.
struct BusyFrame {
    platform::Framebuffer Screen;
    platform::DirtyRect Dirty;
    BusyFrame() {
        Screen.Resize(640, 480);
        Dirty.Clear();
        Dirty.AddRect(0, 50, 639, 429);
    }
    void Move(int step) {
        for (int i = 0; i < 12; ++i) {
            const int x = (i * 53 + step * 7) % 600 + 10;
            const int y = (i * 31) % 360 + 60;
            for (int dy = 0; dy < 6; ++dy)
                for (int dx = 0; dx < 12; ++dx)
                    Screen.Pixels[static_cast<std::size_t>((y + dy) * 640 + x + dx)] =
                        static_cast<std::uint8_t>((step + i) & 15);
        }
    }
};

void BM_FindChangedTiles(benchmark::State& state) {
    BusyFrame frame;
    platform::ChangeFinder finder;
    finder.Reset(640, 480);
    int step = 0;
    std::size_t rects = 0;
    for (auto _ : state) {
        frame.Move(step++);
        rects += finder.Find(frame.Screen, frame.Dirty).size();
    }
    state.counters["rects"] = benchmark::Counter(static_cast<double>(rects), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 640 * 380);
}
BENCHMARK(BM_FindChangedTiles);

void BM_PaintTileAtScale2(benchmark::State& state) {
    BusyFrame frame;
    frame.Move(1);
    platform::PictureScaler scaler;
    scaler.Set(640, 480, {0, 0, 1280, 960});
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint32_t>(i * 0x101010);
    std::vector<std::uint32_t> window(1280 * 960);
    const platform::PixelRect tile{64, 96, platform::TileWidth, platform::TileHeight};
    for (auto _ : state) {
        scaler.Paint(frame.Screen, tile, palette, reinterpret_cast<std::uint8_t*>(window.data()), 1280 * 4);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(state.iterations() * tile.W * tile.H);
}
BENCHMARK(BM_PaintTileAtScale2);

}  // namespace

BENCHMARK_MAIN();
