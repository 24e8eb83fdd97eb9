#pragma once
// Screenshots: the framebuffer as an 8-bit indexed PNG in the 16 default colours.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/painter/framebuffer.hpp"

namespace run {

// Writes screen to path at its own size, each pixel its palette index; false with "PATH: why", and then
// nothing is left under path.
bool WritePng(const std::string& path, const platform::Framebuffer& screen, std::string& error);

// Reads an 8-bit indexed PNG back into out (its size and indices) and, when asked, its palette as 0xRRGGBB.
bool ReadPngIndices(const std::string& path, platform::Framebuffer& out, std::string& error,
                    std::vector<std::uint32_t>* palette = nullptr);

}  // namespace run
