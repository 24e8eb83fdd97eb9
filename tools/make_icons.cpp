// Draws the program's icon at build time: the player's helicopter, drawn by the game's own figure and
// graphics code on a screen of the machine, lifted off it and set on a dark tile at each size a desktop asks for.
//
// Usage: make_icons OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/vrtulnik.png (8-bit RGBA) for each size.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/vrtulnik.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/painter/palette.hpp"
#include "platform/hosts/host_headless.hpp"
#include "run/png.hpp"

namespace {

constexpr std::uint16_t Yellow = 14;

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

// The helicopter drawn by its own Show on the machine's screen, then read back pixel by pixel.
Mask DrawHelicopter() {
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
    objects::Vrtulnik helicopter(320, 240, Yellow);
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
    if (x1 < 0) return mask;
    mask.Width = x1 - x0 + 1;
    mask.Height = y1 - y0 + 1;
    mask.On.resize(static_cast<std::size_t>(mask.Width * mask.Height));
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            mask.On[static_cast<std::size_t>(y * mask.Width + x)] = screen.At(x0 + x, y0 + y) == Yellow ? 1 : 0;
    platform::CloseGraph();
    platform::SetHost(nullptr);
    return mask;
}

// Thickens every stroke to k x k pixels, so that a one-pixel line shrunk k times is still a whole pixel.
Mask Thicken(const Mask& mask, int k) {
    if (k <= 1) return mask;
    Mask out;
    out.Width = mask.Width + k - 1;
    out.Height = mask.Height + k - 1;
    out.On.assign(static_cast<std::size_t>(out.Width * out.Height), 0);
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            if (mask.At(x, y))
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) out.On[static_cast<std::size_t>((y + dy) * out.Width + x + dx)] = 1;
    return out;
}

// Source-over compositing of one colour with coverage a onto a pixel.
void Blend(Rgba& p, std::uint32_t rgb, double a) {
    const double r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
    const double outA = a + p.A * (1 - a);
    if (outA <= 0) return;
    p.R = (r * a + p.R * p.A * (1 - a)) / outA;
    p.G = (g * a + p.G * p.A * (1 - a)) / outA;
    p.B = (b * a + p.B * p.A * (1 - a)) / outA;
    p.A = outA;
}

std::vector<Rgba> Render(const Mask& figure, int size) {
    const std::uint32_t tile = platform::DefaultPalette[0];
    const std::uint32_t sea = platform::DefaultPalette[1];
    const std::uint32_t yellow = platform::DefaultPalette[Yellow];
    const int margin = std::max(1, size / 16);
    const double inner = size - 2.0 * margin;
    // Whole multiples keep the pixels square and sharp where the icon is big enough for them.
    const int whole = static_cast<int>(inner) / figure.Width;
    const Mask shape = whole >= 1 ? figure : Thicken(figure, static_cast<int>(std::ceil(figure.Width / inner)));
    const double scale = whole >= 1 ? whole : inner / shape.Width;
    const double left = (size - shape.Width * scale) / 2;
    const double top = (size - shape.Height * scale) / 2;
    const double radius = size / 8.0;
    const double seaTop = size * 0.78;

    // Every output pixel is sampled 8x8 times: the tile's rounded corners and a shrunk figure come out smooth.
    constexpr int Samples = 8;
    std::vector<Rgba> image(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int inTile = 0, inSea = 0, inFigure = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const double px = x + (sx + 0.5) / Samples;
                    const double py = y + (sy + 0.5) / Samples;
                    const double cx = std::clamp(px, radius, size - radius);
                    const double cy = std::clamp(py, radius, size - radius);
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > radius * radius) continue;
                    ++inTile;
                    if (py >= seaTop) ++inSea;
                    const int fx = static_cast<int>(std::floor((px - left) / scale));
                    const int fy = static_cast<int>(std::floor((py - top) / scale));
                    if (shape.At(fx, fy)) ++inFigure;
                }
            constexpr double All = Samples * Samples;
            Rgba& p = image[static_cast<std::size_t>(y * size + x)];
            Blend(p, tile, inTile / All);
            Blend(p, sea, inSea / All);
            Blend(p, yellow, inFigure / All);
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
    const Mask figure = DrawHelicopter();
    if (figure.Width == 0) {
        std::fprintf(stderr, "make_icons: the helicopter drew nothing\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        const std::string dir = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        const std::string path = dir + "/vrtulnik.png";
        if (error || !WriteRgbaPng(path, Render(figure, size), size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
