// SPDX-License-Identifier: MIT
// The desktop's GIF encoder: the file's blocks written here, each image compressed by GifLzw, in the very
// bytes giflib's encoder gave for the same images (a test holds the two against each other).

#include "run/images/gif_encoder.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/painter/palette.hpp"
#include "run/images/gif_lzw.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

constexpr const auto& Palette = platform::DefaultPalette;
static_assert(Palette.size() == 16, "the LZW coder and the screen descriptor are for 16 colours");

// The logical screen's flags: a global table (0x80), two bits for each primary of the 16 colours, which
// take one of four levels (00, 55, AA, FF), so a colour resolution of 2 (stored as 1), and 16 entries (3).
constexpr std::uint8_t ScreenFlags = 0x80 | (2 - 1) << 4 | (4 - 1);

// The Netscape block that makes viewers play the clip again and again: sub-block 1, a loop count of 0
// (for ever), low byte first.
constexpr std::string_view LoopBlock{"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19};

// The graphics control block's flags: each image is left in place under the next (disposal 1), no
// transparency, no wait for the viewer's input.
constexpr std::uint8_t LeaveInPlace = 1 << 2;

void Word(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8 & 0xff));
}

// A GIF89a whose delays count hundredths of a second.
class GifWriter final : public ClipEncoder {
public:
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    std::string_view Format() const override { return "GIF"; }
    std::uint64_t TicksPerSecond() const override { return 100; }
    std::uint64_t MaxDelay() const override { return MaxGifDelay; }
    bool Start(OutputFile& file, int width, int height) override;
    Placed Put(const ClipImage& image, ClipPixels size, std::uint64_t delay, std::uint64_t room) override;
    bool End() override;
    std::uint64_t Bytes() const override { return bytes_; }
    std::uint64_t EndBytes() const override { return 1; }
    const std::string& Why() const override { return why_; }
    bool WriteFailed() const override { return writeFailed_; }

private:
    // Hands out to the file; false, and the failure kept, when the file refuses it.
    bool Send(const std::string& out);

    OutputFile* file_ = nullptr;
    GifLzw lzw_;
    std::string out_;  // the bytes of one block or image before they go to the file
    std::uint64_t bytes_ = 0;
    std::string why_;
    bool writeFailed_ = false;
};

bool GifWriter::Send(const std::string& out) {
    if (file_ == nullptr || !file_->Write(out)) {
        why_ = texts::Tr("the file refused a write");
        writeFailed_ = true;
        return false;
    }
    bytes_ += out.size();
    return true;
}

bool GifWriter::Start(OutputFile& file, int width, int height) {
    file_ = &file;
    out_.assign("GIF89a");
    Word(out_, width);
    Word(out_, height);
    out_.push_back(static_cast<char>(ScreenFlags));
    out_.push_back('\0');  // the background: colour 0
    out_.push_back('\0');  // no pixel aspect ratio
    for (const std::uint32_t colour : Palette) {
        out_.push_back(static_cast<char>(colour >> 16 & 0xff));
        out_.push_back(static_cast<char>(colour >> 8 & 0xff));
        out_.push_back(static_cast<char>(colour & 0xff));
    }
    out_.append(LoopBlock);
    return Send(out_);
}

ClipEncoder::Placed GifWriter::Put(const ClipImage& image, ClipPixels size, std::uint64_t delay,
                                   std::uint64_t room) {
    const int hundredths = static_cast<int>(delay < MaxGifDelay ? delay : MaxGifDelay);
    out_.assign("\x21\xf9\x04", 3);
    out_.push_back(static_cast<char>(LeaveInPlace));
    Word(out_, hundredths);
    out_.push_back('\xff');  // no transparent colour, written as giflib writes its -1
    out_.push_back('\0');
    const int width = image.W * size.X;
    out_.push_back(',');
    Word(out_, image.X * size.X);
    Word(out_, image.Y * size.Y);
    Word(out_, width);
    Word(out_, image.H * size.Y);
    out_.push_back('\0');  // the global colours, not interlaced
    lzw_.Begin(out_);
    for (int y = 0; y < image.H; ++y) {
        const std::uint8_t* row = image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.W);
        // Each screen pixel is a block of size: its row size.X times across, the row size.Y times down.
        for (int i = 0; i < size.Y; ++i) {
            if (size.X == 1) {
                lzw_.Add(row, static_cast<std::size_t>(image.W));
                continue;
            }
            // A stretch of one colour stays one stretch, size.X times as long, whatever the scale.
            for (int x = 0; x < image.W;) {
                const auto colour = static_cast<std::uint8_t>(row[x] & 15);
                int end = x + 1;
                while (end < image.W && (row[end] & 15) == colour) ++end;
                lzw_.Repeat(colour, static_cast<std::size_t>(end - x) * static_cast<std::size_t>(size.X));
                x = end;
            }
        }
    }
    lzw_.End();
    if (out_.size() > room) return Placed::NoRoom;
    return Send(out_) ? Placed::Written : Placed::Failed;
}

bool GifWriter::End() {
    out_.assign(";");
    return Send(out_);
}

}  // namespace

const bool GifEncoderBuilt = true;

std::unique_ptr<ClipEncoder> MakeGifEncoder(std::string&) {
    return std::make_unique<GifWriter>();
}

}  // namespace run
