// SPDX-License-Identifier: MIT
#pragma once
// A PNG encoder that needs no library: the browser build's screenshots are made with it.

#include <cstdint>
#include <vector>

#include "platform/painter/framebuffer.hpp"

namespace run {

// The whole file of screen as an 8-bit indexed PNG in the 16 default colours, each pixel its palette index
// (the low four bits of its byte), with ScreenPixelDensity as its pHYs chunk where there is one; the image
// data is zlib-wrapped in stored deflate blocks. Empty when the screen has no pixels or its size does not
// match its buffer.
std::vector<std::uint8_t> EncodeIndexedPng(const platform::Framebuffer& screen);

}  // namespace run
