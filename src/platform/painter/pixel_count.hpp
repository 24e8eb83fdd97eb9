// SPDX-License-Identifier: MIT
#pragma once
// The count of pixel writes, for the benchmarks' instructions-per-pixel figure. It exists only in a
// build configured with VRTULNIK_COUNT_PIXELS=ON; everywhere else CountPixels is empty and the
// rasteriser's loops are the same code as without it.

#include <cstdint>

namespace platform {

#ifdef VRTULNIK_COUNT_PIXELS
// The running total of pixel writes since the program started.
std::uint64_t& PixelWrites();
// Adds n pixel writes to the total.
inline void CountPixels(std::uint64_t n) {
    PixelWrites() += n;
}
#else
// Counting is compiled out.
inline void CountPixels(std::uint64_t) {}
#endif

}  // namespace platform
