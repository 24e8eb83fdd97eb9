// SPDX-License-Identifier: MIT
#pragma once
// The GIF format's LZW compression of one image's pixels, for a 16-colour table: the same codes, the same
// widening of the code size and the same clears as giflib's encoder, so that a clip's bytes do not depend on
// which of the two wrote it, found through a table instead of giflib's hash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace run {

// Compresses one image's pixels (each 0 to 15) into the sub-blocks of a GIF's image data.
class GifLzw {
public:
    GifLzw();
    // Starts an image whose data is appended to out: the minimum code size, then the codes.
    void Begin(std::string& out);
    // Adds the next count pixels, all of colour pixel (0 to 15).
    void Repeat(std::uint8_t pixel, std::size_t count);
    // Adds the next pixels, each in its low four bits.
    void Add(const std::uint8_t* pixels, std::size_t count);
    // Ends the image: its last code, the end code, the last sub-block and the empty one after it.
    void End();

private:
    // Adds one pixel.
    void Pixel(std::uint8_t pixel) {
        if (current_ < 0) {
            current_ = pixel;
            return;
        }
        const std::size_t at = static_cast<std::size_t>(current_) * Colours + pixel;
        if (const std::uint16_t known = next_[at]; known != 0) {
            current_ = known;
            return;
        }
        Grow(at, pixel);
    }
    // A string not in the table: its prefix goes out and the string becomes a code, or the table starts over.
    void Grow(std::size_t at, std::uint8_t pixel);
    // Adds count pixels of one colour, count at least 1: along the strings of that colour alone, which are
    // all in the table up to the longest, it jumps instead of looking each pixel up.
    void Run(std::uint8_t pixel, std::size_t count);
    // Puts one code at the current code size; widens the size once the codes have outgrown it.
    void Emit(int code);
    // Appends one byte of the code stream to the current sub-block.
    void Byte(std::uint8_t byte);
    // Forgets every string of the table above the single pixels.
    void Clear();

    static constexpr int Colours = 16;
    static constexpr int MinCodeSize = 4;
    static constexpr int ClearCode = 1 << MinCodeSize;
    static constexpr int EndCode = ClearCode + 1;
    static constexpr int FirstFree = EndCode + 1;
    // The largest code of 12 bits: when the next free code reaches it the table starts over.
    static constexpr int LastCode = 4095;

    // The code for a string that is code c followed by pixel p, at c * 16 + p; 0 for none (no string has
    // code 0 but the first single pixel, which is never an entry).
    std::array<std::uint16_t, (LastCode + 1) * Colours> next_{};
    // Where the entries given out since the last clear stand in next_, by code: a clear empties those
    // alone, some 4,000 stores instead of the whole 128 KiB table.
    std::array<std::uint32_t, LastCode + 1> entryAt_{};
    // For a code whose string is one colour repeated, how many times (0 for any other string), and the
    // codes of each colour's repeats by their length (1 is the colour itself) up to the longest in the table.
    std::array<std::uint16_t, LastCode + 1> runLength_{};
    std::array<std::array<std::uint16_t, LastCode + 1>, Colours> runCode_{};
    std::array<std::uint16_t, Colours> longestRun_{};
    std::string* out_ = nullptr;
    int current_ = -1;  // the code of the string so far; -1 before the image's first pixel
    int nextCode_ = FirstFree;
    int codeSize_ = MinCodeSize + 1;
    int sizeLimit_ = 1 << (MinCodeSize + 1);
    std::uint32_t bits_ = 0;  // bits not yet a whole byte, lowest first
    int bitCount_ = 0;
    std::size_t block_ = 0;  // where the current sub-block's length byte stands in out
};

}  // namespace run
