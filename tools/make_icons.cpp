// SPDX-License-Identifier: MIT
// Draws the program's icon at build time: the player's helicopter, drawn by the game's own figure and
// graphics code on a screen of the machine, lifted off it and set on a dark tile at each size a desktop asks for.
// Below 64 pixels the game's figure (56 pixels wide) would have to be shrunk into a grey smudge, so each
// small size has a figure of its own, drawn for its pixels by the same code: body, mast, main rotor, tail
// boom and tail rotor, every pixel whole.
//
// Usage: make_icons OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/vrtulnik.png (8-bit RGBA) for each size (16 and up).

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "objects/kind.hpp"
#include "objects/vrtulnik.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/painter/palette.hpp"
#include "platform/hosts/host_headless.hpp"
#include "run/images/png.hpp"

namespace {

constexpr std::uint16_t Yellow = 14;

using objects::Box;
using objects::Primitive;

// The helicopter for a 48-pixel icon: the game's figure at three quarters, 42 pixels wide.
struct Helicopter48 {
    static constexpr std::string_view Name = "Vrtulnik";
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 0, 360, 7, 4),   // body
        Primitive::Line(7, 0, 20, 0),             // tail boom
        Primitive::Ellipse(23, 0, 0, 360, 3, 2),  // tail rotor
        Primitive::Line(0, -4, 0, -6),            // rotor mast
        Primitive::Line(-15, -6, 15, -6),         // main rotor
    };
    static constexpr Box Bounds{.Left = -7, .Top = -4, .Right = 7, .Bottom = 4};
};

// The helicopter for a 32-pixel icon, at half size: 28 pixels wide.
struct Helicopter32 {
    static constexpr std::string_view Name = "Vrtulnik";
    static constexpr Primitive Figure[] = {
        Primitive::Ellipse(0, 0, 0, 360, 5, 3),   // body
        Primitive::Line(5, 0, 12, 0),             // tail boom
        Primitive::Ellipse(14, 0, 0, 360, 3, 2),  // tail rotor
        Primitive::Line(0, -3, 0, -5),            // rotor mast
        Primitive::Line(-10, -5, 10, -5),         // main rotor
    };
    static constexpr Box Bounds{.Left = -5, .Top = -3, .Right = 5, .Bottom = 3};
};

// The helicopter for a 24-pixel icon, 22 pixels wide: an ellipse this small comes out as a lozenge (an arrow's
// head at the end of the boom), so the body and the tail rotor are placed line by line, as round as they go.
struct Helicopter24 {
    static constexpr std::string_view Name = "Vrtulnik";
    static constexpr Primitive Figure[] = {
        Primitive::Line(-2, -2, 2, -2),    // body: top,
        Primitive::Line(-3, -1, -3, 1),    // front,
        Primitive::Line(3, -1, 3, 1),      // back,
        Primitive::Line(-2, 2, 2, 2),      // bottom
        Primitive::Line(4, 0, 10, 0),      // tail boom
        Primitive::Line(11, -1, 12, -1),   // tail rotor: top,
        Primitive::Line(13, 0, 13, 0),     // back (the boom is its front),
        Primitive::Line(11, 1, 12, 1),     // bottom
        Primitive::Line(0, -3, 0, -3),     // rotor mast
        Primitive::Line(-8, -4, 8, -4),    // main rotor
    };
    static constexpr Box Bounds{.Left = -3, .Top = -2, .Right = 3, .Bottom = 2};
};

// The helicopter for a 16-pixel icon, 14 pixels by 5: every part one pixel thick, the body a ring of three
// rows, the rotor twice the body's width and the boom and tail rotor in the game's proportions.
struct Helicopter16 {
    static constexpr std::string_view Name = "Vrtulnik";
    static constexpr Primitive Figure[] = {
        Primitive::Line(-1, -1, 1, -1),  // body: top,
        Primitive::Line(-2, 0, -2, 0),   // front,
        Primitive::Line(-1, 1, 1, 1),    // bottom
        Primitive::Line(2, 0, 6, 0),     // back and tail boom
        Primitive::Line(7, -1, 8, -1),   // tail rotor: top,
        Primitive::Line(9, 0, 9, 0),     // back,
        Primitive::Line(7, 1, 8, 1),     // bottom
        Primitive::Line(0, -2, 0, -2),   // rotor mast
        Primitive::Line(-4, -3, 4, -3),  // main rotor
    };
    static constexpr Box Bounds{.Left = -2, .Top = -1, .Right = 2, .Bottom = 1};
};

// The figure as a mask, one byte a pixel (1 where the figure is drawn), cut to its bounding box.
struct Mask {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> On;
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height && On[static_cast<std::size_t>(y * Width + x)] != 0;
    }
};

struct Rgba {
    double R = 0, G = 0, B = 0, A = 0;
};

// Shape's figure drawn by its kind's own Show on the machine's screen, then read back pixel by pixel.
template <objects::KindShape Shape>
Mask DrawFigure() {
    platform::HeadlessHost host({}, false);
    platform::SetHost(&host);
    platform::SetMachineAdapter(platform::Adapter::Vga);
    platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
    std::int16_t driver = platform::Detect;
    std::int16_t mode = 0;
    platform::InitGraph(driver, mode, "");
    if (platform::GraphResult() != platform::grOk) {
        std::fprintf(stderr, "make_icons: the graphics did not start\n");
        std::exit(1);
    }
    objects::Kind<Shape> helicopter(320, 240, Yellow);
    helicopter.Show();
    const platform::Framebuffer& screen = platform::Screen();
    int x0 = screen.Width, y0 = screen.Height, x1 = -1, y1 = -1;
    for (int y = 0; y < screen.Height; ++y)
        for (int x = 0; x < screen.Width; ++x)
            if (screen.At(x, y) == Yellow) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    Mask mask;
    if (x1 >= 0) {
        mask.Width = x1 - x0 + 1;
        mask.Height = y1 - y0 + 1;
        mask.On.resize(static_cast<std::size_t>(mask.Width * mask.Height));
        for (int y = 0; y < mask.Height; ++y)
            for (int x = 0; x < mask.Width; ++x)
                mask.On[static_cast<std::size_t>(y * mask.Width + x)] = screen.At(x0 + x, y0 + y) == Yellow ? 1 : 0;
    }
    platform::CloseGraph();
    platform::SetHost(nullptr);
    return mask;
}

// The icon's inner square: a margin of a sixteenth of the size keeps the figure off the rounded corners.
int Margin(int size) { return std::max(1, size / 16); }

// The tile with the figure at a whole scale, centred on whole pixels, so that every pixel of the figure is
// wholly the figure's colour. Up from 32 pixels the tile's corners are smoothed; below that a smoothed corner is
// a grey blot, so the corners are cut to whole pixels like the figure.
std::vector<Rgba> Render(const Mask& figure, int size) {
    const std::uint32_t tile = platform::DefaultPalette[0];
    const std::uint32_t sea = platform::DefaultPalette[1];
    const std::uint32_t yellow = platform::DefaultPalette[Yellow];
    const int inner = size - 2 * Margin(size);
    const int scale = std::max(1, inner / figure.Width);
    const int left = (size - figure.Width * scale) / 2;
    const int top = (size - figure.Height * scale) / 2;
    const double radius = size / 8.0;
    const int seaTop = static_cast<int>(std::lround(size * 0.78));
    const bool wholeCorners = size < 32;

    // Every output pixel is sampled 8x8 times for the tile's rounded corners.
    constexpr int Samples = 8;
    constexpr double All = Samples * Samples;
    std::vector<Rgba> image(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int inTile = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const double px = x + (sx + 0.5) / Samples;
                    const double py = y + (sy + 0.5) / Samples;
                    const double cx = std::clamp(px, radius, size - radius);
                    const double cy = std::clamp(py, radius, size - radius);
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) ++inTile;
                }
            double cover = inTile / All;
            if (wholeCorners) cover = cover >= 0.5 ? 1 : 0;
            if (cover == 0) continue;
            const bool inFigure = x >= left && y >= top && figure.At((x - left) / scale, (y - top) / scale);
            const std::uint32_t colour = inFigure ? yellow : y >= seaTop ? sea : tile;
            Rgba& p = image[static_cast<std::size_t>(y * size + x)];
            p.R = ((colour >> 16) & 255) / 255.0;
            p.G = ((colour >> 8) & 255) / 255.0;
            p.B = (colour & 255) / 255.0;
            p.A = cover;
        }
    return image;
}

bool WriteRgbaPng(const std::string& path, const std::vector<Rgba>& image, int size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // Everything with a destructor exists before the setjmp, so that libpng's jump back skips none.
    std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    auto byte = [](double v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgba& p = image[static_cast<std::size_t>(y * size + x)];
            png_byte* out = &row[static_cast<std::size_t>(x) * 4];
            out[0] = byte(p.R);
            out[1] = byte(p.G);
            out[2] = byte(p.B);
            out[3] = byte(p.A);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n");
        return 2;
    }
    // The game's own figure wherever it fits; below that the largest of the small figures that does.
    const Mask figures[] = {DrawFigure<objects::VrtulnikShape>(), DrawFigure<Helicopter48>(),
                            DrawFigure<Helicopter32>(), DrawFigure<Helicopter24>(), DrawFigure<Helicopter16>()};
    for (const Mask& figure : figures)
        if (figure.Width == 0) {
            std::fprintf(stderr, "make_icons: a helicopter drew nothing\n");
            return 1;
        }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icons: bad size '%s' (16 to 1024)\n", argv[i]);
            return 2;
        }
        const int inner = size - 2 * Margin(size);
        const Mask* figure = &figures[std::size(figures) - 1];
        for (const Mask& candidate : figures)
            if (candidate.Width <= inner) {
                figure = &candidate;
                break;
            }
        const std::string dir = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        const std::string path = dir + "/vrtulnik.png";
        if (error || !WriteRgbaPng(path, Render(*figure, size), size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
