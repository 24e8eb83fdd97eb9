// SPDX-License-Identifier: MIT
#include "platform/graph.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/crt.hpp"
#include "platform/host.hpp"
#include "platform/painter/font8x8.hpp"
#include "platform/painter/pixel_count.hpp"
#include "platform/painter/raster.hpp"
#include "platform/painter/screen_runs.hpp"
#include "platform/painter/sprite.hpp"
#include "platform/present_watch.hpp"
#include "platform/program_exit.hpp"
#include "platform/wrap16.hpp"

namespace platform {

namespace {

// The driver image: a signature the registration checks, then the version.
// The drawing itself is this program's own, so the image carries no code.
constexpr std::uint8_t DriverSignature[] = {'p', 'k', 0x08, 0x08, 'B', 'G', 'I', ' ', 'V', 'R', 'T', 'U',
                                            'L', 'N', 'I', 'K', ' ', 'E', 'G', 'A', 'V', 'G', 'A', 0x1A};
constexpr std::uint8_t DriverVersionMajor = 1;
constexpr std::uint8_t DriverVersionMinor = 0;

constexpr auto MakeDriverImage() {
    std::array<std::uint8_t, sizeof(DriverSignature) + 2> image{};
    for (std::size_t i = 0; i < sizeof(DriverSignature); ++i) image[i] = DriverSignature[i];
    image[sizeof(DriverSignature)] = DriverVersionMajor;
    image[sizeof(DriverSignature) + 1] = DriverVersionMinor;
    return image;
}
constexpr auto DriverImage = MakeDriverImage();

// The number RegisterBGIdriver gives for the EGA/VGA driver.
constexpr std::int16_t EgaVgaDriverNumber = 1;

constexpr std::uint8_t BackgroundColor = 0;
constexpr std::uint16_t MaxColor = 15;
constexpr FillPatternType SolidPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Arcs are kept per (rx, ry, start, end): the game draws a handful of shapes
// over and over, and finding one here is far cheaper than tracing it. Large
// arcs are traced for each call instead of being kept.
constexpr int ArcCacheSize = 16;
constexpr int LargestCachedRadius = 1024;

struct CachedArc {
    bool Used = false;
    std::uint64_t Key = 0;  // rx, ry, start and end angle, 16 bits each
    Arc Shape;
};

struct ViewPort {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Clip = true;
};

struct GraphState {
    bool DriverRegistered = false;
    std::int16_t Result = grOk;
    bool Active = false;
    Adapter Machine = Adapter::Vga;
    std::uint8_t Color = static_cast<std::uint8_t>(MaxColor);
    ViewPort View;
    ClipRect Clip;    // where drawing lands: the viewport when it clips, else the screen
    Origin Offset;    // the viewport's top-left corner
    std::int16_t X = 0, Y = 0;
    FillPatternType Pattern = SolidPattern;
    std::uint8_t FillColor = static_cast<std::uint8_t>(MaxColor);
    Framebuffer Screen;
    std::array<CachedArc, ArcCacheSize> Arcs;
    int NextArc = 0;
    int LastArc = 0;
};

// No start-up code of any other unit draws, so plain static initialisation is early enough.
// (Not constinit: the browser build's library has no constant-initialisable vector.)
GraphState state;

GraphState& State() {
    return state;
}

std::uint8_t PaletteIndex(std::uint16_t color) {
    return static_cast<std::uint8_t>(color & MaxColor);
}

// The library's stop for drawing without graphics: a console line and exit code 1.
void RequireGraphics() {
    if (State().Active) return;
    WriteLine("BGI Error: Graphics not initialized (use InitGraph)");
    ExitProgram(1);
}

void SetView(const ViewPort& view) {
    GraphState& s = State();
    s.View = view;
    s.Clip = view.Clip ? ClipRect{view.X1, view.Y1, view.X2, view.Y2}
                       : ClipRect{0, 0, s.Screen.Width - 1, s.Screen.Height - 1};
    s.Offset = Origin{view.X1, view.Y1};
}

const ClipRect& DrawingClip() {
    return State().Clip;
}

Origin ViewOrigin() {
    return State().Offset;
}

const Arc& FindArc(std::uint16_t rx, std::uint16_t ry, std::uint16_t start, std::uint16_t end) {
    GraphState& s = State();
    const std::uint64_t key = std::uint64_t{rx} | std::uint64_t{ry} << 16 | std::uint64_t{start} << 32 |
                              std::uint64_t{end} << 48;
    auto matches = [key](const CachedArc& a) { return a.Used && a.Key == key; };
    CachedArc& last = s.Arcs[static_cast<std::size_t>(s.LastArc)];
    if (matches(last)) return last.Shape;
    for (int i = 0; i < ArcCacheSize; ++i) {
        if (matches(s.Arcs[static_cast<std::size_t>(i)])) {
            s.LastArc = i;
            return s.Arcs[static_cast<std::size_t>(i)].Shape;
        }
    }
    const int slot = s.NextArc;
    s.NextArc = (s.NextArc + 1) % ArcCacheSize;
    s.LastArc = slot;
    CachedArc& entry = s.Arcs[static_cast<std::size_t>(slot)];
    entry = CachedArc{true, key, BuildArc(rx, ry, start, end, s.Screen.Width)};
    return entry.Shape;
}

// A sprite the clip cuts: only its rows inside the clip are looked at, and in each only the pixels
// between the clip's sides are written. The screen is marked changed over the pixels written, as the
// primitives mark it.
void DrawSpriteClipped(Framebuffer& fb, const ClipRect& clip, const Sprite& sprite, int ax, int ay,
                       std::uint8_t color) {
    const ClipRect c = ClipToScreen(fb, clip);
    const int rowFirst = std::max(c.y0 - ay - sprite.MinDy, 0);
    const int rowLast = std::min(c.y1 - ay - sprite.MinDy, sprite.MaxDy - sprite.MinDy);
    const int dxLo = c.x0 - ax;
    const int dxHi = c.x1 - ax;
    int drawnFirstRow = -1;
    int drawnLastRow = -1;
    int drawnLo = INT16_MAX;
    int drawnHi = INT16_MIN;
    std::size_t count = 0;
    for (int r = rowFirst; r <= rowLast; ++r) {
        std::uint8_t* const row = fb.Pixels.data() + static_cast<std::ptrdiff_t>(ay + sprite.MinDy + r) * fb.Width;
        const std::int16_t* dx = sprite.RowDx.data() + sprite.RowStart[static_cast<std::size_t>(r)];
        const std::int16_t* const end = sprite.RowDx.data() + sprite.RowStart[static_cast<std::size_t>(r) + 1];
        int first = INT16_MAX;
        int last = INT16_MIN;
        for (; dx != end; ++dx) {
            if (*dx < dxLo || *dx > dxHi) continue;
            row[ax + *dx] = color;
            first = std::min(first, static_cast<int>(*dx));
            last = *dx;  // the row's pixels come in increasing dx
            ++count;
        }
        if (last == INT16_MIN) continue;
        if (drawnFirstRow < 0) drawnFirstRow = r;
        drawnLastRow = r;
        drawnLo = std::min(drawnLo, first);
        drawnHi = std::max(drawnHi, last);
    }
    if (count == 0) return;
    CountPixels(count);
    fb.Dirty.AddRect(ax + drawnLo, ay + sprite.MinDy + drawnFirstRow, ax + drawnHi, ay + sprite.MinDy + drawnLastRow);
}

void FailInit(std::int16_t& graphDriver, std::int16_t code) {
    GraphState& s = State();
    s.Result = code;
    s.Active = false;
    graphDriver = code;
}

}  // namespace

std::span<const std::uint8_t> EgaVgaDriverImage() {
    return DriverImage;
}

std::int16_t RegisterBGIdriver(std::span<const std::uint8_t> image) {
    GraphState& s = State();
    const bool genuine = image.size() >= DriverImage.size() &&
                         std::equal(std::begin(DriverSignature), std::end(DriverSignature), image.begin());
    if (!genuine || image[sizeof(DriverSignature)] != DriverVersionMajor) {
        s.Result = grInvalidDriver;
        return grInvalidDriver;
    }
    s.DriverRegistered = true;
    return EgaVgaDriverNumber;
}

std::int16_t GraphResult() {
    GraphState& s = State();
    const std::int16_t result = s.Result;
    s.Result = grOk;
    return result;
}

std::string GraphErrorMsg(std::int16_t code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "(BGI) graphics not installed";
        case grNotDetected: return "Graphics hardware not detected";
        case grFileNotFound: return "Device driver file not found (EGAVGA.BGI)";
        case grInvalidDriver: return "Invalid device driver file (EGAVGA.BGI)";
        case grNoLoadMem: return "Not enough memory to load driver";
        default: return "Graphics error";
    }
}

void DetectGraph(std::int16_t& graphDriver, std::int16_t& graphMode) {
    if (State().Machine == Adapter::Vga) {
        graphDriver = VGA;
        graphMode = VGAHi;
    } else {
        graphDriver = EGA;
        graphMode = EGAHi;
    }
}

void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, std::string_view pathToDriver) {
    // Only the registered in-memory driver exists, so no path is ever searched.
    (void)pathToDriver;
    GraphState& s = State();
    if (graphDriver == Detect) DetectGraph(graphDriver, graphMode);
    if (graphDriver != EGA && graphDriver != VGA) {
        // Another adapter's driver would come from its file, and there is none to read.
        FailInit(graphDriver, grFileNotFound);
        return;
    }
    if (!s.DriverRegistered) {
        FailInit(graphDriver, grFileNotFound);
        return;
    }
    const Adapter adapter = graphDriver == VGA ? Adapter::Vga : Adapter::Ega;
    // A VGA runs the EGA modes too; an EGA has no VGA mode.
    if (adapter == Adapter::Vga && s.Machine != Adapter::Vga) {
        FailInit(graphDriver, grNotDetected);
        return;
    }
    if (!HasHost() || !CurrentHost().Open(adapter)) {
        FailInit(graphDriver, grNotDetected);
        return;
    }
    graphMode = adapter == Adapter::Vga ? VGAHi : EGAHi;
    s.Screen.Resize(ScreenWidth(adapter), ScreenHeight(adapter));
    s.Active = true;
    s.Color = static_cast<std::uint8_t>(MaxColor);
    SetView(ViewPort{0, 0, s.Screen.Width - 1, s.Screen.Height - 1, true});
    s.X = 0;
    s.Y = 0;
    s.Pattern = SolidPattern;
    s.FillColor = static_cast<std::uint8_t>(MaxColor);
    s.Result = grOk;
}

void CloseGraph() {
    GraphState& s = State();
    if (!s.Active) return;
    if (HasHost()) CurrentHost().Close();
    // The pixels stay, so that the last screen can still be saved.
    s.Active = false;
}

void ClearDevice() {
    RequireGraphics();
    GraphState& s = State();
    FillRect(s.Screen, ClipRect{0, 0, s.Screen.Width - 1, s.Screen.Height - 1},
             ClipRect{0, 0, s.Screen.Width - 1, s.Screen.Height - 1}, BackgroundColor);
    s.X = 0;
    s.Y = 0;
}

std::int16_t GetMaxX() {
    const Framebuffer& screen = State().Screen;
    return static_cast<std::int16_t>(screen.Width > 0 ? screen.Width - 1 : 0);
}

std::int16_t GetMaxY() {
    const Framebuffer& screen = State().Screen;
    return static_cast<std::int16_t>(screen.Height > 0 ? screen.Height - 1 : 0);
}

std::uint16_t GetMaxColor() {
    RequireGraphics();
    return MaxColor;
}

std::uint16_t GetBkColor() {
    return BackgroundColor;
}

void SetColor(std::uint16_t color) {
    RequireGraphics();
    State().Color = PaletteIndex(color);
}

std::uint16_t GetColor() {
    return State().Color;
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    RequireGraphics();
    GraphState& s = State();
    DrawLine(s.Screen, DrawingClip(), ViewOrigin(), x1, y1, x2, y2, s.Color);
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    RequireGraphics();
    GraphState& s = State();
    DrawRectangle(s.Screen, DrawingClip(), ViewOrigin(), x1, y1, x2, y2, s.Color);
}

void Ellipse(std::int16_t x, std::int16_t y, std::uint16_t stAngle, std::uint16_t endAngle,
             std::uint16_t xRadius, std::uint16_t yRadius) {
    RequireGraphics();
    GraphState& s = State();
    if (xRadius > LargestCachedRadius || yRadius > LargestCachedRadius) {
        DrawEllipse(s.Screen, DrawingClip(), ViewOrigin(), x, y, stAngle, endAngle, xRadius, yRadius, s.Color);
        return;
    }
    DrawArc(s.Screen, DrawingClip(), ViewOrigin(), x, y, FindArc(xRadius, yRadius, stAngle, endAngle), s.Color);
}

bool DrawSprite(const Sprite& sprite, std::int16_t x, std::int16_t y) {
    GraphState& s = State();
    if (!s.Active) RequireGraphics();
    Framebuffer& fb = s.Screen;
    if (sprite.Stride != fb.Width || sprite.Empty()) return false;
    const int ax = s.Offset.x + x;
    const int ay = s.Offset.y + y;
    const int x0 = ax + sprite.MinDx;
    const int y0 = ay + sprite.MinDy;
    const int x1 = ax + sprite.MaxDx;
    const int y1 = ay + sprite.MaxDy;
    const ClipRect& c = s.Clip;
    const std::uint8_t color = s.Color;
    if (x0 < c.x0 || y0 < c.y0 || x1 > c.x1 || y1 > c.y1) {
        // Each primitive takes its points as 16-bit sums of (x, y) and its offsets; where none can wrap,
        // the primitives' pixels are the sprite's moved to (x, y), and clipping them one by one keeps
        // exactly the sprite's pixels inside the clip. (A figure wholly inside lies near the screen,
        // where nothing wraps.)
        if (x < INT16_MIN + sprite.Reach || x > INT16_MAX - sprite.Reach || y < INT16_MIN + sprite.Reach ||
            y > INT16_MAX - sprite.Reach)
            return false;
        DrawSpriteClipped(fb, c, sprite, ax, ay, color);
        return true;
    }
    std::uint8_t* const corner = fb.Pixels.data() + static_cast<std::ptrdiff_t>(y0) * fb.Width + x0;
    const std::ptrdiff_t* offset = sprite.Offsets.data();
    const std::ptrdiff_t* const end = offset + sprite.Offsets.size();
    for (; offset != end; offset += 4) {
        corner[offset[0]] = color;
        corner[offset[1]] = color;
        corner[offset[2]] = color;
        corner[offset[3]] = color;
    }
    const std::uint64_t color8 = 0x0101010101010101ull * color;
    const std::ptrdiff_t* pair = sprite.Pairs.data();
    for (const std::ptrdiff_t* const last = pair + sprite.Pairs.size(); pair != last; pair += 2) {
        std::memcpy(corner + pair[0], &color8, 2);
        std::memcpy(corner + pair[1], &color8, 2);
    }
    const std::ptrdiff_t* quad = sprite.Quads.data();
    for (const std::ptrdiff_t* const last = quad + sprite.Quads.size(); quad != last; quad += 2) {
        std::memcpy(corner + quad[0], &color8, 4);
        std::memcpy(corner + quad[1], &color8, 4);
    }
    // A run is written eight pixels at a time; its last eight are written last, over what is done.
    for (const SpriteRun& run : sprite.Runs) {
        std::uint8_t* const p = corner + run.Offset;
        for (int i = 0; i + 8 < run.Length; i += 8) std::memcpy(p + i, &color8, 8);
        std::memcpy(p + run.Length - 8, &color8, 8);
    }
    CountPixels(sprite.Pixels);
    fb.Dirty.AddRect(x0, y0, x1, y1);
    return true;
}

void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t color) {
    GraphState& s = State();
    if (!s.Active) return;
    const ClipRect& clip = DrawingClip();
    const int ax = s.View.X1 + x;
    const int ay = s.View.Y1 + y;
    if (clip.Contains(ax, ay)) s.Screen.Set(ax, ay, PaletteIndex(color));
}

std::uint16_t GetPixel(std::int16_t x, std::int16_t y) {
    const GraphState& s = State();
    if (!s.Active) return 0;
    const int ax = s.View.X1 + x;
    const int ay = s.View.Y1 + y;
    if (ax < 0 || ay < 0 || ax >= s.Screen.Width || ay >= s.Screen.Height) return 0;
    return s.Screen.At(ax, ay);
}

void MoveTo(std::int16_t x, std::int16_t y) {
    RequireGraphics();
    State().X = x;
    State().Y = y;
}

std::int16_t GetX() {
    return State().X;
}

std::int16_t GetY() {
    return State().Y;
}

void OutText(std::string_view text) {
    RequireGraphics();
    GraphState& s = State();
    DrawText(s.Screen, DrawingClip(), ViewOrigin(), s.X, s.Y, text, s.Color);
    // The position is a 16-bit value and wraps like one.
    s.X = Wrap16(s.X + TextWidth(text));
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
    RequireGraphics();
    GraphState& s = State();
    DrawText(s.Screen, DrawingClip(), ViewOrigin(), x, y, text, s.Color);
}

std::int16_t TextWidth(std::string_view text) {
    return static_cast<std::int16_t>(static_cast<std::int64_t>(text.size()) * GlyphSize);
}

void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip) {
    GraphState& s = State();
    if (!s.Active) return;
    if (x1 < 0 || y1 < 0 || x2 >= s.Screen.Width || y2 >= s.Screen.Height || x1 > x2 || y1 > y2) {
        s.Result = grError;
        return;
    }
    SetView(ViewPort{x1, y1, x2, y2, clip});
    s.X = 0;
    s.Y = 0;
}

void ClearViewPort() {
    RequireGraphics();
    GraphState& s = State();
    const ClipRect view{s.View.X1, s.View.Y1, s.View.X2, s.View.Y2};
    FillRect(s.Screen, view, view, BackgroundColor);
    s.X = 0;
    s.Y = 0;
}

void GetFillPattern(FillPatternType& pattern) {
    pattern = State().Pattern;
}

void SetFillPattern(const FillPatternType& pattern, std::uint16_t color) {
    RequireGraphics();
    State().Pattern = pattern;
    State().FillColor = PaletteIndex(color);
}

void FloodFill(std::int16_t x, std::int16_t y, std::uint16_t border) {
    GraphState& s = State();
    if (!s.Active) return;
    FloodFillArea(s.Screen, DrawingClip(), ViewOrigin(), x, y, PaletteIndex(border), s.Pattern, s.FillColor,
                  BackgroundColor);
}

void SetMachineAdapter(Adapter adapter) {
    State().Machine = adapter;
}

Adapter MachineAdapter() {
    return State().Machine;
}

bool GraphicsActive() {
    return State().Active;
}

Framebuffer& Screen() {
    return State().Screen;
}

void ResetGraph() {
    State() = GraphState{};
    ForgetPresentedScreen();
}

GraphSnapshot KeepGraph() {
    const GraphState& s = State();
    GraphSnapshot kept;
    kept.DriverRegistered = s.DriverRegistered;
    kept.Result = s.Result;
    kept.Active = s.Active;
    kept.Machine = s.Machine;
    kept.Color = s.Color;
    // The viewport's corners were 16-bit values when they were set, so they fit one again.
    kept.ViewX1 = static_cast<std::int16_t>(s.View.X1);
    kept.ViewY1 = static_cast<std::int16_t>(s.View.Y1);
    kept.ViewX2 = static_cast<std::int16_t>(s.View.X2);
    kept.ViewY2 = static_cast<std::int16_t>(s.View.Y2);
    kept.ViewClips = s.View.Clip;
    kept.X = s.X;
    kept.Y = s.Y;
    kept.Pattern = s.Pattern;
    kept.FillColor = s.FillColor;
    kept.Width = s.Screen.Width;
    kept.Height = s.Screen.Height;
    kept.Dirty = s.Screen.Dirty;
    kept.Pixels = PackRuns(s.Screen.Pixels);
    return kept;
}

void RestoreGraph(const GraphSnapshot& kept) {
    GraphState& s = State();
    s.DriverRegistered = kept.DriverRegistered;
    s.Result = kept.Result;
    s.Active = kept.Active;
    s.Machine = kept.Machine;
    s.Color = kept.Color;
    s.X = kept.X;
    s.Y = kept.Y;
    s.Pattern = kept.Pattern;
    s.FillColor = kept.FillColor;
    if (s.Screen.Width != kept.Width || s.Screen.Height != kept.Height) s.Screen.Resize(kept.Width, kept.Height);
    // A snapshot is made by this program from a screen of this size, so its runs always fit.
    [[maybe_unused]] const bool whole = UnpackRuns(kept.Pixels, s.Screen.Pixels);
    s.Screen.Dirty = kept.Dirty;
    SetView(ViewPort{kept.ViewX1, kept.ViewY1, kept.ViewX2, kept.ViewY2, kept.ViewClips});
    ForgetPresentedScreen();
}

}  // namespace platform
