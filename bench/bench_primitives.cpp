// SPDX-License-Identifier: MIT
// Cost per call of the drawing primitives the game uses most, on a 640x480
// screen without a display. "pixels" is the number of pixels one call writes,
// so items_per_second reads as pixels written per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/painter/sprite.hpp"

namespace {

class NullHost : public platform::Host {
public:
    bool Open(platform::Adapter) override { return true; }
    void Close() override {}
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override {}
    void Pause(std::uint64_t, std::uint16_t) override {}
    std::uint64_t WaitForInput(std::uint64_t now) override { return now; }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t) override { return false; }
    std::uint64_t TimeOfDayMs() const override { return 0; }
};

NullHost host;

void StartGraphics() {
    platform::ResetGraph();
    platform::SetHost(&host);
    platform::SetMachineAdapter(platform::Adapter::Vga);
    platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
    std::int16_t driver = platform::Detect;
    std::int16_t mode = 0;
    platform::DetectGraph(driver, mode);
    platform::InitGraph(driver, mode, "");
}

// How many pixels one call of draw writes on a clear screen.
int PixelsWritten(const std::function<void()>& draw) {
    platform::ClearDevice();
    platform::SetColor(15);
    draw();
    const auto& p = platform::Screen().Pixels;
    const auto n = static_cast<int>(std::count(p.begin(), p.end(), 15));
    platform::ClearDevice();
    return n;
}

// Runs draw once per iteration, switching colours so that every call writes.
void Measure(benchmark::State& state, const std::function<void()>& draw) {
    StartGraphics();
    const int pixels = PixelsWritten(draw);
    std::uint16_t color = 1;
    for (auto _ : state) {
        platform::SetColor(color);
        draw();
        color = static_cast<std::uint16_t>(color ^ 3);
    }
    state.counters["pixels"] = pixels;
    state.SetItemsProcessed(state.iterations() * pixels);
    benchmark::DoNotOptimize(platform::Screen().Pixels.data());
}

void BM_LineShort(benchmark::State& state) {
    Measure(state, [] { platform::Line(300, 200, 315, 206); });
}
BENCHMARK(BM_LineShort);

void BM_LineLong(benchmark::State& state) {
    Measure(state, [] { platform::Line(0, 0, 639, 479); });
}
BENCHMARK(BM_LineLong);

struct ArcCase {
    const char* name;
    std::int16_t dx;
    std::uint16_t start, end, rx, ry;
};

constexpr ArcCase Arcs[] = {
    {"rocket_dome", 0, 0, 180, 2, 6},     {"bird_arch", -8, 0, 180, 8, 5},
    {"shot_dome", 0, 90, 270, 6, 2},      {"bomb_dome", 0, 180, 360, 2, 6},
    {"heli_body", 0, 0, 360, 10, 5},      {"tail_rotor", 30, 0, 360, 5, 3},
};

void BM_FigureArc(benchmark::State& state) {
    const ArcCase& a = Arcs[state.range(0)];
    state.SetLabel(a.name);
    Measure(state, [&a] {
        platform::Ellipse(static_cast<std::int16_t>(320 + a.dx), 240, a.start, a.end, a.rx, a.ry);
    });
}
BENCHMARK(BM_FigureArc)->DenseRange(0, 5);

void BM_OutTextXY48(benchmark::State& state) {
    static constexpr std::string_view text = "Z celkoveho poctu 123 nepratel jsi zasahl 45 kr.";
    static_assert(text.size() == 48);
    Measure(state, [] { platform::OutTextXY(0, 469, text); });
}
BENCHMARK(BM_OutTextXY48);

// The game's figures as the objects draw them: rasterised once into sprites, then one store a pixel
// (or a few pixels at once). Compare with the primitives above, which a figure used to be drawn with.
struct FigureCase {
    const char* name;
    std::vector<platform::SpriteOp> ops;
};

platform::SpriteOp Ln(int x1, int y1, int x2, int y2) {
    return {platform::SpriteOpKind::Line, x1, y1, x2, y2, 0, 0, 0, 0};
}
platform::SpriteOp Box(int x1, int y1, int x2, int y2) {
    return {platform::SpriteOpKind::Rectangle, x1, y1, x2, y2, 0, 0, 0, 0};
}
platform::SpriteOp Arc(int x, int y, int start, int end, int rx, int ry) {
    return {platform::SpriteOpKind::Ellipse, x, y, 0, 0, start, end, rx, ry};
}

const FigureCase Figures[] = {
    {"helicopter", {Arc(0, 0, 0, 360, 10, 5), Ln(10, 0, 25, 0), Arc(30, 0, 0, 360, 5, 3), Ln(0, -5, 0, -8),
                    Ln(-20, -8, 20, -8)}},
    {"ship", {Ln(-25, 0, 25, 0), Ln(-35, 6, 15, 6), Ln(-25, 0, -35, 6), Ln(25, 0, 15, 6), Ln(-10, 0, -10, -20),
              Box(0, -4, 15, 0), Box(5, -8, 10, -4)}},
    {"bird", {Arc(-8, 0, 0, 180, 8, 5), Arc(8, 0, 0, 180, 8, 5)}},
    {"rocket", {Arc(0, 0, 0, 180, 2, 6), Ln(-2, 0, 2, 0)}},
    {"bomb", {Arc(0, 0, 180, 360, 2, 6), Ln(-2, 0, 2, 0)}},
    {"shot", {Arc(0, 0, 90, 270, 6, 2), Ln(0, -2, 0, 2), Ln(0, 0, 6, 0)}},
};

void BM_FigureSprite(benchmark::State& state) {
    const FigureCase& f = Figures[state.range(0)];
    state.SetLabel(f.name);
    StartGraphics();
    const platform::Sprite sprite = platform::BuildSprite(f.ops, platform::Screen().Width);
    // Wholly on the screen (range 1: across its left edge, drawn row by row).
    const std::int16_t x = state.range(1) == 0 ? 320 : 3;
    Measure(state, [&] { platform::DrawSprite(sprite, x, 240); });
}
BENCHMARK(BM_FigureSprite)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}});

// The end-of-game report's box: a 321 x 241 viewport filled solid. Each call
// fills the whole box again, over the previous call's colour.
void BM_FloodFillReportBox(benchmark::State& state) {
    StartGraphics();
    const platform::FillPatternType solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    platform::SetViewPort(159, 119, 479, 359, true);
    platform::ClearViewPort();
    std::uint16_t color = 1;
    for (auto _ : state) {
        platform::SetFillPattern(solid, color);
        platform::FloodFill(0, 0, 15);
        color = static_cast<std::uint16_t>(color ^ 3);
    }
    state.counters["pixels"] = 321 * 241;
    state.SetItemsProcessed(state.iterations() * 321 * 241);
    benchmark::DoNotOptimize(platform::Screen().Pixels.data());
}
BENCHMARK(BM_FloodFillReportBox);

}  // namespace

BENCHMARK_MAIN();
