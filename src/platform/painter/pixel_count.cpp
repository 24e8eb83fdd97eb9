// SPDX-License-Identifier: MIT
#include "platform/painter/pixel_count.hpp"

#ifdef VRTULNIK_COUNT_PIXELS

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Writes the total to the file named by VRTULNIK_PIXELS (or to stderr) when the program ends.
struct PixelTotal {
    std::uint64_t Writes = 0;
    ~PixelTotal() {
        const char* path = std::getenv("VRTULNIK_PIXELS");
        std::FILE* out = path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
        std::fprintf(out != nullptr ? out : stderr, "pixels %llu\n", static_cast<unsigned long long>(Writes));
        if (out != nullptr) std::fclose(out);
    }
};
PixelTotal total;
}  // namespace

std::uint64_t& PixelWrites() {
    return total.Writes;
}

}  // namespace platform

#endif
