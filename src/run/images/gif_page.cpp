// SPDX-License-Identifier: MIT
// The browser builds' GIF encoder: they have no GIF library, so a clip is refused before the game starts.

#include "run/images/gif_encoder.hpp"

namespace run {

namespace {
const std::string NoLibrary = "this build has no GIF library";
}  // namespace

struct GifEncoder::State {};

GifEncoder::GifEncoder() : state_(std::make_unique<State>()) {}

GifEncoder::~GifEncoder() = default;

bool GifEncoder::Available() {
    return false;
}

bool GifEncoder::Start(OutputFile&, int, int) {
    return false;
}

bool GifEncoder::Put(const platform::Framebuffer&, const platform::DirtyRect&, GifPixels, std::uint16_t) {
    return false;
}

bool GifEncoder::End() {
    return false;
}

const std::string& GifEncoder::Why() const {
    return NoLibrary;
}

bool GifEncoder::WriteFailed() const {
    return false;
}

}  // namespace run
