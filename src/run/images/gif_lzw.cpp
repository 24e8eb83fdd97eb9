// SPDX-License-Identifier: MIT
#include "run/images/gif_lzw.hpp"

#include <cstring>

namespace run {

GifLzw::GifLzw() {
    for (int c = 0; c < Colours; ++c) {
        runLength_[static_cast<std::size_t>(c)] = 1;
        runCode_[static_cast<std::size_t>(c)][1] = static_cast<std::uint16_t>(c);
        longestRun_[static_cast<std::size_t>(c)] = 1;
    }
}

void GifLzw::Begin(std::string& out) {
    out_ = &out;
    out.push_back(static_cast<char>(MinCodeSize));
    block_ = out.size();
    out.push_back('\0');
    current_ = -1;
    nextCode_ = FirstFree;
    codeSize_ = MinCodeSize + 1;
    sizeLimit_ = 1 << codeSize_;
    bits_ = 0;
    bitCount_ = 0;
    // Every image starts with a clear, so that a decoder starts from the single pixels whatever came before.
    Emit(ClearCode);
}

void GifLzw::Repeat(std::uint8_t pixel, std::size_t count) {
    if (count > 0) Run(static_cast<std::uint8_t>(pixel & 15), count);
}

void GifLzw::Add(const std::uint8_t* pixels, std::size_t count) {
    // A screen is mostly areas of one colour: each stretch of one goes as a run.
    std::size_t i = 0;
    while (i < count) {
        const auto pixel = static_cast<std::uint8_t>(pixels[i] & 15);
        std::size_t end = i + 1;
        while (end < count && (pixels[end] & 15) == pixel) ++end;
        if (end - i == 1)
            Pixel(pixel);
        else
            Run(pixel, end - i);
        i = end;
    }
}

void GifLzw::Run(std::uint8_t pixel, std::size_t count) {
    const auto& codes = runCode_[pixel];
    while (count > 0) {
        const std::size_t length = current_ < 0 ? 0 : runLength_[static_cast<std::size_t>(current_)];
        const std::size_t longest = longestRun_[pixel];
        // Only a string of this colour alone goes on along its repeats; any other takes a pixel as ever. A
        // length past the colour's longest is another colour's repeat (that row of codes may be stale).
        if (length == 0 || length > longest || codes[length] != current_) {
            Pixel(pixel);
            --count;
            continue;
        }
        if (length + count <= longest) {
            current_ = codes[length + count];
            return;
        }
        // Up to the longest repeat known; the next pixel is then the table's miss, which makes a longer one.
        count -= longest - length;
        current_ = codes[longest];
        Pixel(pixel);
        --count;
    }
}

void GifLzw::Grow(std::size_t at, std::uint8_t pixel) {
    Emit(current_);
    current_ = pixel;
    if (nextCode_ >= LastCode) {
        // The table is full: giflib clears it here rather than going on with the codes it has, and so does
        // this coder, code for code.
        Emit(ClearCode);
        Clear();
        nextCode_ = FirstFree;
        codeSize_ = MinCodeSize + 1;
        sizeLimit_ = 1 << codeSize_;
    } else {
        // A colour's longest repeat, one longer: the string it makes is that colour's next repeat.
        const std::size_t prefix = at / Colours;
        const std::size_t length = runLength_[prefix];
        const bool repeat = length != 0 && length == longestRun_[pixel] && runCode_[pixel][length] == prefix;
        runLength_[static_cast<std::size_t>(nextCode_)] = static_cast<std::uint16_t>(repeat ? length + 1 : 0);
        if (repeat) {
            runCode_[pixel][length + 1] = static_cast<std::uint16_t>(nextCode_);
            longestRun_[pixel] = static_cast<std::uint16_t>(length + 1);
        }
        entryAt_[static_cast<std::size_t>(nextCode_)] = static_cast<std::uint32_t>(at);
        next_[at] = static_cast<std::uint16_t>(nextCode_++);
    }
}

void GifLzw::Emit(int code) {
    bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
        Byte(static_cast<std::uint8_t>(bits_ & 0xff));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    // The size grows once the next free code no longer fits it, checked after each code as giflib does.
    if (nextCode_ >= sizeLimit_ && code <= LastCode) sizeLimit_ = 1 << ++codeSize_;
}

void GifLzw::Byte(std::uint8_t byte) {
    std::string& out = *out_;
    if (static_cast<unsigned char>(out[block_]) == 255) {
        block_ = out.size();
        out.push_back('\0');
    }
    out.push_back(static_cast<char>(byte));
    out[block_] = static_cast<char>(static_cast<unsigned char>(out[block_]) + 1);
}

void GifLzw::Clear() {
    for (int code = FirstFree; code < nextCode_; ++code) next_[entryAt_[static_cast<std::size_t>(code)]] = 0;
    std::memset(runLength_.data() + FirstFree, 0, static_cast<std::size_t>(nextCode_ - FirstFree) * sizeof runLength_[0]);
    longestRun_.fill(1);
}

void GifLzw::End() {
    std::string& out = *out_;
    if (current_ >= 0) Emit(current_);
    Emit(EndCode);
    while (bitCount_ > 0) {
        Byte(static_cast<std::uint8_t>(bits_ & 0xff));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    bitCount_ = 0;
    // A sub-block that stayed empty is dropped: the empty block that ends the data follows at once.
    if (out[block_] == '\0') out.resize(block_);
    out.push_back('\0');
    Clear();
    out_ = nullptr;
}

}  // namespace run
