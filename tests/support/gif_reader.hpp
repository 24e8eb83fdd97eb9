// SPDX-License-Identifier: MIT
#pragma once
// Reads a GIF back with giflib's own decoder and lays its images one over another as a viewer shows them,
// so that a test can hold every frame of a clip against the screen it should show.

#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "support/run_program.hpp"

namespace testsupport {

// One image of the file, as its descriptor and graphics control block give it.
struct GifImageInfo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = -1;     // hundredths of a second; -1 without a control block
    int Disposal = -1;  // DISPOSE_*; -1 without a control block
    int Transparent = NO_TRANSPARENT_COLOR;
    bool LocalPalette = false;
};

struct DecodedGif {
    bool Ok = false;
    std::string Error;
    std::string Version;  // "GIF89a" or "GIF87a"
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Palette;  // the global colour table as 0xRRGGBB
    int LoopCount = -1;                  // the Netscape loop count; -1 without the block
    std::vector<GifImageInfo> Images;
};

// The canvas after image `index`: every image so far put in place over the background colour.
using CanvasVisitor = std::function<void(std::size_t index, const std::vector<std::uint8_t>& canvas)>;

inline DecodedGif ReadGif(const std::string& path, const CanvasVisitor& visit = {}) {
    DecodedGif out;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        out.Error = path + ": " + GifErrorString(code);
        return out;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        out.Error = path + ": " + GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return out;
    }
    // The stamp as the file has it: giflib's decoder gives its own idea of the version instead.
    out.Version = testsupport::ReadWholeFile(path).substr(0, 6);
    out.Width = gif->SWidth;
    out.Height = gif->SHeight;
    if (gif->SColorMap != nullptr)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            out.Palette.push_back(static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 |
                                  c.Blue);
        }
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height),
                                     static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifImageInfo info;
        info.Left = image.ImageDesc.Left;
        info.Top = image.ImageDesc.Top;
        info.Width = image.ImageDesc.Width;
        info.Height = image.ImageDesc.Height;
        info.LocalPalette = image.ImageDesc.ColorMap != nullptr;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount == 3) {
                const GifByteType* loop = image.ExtensionBlocks[e + 1].Bytes;
                out.LoopCount = loop[1] | loop[2] << 8;
            }
        }
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            info.Delay = control.DelayTime;
            info.Disposal = control.DisposalMode;
            info.Transparent = control.TransparentColor;
        }
        if (info.Left + info.Width > out.Width || info.Top + info.Height > out.Height) {
            out.Error = path + ": image " + std::to_string(i) + " lies outside the canvas";
            DGifCloseFile(gif, &code);
            return out;
        }
        for (int y = 0; y < info.Height; ++y)
            for (int x = 0; x < info.Width; ++x)
                canvas[static_cast<std::size_t>(info.Top + y) * static_cast<std::size_t>(out.Width) +
                       static_cast<std::size_t>(info.Left + x)] =
                    image.RasterBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(info.Width) +
                                     static_cast<std::size_t>(x)];
        out.Images.push_back(info);
        if (visit) visit(out.Images.size() - 1, canvas);
    }
    DGifCloseFile(gif, &code);
    out.Ok = true;
    return out;
}

// How many of screen's pixels differ from the canvas that shows each as an sx by sy block.
inline long DifferingPixels(const std::vector<std::uint8_t>& canvas, int canvasWidth,
                            const platform::Framebuffer& screen, int sx, int sy) {
    long differing = 0;
    for (int y = 0; y < screen.Height; ++y)
        for (int x = 0; x < screen.Width; ++x) {
            const std::uint8_t want = static_cast<std::uint8_t>(screen.At(x, y) & 15);
            bool same = true;
            for (int j = 0; j < sy && same; ++j)
                for (int i = 0; i < sx && same; ++i)
                    same = canvas[static_cast<std::size_t>(y * sy + j) * static_cast<std::size_t>(canvasWidth) +
                                  static_cast<std::size_t>(x * sx + i)] == want;
            if (!same) ++differing;
        }
    return differing;
}

}  // namespace testsupport
