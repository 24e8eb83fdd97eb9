// SPDX-License-Identifier: MIT
#include "run/images/png_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/painter/palette.hpp"
#include "run/images/png.hpp"

namespace run {

namespace {

// CRC-32 of the PNG chunks (the reflected polynomial 0xEDB88320), by a table built at compile time.
constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = CrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The zlib stream's check value of the uncompressed data.
class Adler32 {
public:
    void Add(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            a_ = (a_ + data[i]) % Modulus;
            b_ = (b_ + a_) % Modulus;
        }
    }
    std::uint32_t Value() const { return b_ << 16 | a_; }

private:
    static constexpr std::uint32_t Modulus = 65521;
    std::uint32_t a_ = 1;
    std::uint32_t b_ = 0;
};

void PutByte(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) PutByte(out, value >> shift);
}

void PutLittleEndian16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutByte(out, value);
    PutByte(out, value >> 8);
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    for (char c : type) PutByte(out, static_cast<std::uint8_t>(c));
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data, not the length.
    PutBigEndian32(out, Crc32(&out[typeAt], out.size() - typeAt));
}

// The rows as PNG filters them (a leading 0: no filter), wrapped as a zlib stream of stored blocks.
std::vector<std::uint8_t> ImageData(const platform::Framebuffer& screen) {
    const auto width = static_cast<std::size_t>(screen.Width);
    std::vector<std::uint8_t> raw;
    raw.reserve((width + 1) * static_cast<std::size_t>(screen.Height));
    for (int y = 0; y < screen.Height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = &screen.Pixels[static_cast<std::size_t>(y) * width];
        // Only the low four bits are a colour, as the window shows them.
        for (std::size_t x = 0; x < width; ++x) raw.push_back(static_cast<std::uint8_t>(row[x] & 15u));
    }

    constexpr std::size_t MaxStored = 65535;
    std::vector<std::uint8_t> z;
    z.reserve(raw.size() + raw.size() / MaxStored * 5 + 16);
    // CMF 0x78: deflate with a 32 KiB window; FLG 0x01 makes the pair a multiple of 31, no dictionary.
    PutByte(z, 0x78);
    PutByte(z, 0x01);
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(MaxStored, raw.size() - at);
        const bool last = at + length == raw.size();
        PutByte(z, last ? 1u : 0u);  // BFINAL, and BTYPE 00: stored
        PutLittleEndian16(z, static_cast<std::uint32_t>(length));
        PutLittleEndian16(z, static_cast<std::uint32_t>(~length & 0xFFFFu));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    Adler32 check;
    check.Add(raw.data(), raw.size());
    PutBigEndian32(z, check.Value());
    return z;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(const platform::Framebuffer& screen) {
    if (screen.Width <= 0 || screen.Height <= 0 ||
        screen.Pixels.size() != static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(screen.Height))
        return {};
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(screen.Width));
    PutBigEndian32(header, static_cast<std::uint32_t>(screen.Height));
    // Bit depth 8, colour type 3 (indexed), deflate, the standard filters, no interlace.
    for (std::uint32_t b : {8u, 3u, 0u, 0u, 0u}) PutByte(header, b);
    PutChunk(out, "IHDR", header);

    std::vector<std::uint8_t> palette;
    for (std::uint32_t rgb : platform::DefaultPalette) {
        PutByte(palette, rgb >> 16);
        PutByte(palette, rgb >> 8);
        PutByte(palette, rgb);
    }
    PutChunk(out, "PLTE", palette);
    // A viewer that reads it shows the picture in the shape the monitor gave it; unit 0 is no length.
    if (const std::optional<PixelDensity> density = ScreenPixelDensity(screen.Width, screen.Height)) {
        std::vector<std::uint8_t> physical;
        PutBigEndian32(physical, density->X);
        PutBigEndian32(physical, density->Y);
        PutByte(physical, 0);
        PutChunk(out, "pHYs", physical);
    }
    PutChunk(out, "IDAT", ImageData(screen));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace run
