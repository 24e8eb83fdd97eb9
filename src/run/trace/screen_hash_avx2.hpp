// SPDX-License-Identifier: MIT
#pragma once
// The screen hash computed with 256-bit vectors, for processors that have them: the same XXH3-64 as the
// library's, about two and a half times as fast as the library's portable build of it.

#include <cstddef>
#include <cstdint>

namespace run {

// True on a build and processor where ScreenHashAvx2 may be called.
bool HasScreenHashAvx2();

// XXH3-64 (seed 0) of size bytes at data; call only when HasScreenHashAvx2().
std::uint64_t ScreenHashAvx2(const std::uint8_t* data, std::size_t size);

}  // namespace run
