// SPDX-License-Identifier: MIT
#pragma once
// giflib's encoder under a clip, as the program had it before it wrote its GIFs itself: the tests hold the
// program's bytes against these, image for image.

#include <gif_lib.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/painter/palette.hpp"
#include "run/images/clip_encoder.hpp"

namespace testsupport {

using run::ClipEncoder;
using run::ClipImage;
using run::ClipPixels;
using run::OutputFile;

namespace giflib_reference {

constexpr const auto& Palette = platform::DefaultPalette;

// Each primary of the 16 colours takes one of four levels (00, 55, AA, FF): two bits.
constexpr int ColourResolution = 2;

// The Netscape block that makes viewers play the clip again and again: sub-block 1, a loop count of 0
// (for ever), low byte first.
constexpr char LoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType LoopForever[] = {1, 0, 0};

// giflib hands every byte of the file here; the output file keeps the first failure for its Commit.
inline int OnWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    if (file == nullptr || length < 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    if (!file->Write(bytes)) return 0;
    return length;
}

// A GIF89a whose delays count hundredths of a second.
class GiflibEncoder final : public ClipEncoder {
public:
    GiflibEncoder() = default;
    GiflibEncoder(const GiflibEncoder&) = delete;
    GiflibEncoder& operator=(const GiflibEncoder&) = delete;
    // Frees what the library holds; a file not ended is left to its owner to drop.
    ~GiflibEncoder() override;

    std::string_view Format() const override { return "GIF"; }
    std::uint64_t TicksPerSecond() const override { return 100; }
    std::uint64_t MaxDelay() const override { return std::uint64_t{65535}; }
    bool Start(OutputFile& file, int width, int height) override;
    Placed Put(const ClipImage& image, ClipPixels size, std::uint64_t delay, std::uint64_t room) override;
    std::uint64_t Bytes() const override { return bytes_; }
    std::uint64_t EndBytes() const override { return 1; }
    std::uint64_t bytes_ = 0;
    bool End() override;
    const std::string& Why() const override { return why_; }
    bool WriteFailed() const override { return writeFailed_; }

private:
    // Keeps giflib's reason, and whether it was the file that refused; always false.
    bool Fail(int code);

    GifFileType* gif_ = nullptr;
    std::vector<GifPixelType> row_;
    std::string why_;
    bool writeFailed_ = false;
};

inline GiflibEncoder::~GiflibEncoder() {
    if (gif_ == nullptr) return;
    // Nothing more reaches the file: the clip that failed or was dropped is its owner's to remove.
    gif_->UserData = nullptr;
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
}

inline bool GiflibEncoder::Fail(int code) {
    const char* text = GifErrorString(code);
    why_ = text != nullptr ? text : "the GIF library failed";
    writeFailed_ = code == E_GIF_ERR_WRITE_FAILED;
    return false;
}

inline bool GiflibEncoder::Start(OutputFile& file, int width, int height) {
    int code = 0;
    gif_ = EGifOpen(&file, OnWrite, &code);
    if (gif_ == nullptr) return Fail(code);
    EGifSetGifVersion(gif_, true);
    GifColorType colours[Palette.size()];
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        colours[i].Red = static_cast<GifByteType>(Palette[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(Palette[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(Palette[i]);
    }
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(Palette.size()), colours);
    if (map == nullptr) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    const int described = EGifPutScreenDesc(gif_, width, height, ColourResolution, 0, map);
    GifFreeMapObject(map);
    if (described == GIF_ERROR) return Fail(gif_->Error);
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof LoopApplication - 1, LoopApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof LoopForever, LoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        return Fail(gif_->Error);
    return true;
}

inline ClipEncoder::Placed GiflibEncoder::Put(const ClipImage& image, ClipPixels size, std::uint64_t delay, std::uint64_t) {
    if (gif_ == nullptr) return Placed::Failed;
    // Each image stays as it is under the next, which then only has to hold what it changes.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay < std::uint64_t{65535} ? delay : std::uint64_t{65535});
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
        return Fail(gif_->Error), Placed::Failed;
    const int width = image.W * size.X;
    if (EGifPutImageDesc(gif_, image.X * size.X, image.Y * size.Y, width, image.H * size.Y, false, nullptr) ==
        GIF_ERROR)
        return Fail(gif_->Error), Placed::Failed;
    row_.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < image.H; ++y) {
        const std::uint8_t* source = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.W);
        GifPixelType* out = row_.data();
        // The screen shows only the low four bits of a byte, and so does the clip, whose palette has 16.
        for (int x = 0; x < image.W; ++x)
            for (int i = 0; i < size.X; ++i) *out++ = static_cast<GifPixelType>(source[x] & 15);
        for (int i = 0; i < size.Y; ++i)
            if (EGifPutLine(gif_, row_.data(), width) == GIF_ERROR) return Fail(gif_->Error), Placed::Failed;
    }
    return Placed::Written;
}

inline bool GiflibEncoder::End() {
    if (gif_ == nullptr) return false;
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    // The library frees its state whether or not the close succeeded.
    gif_ = nullptr;
    return closed == GIF_ERROR ? Fail(code) : true;
}

}  // namespace giflib_reference

using giflib_reference::GiflibEncoder;

}  // namespace testsupport
