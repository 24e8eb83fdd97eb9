// SPDX-License-Identifier: MIT
#include "run/trace/screen_hash_avx2.hpp"

// Debian's library is built for every x86-64, so its XXH3 uses 128-bit vectors; here the header's own
// code is compiled for AVX2 in this unit alone, and called only where the processor has it.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__) && (defined(__GNUC__) || defined(__clang__))

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include <immintrin.h>
#define XXH_INLINE_ALL
#define XXH_VECTOR 2  // XXH_AVX2
#include <xxhash.h>

namespace run {

std::uint64_t ScreenHashAvx2(const std::uint8_t* data, std::size_t size) {
    return XXH3_64bits(data, size);
}

}  // namespace run

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace run {

bool HasScreenHashAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace run

#else

namespace run {

bool HasScreenHashAvx2() {
    return false;
}

std::uint64_t ScreenHashAvx2(const std::uint8_t*, std::size_t) {
    return 0;
}

}  // namespace run

#endif
