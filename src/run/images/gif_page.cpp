// SPDX-License-Identifier: MIT
// The browser builds' GIF encoder: they have no GIF library, so a clip is refused before the game starts.

#include "run/images/gif_encoder.hpp"
#include "texts/catalogue.hpp"

namespace run {

const bool GifEncoderBuilt = false;

std::unique_ptr<ClipEncoder> MakeGifEncoder(std::string& why) {
    why = texts::Tr("this build writes no GIF clips (it has no GIF library)");
    return nullptr;
}

}  // namespace run
