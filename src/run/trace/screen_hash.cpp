// SPDX-License-Identifier: MIT
#include "run/trace/screen_hash.hpp"

#include "run/trace/screen_hash_avx2.hpp"

// The page's build defines XXH_INLINE_ALL, so that the header compiles the hash in: there is no library
// to link there.
#include <xxhash.h>

namespace run {

std::uint64_t ScreenHash(const platform::Framebuffer& screen) {
    // A traced frame hashes the whole screen, which costs more than the frame itself: the widest
    // vectors the processor has are worth a test.
    if (HasScreenHashAvx2()) return ScreenHashAvx2(screen.Pixels.data(), screen.Pixels.size());
    return XXH3_64bits(screen.Pixels.data(), screen.Pixels.size());
}

std::string HashHex(std::uint64_t hash) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = Digits[hash & 15];
        hash >>= 4;
    }
    return text;
}

}  // namespace run
