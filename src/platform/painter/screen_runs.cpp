// SPDX-License-Identifier: MIT
#include "platform/painter/screen_runs.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {
// The first byte says how the rest is stored.
constexpr std::uint8_t AsRuns = 0;
constexpr std::uint8_t AsPixels = 1;
// A run byte: the colour in the high nibble, the length less one in the low; the low nibble's largest
// value says a longer run's length, less 16, follows in 7-bit groups, lowest first.
constexpr std::uint8_t LongRun = 15;
constexpr std::size_t LongestShortRun = 15;

// Where the run of pixels[at] ends: the background and the field's lines are long runs, so they are
// compared 32 pixels at a time while whole blocks match, then eight at a time.
std::size_t RunEnd(std::span<const std::uint8_t> pixels, std::size_t at) {
    const std::uint8_t colour = pixels[at];
    const std::uint64_t word = 0x0101010101010101ull * colour;
    std::size_t i = at + 1;
    while (i + 32 <= pixels.size()) {
        std::uint64_t block[4];
        std::memcpy(block, pixels.data() + i, sizeof block);
        if (((block[0] ^ word) | (block[1] ^ word) | (block[2] ^ word) | (block[3] ^ word)) != 0) break;
        i += 32;
    }
    while (i + 8 <= pixels.size()) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, pixels.data() + i, 8);
        const std::uint64_t differs = chunk ^ word;
        if (differs != 0) {
            // The lowest differing byte is the first in memory on a little-endian machine.
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(std::countr_zero(differs) / 8);
            else
                return i + static_cast<std::size_t>(std::countl_zero(differs) / 8);
        }
        i += 8;
    }
    while (i < pixels.size() && pixels[i] == colour) ++i;
    return i;
}
}  // namespace

std::vector<std::uint8_t> PackRuns(std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> packed{AsRuns};
    for (std::size_t at = 0; at < pixels.size();) {
        const std::uint8_t colour = pixels[at];
        if (colour > 15) {
            // Not a palette index: the screen is kept as it is rather than lose a bit of it.
            packed.assign(1, AsPixels);
            packed.insert(packed.end(), pixels.begin(), pixels.end());
            return packed;
        }
        const std::size_t end = RunEnd(pixels, at);
        const std::size_t length = end - at;
        const auto high = static_cast<std::uint8_t>(colour << 4);
        if (length <= LongestShortRun) {
            packed.push_back(static_cast<std::uint8_t>(high | (length - 1)));
        } else {
            packed.push_back(static_cast<std::uint8_t>(high | LongRun));
            for (std::size_t rest = length - 16;; rest >>= 7) {
                const auto group = static_cast<std::uint8_t>(rest & 0x7F);
                if (rest < 0x80) {
                    packed.push_back(group);
                    break;
                }
                packed.push_back(static_cast<std::uint8_t>(group | 0x80));
            }
        }
        at = end;
    }
    return packed;
}

bool UnpackRuns(std::span<const std::uint8_t> packed, std::span<std::uint8_t> pixels) {
    if (packed.empty()) return false;
    if (packed[0] == AsPixels) {
        if (packed.size() - 1 != pixels.size()) return false;
        std::copy(packed.begin() + 1, packed.end(), pixels.begin());
        return true;
    }
    if (packed[0] != AsRuns) return false;
    std::size_t at = 0;
    for (std::size_t i = 1; i < packed.size();) {
        const std::uint8_t run = packed[i++];
        std::size_t length = (run & 0x0F) + 1u;
        if ((run & 0x0F) == LongRun) {
            std::size_t rest = 0;
            for (unsigned shift = 0;; shift += 7) {
                if (i >= packed.size() || shift > 56) return false;
                const std::uint8_t group = packed[i++];
                rest |= static_cast<std::size_t>(group & 0x7F) << shift;
                if ((group & 0x80) == 0) break;
            }
            length = rest + 16;
        }
        if (length > pixels.size() - at) return false;
        std::memset(pixels.data() + at, run >> 4, length);
        at += length;
    }
    return at == pixels.size();
}

}  // namespace platform
