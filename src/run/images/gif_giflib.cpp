// SPDX-License-Identifier: MIT
// The desktop's GIF encoder: giflib's LZW and file layout, written through the run's output file.

#include "run/images/gif_encoder.hpp"

#include <gif_lib.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/painter/palette.hpp"

namespace run {

namespace {

constexpr const auto& Palette = platform::DefaultPalette;

// Each primary of the 16 colours takes one of four levels (00, 55, AA, FF): two bits.
constexpr int ColourResolution = 2;

// The Netscape block that makes viewers play the clip again and again: sub-block 1, a loop count of 0
// (for ever), low byte first.
constexpr char LoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType LoopForever[] = {1, 0, 0};

// giflib hands every byte of the file here; the output file keeps the first failure for its Commit.
int OnWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    if (file == nullptr || length < 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return file->Write(bytes) ? length : 0;
}

}  // namespace

struct GifEncoder::State {
    GifFileType* Gif = nullptr;
    std::vector<GifPixelType> Row;
    std::string Why;
    bool WriteFailed = false;

    // Keeps giflib's reason, and whether it was the file that refused; always false.
    bool Fail(int code) {
        const char* text = GifErrorString(code);
        Why = text != nullptr ? text : "the GIF library failed";
        WriteFailed = code == E_GIF_ERR_WRITE_FAILED;
        return false;
    }
};

GifEncoder::GifEncoder() : state_(std::make_unique<State>()) {}

GifEncoder::~GifEncoder() {
    if (state_->Gif == nullptr) return;
    // Nothing more reaches the file: the clip that failed or was dropped is its owner's to remove.
    state_->Gif->UserData = nullptr;
    int ignored = 0;
    EGifCloseFile(state_->Gif, &ignored);
}

bool GifEncoder::Available() {
    return true;
}

bool GifEncoder::Start(OutputFile& file, int width, int height) {
    State& s = *state_;
    int code = 0;
    s.Gif = EGifOpen(&file, OnWrite, &code);
    if (s.Gif == nullptr) return s.Fail(code);
    EGifSetGifVersion(s.Gif, true);
    GifColorType colours[Palette.size()];
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        colours[i].Red = static_cast<GifByteType>(Palette[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(Palette[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(Palette[i]);
    }
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(Palette.size()), colours);
    if (map == nullptr) return s.Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int described = EGifPutScreenDesc(s.Gif, width, height, ColourResolution, 0, map);
    GifFreeMapObject(map);
    if (described == GIF_ERROR) return s.Fail(s.Gif->Error);
    if (EGifPutExtensionLeader(s.Gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(s.Gif, sizeof LoopApplication - 1, LoopApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(s.Gif, sizeof LoopForever, LoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(s.Gif) == GIF_ERROR)
        return s.Fail(s.Gif->Error);
    return true;
}

bool GifEncoder::Put(const platform::Framebuffer& screen, const platform::DirtyRect& box, GifPixels size,
                     std::uint16_t delay) {
    State& s = *state_;
    if (s.Gif == nullptr) return false;
    // Each image stays as it is under the next, which then only has to hold what it changes.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(s.Gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
        return s.Fail(s.Gif->Error);
    const int columns = box.x1 - box.x0 + 1;
    const int width = columns * size.X;
    if (EGifPutImageDesc(s.Gif, box.x0 * size.X, box.y0 * size.Y, width, (box.y1 - box.y0 + 1) * size.Y, false,
                         nullptr) == GIF_ERROR)
        return s.Fail(s.Gif->Error);
    s.Row.resize(static_cast<std::size_t>(width));
    for (int y = box.y0; y <= box.y1; ++y) {
        const std::uint8_t* source =
            &screen.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.Width) +
                           static_cast<std::size_t>(box.x0)];
        GifPixelType* out = s.Row.data();
        // The screen shows only the low four bits of a byte, and so does the clip, whose palette has 16.
        for (int x = 0; x < columns; ++x)
            for (int i = 0; i < size.X; ++i) *out++ = static_cast<GifPixelType>(source[x] & 15);
        for (int i = 0; i < size.Y; ++i)
            if (EGifPutLine(s.Gif, s.Row.data(), width) == GIF_ERROR) return s.Fail(s.Gif->Error);
    }
    return true;
}

bool GifEncoder::End() {
    State& s = *state_;
    if (s.Gif == nullptr) return false;
    int code = 0;
    const int closed = EGifCloseFile(s.Gif, &code);
    // The library frees its state whether or not the close succeeded.
    s.Gif = nullptr;
    return closed == GIF_ERROR ? s.Fail(code) : true;
}

const std::string& GifEncoder::Why() const {
    return state_->Why;
}

bool GifEncoder::WriteFailed() const {
    return state_->WriteFailed;
}

}  // namespace run
