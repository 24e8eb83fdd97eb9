// SPDX-License-Identifier: MIT
#pragma once
// The GIF format under a clip: the desktop's own encoder (gif_writer.cpp, no library), none in the browser
// builds (gif_page.cpp), which refuse a clip before the game starts and so keep the page small.

#include <cstdint>
#include <memory>
#include <string>

#include "run/images/clip_encoder.hpp"

namespace run {

// The largest --gif-scale: an EGA screen is then 5120x5600, far below the format's 65535.
constexpr int MaxGifScale = 8;

// The longest hold one image can carry: the format's 16-bit count of hundredths, 655.35 s.
constexpr std::uint64_t MaxGifDelay = 65535;

// A clip's last image stays at least this long unless --gif-hold says otherwise: 3 s, for the report.
constexpr std::uint64_t DefaultGifHoldHundredths = 300;

// A clip ends before it passes this size unless --gif-max-bytes says otherwise: 256 MiB, some six hours of
// the busy game at scale 1, three at scale 2, half an hour at scale 8.
constexpr std::uint64_t DefaultGifMaxBytes = 256ull * 1024 * 1024;

// Whether this build writes GIF clips: a constant, so that a build without them leaves the clip out.
extern const bool GifEncoderBuilt;
// A GIF89a encoder; nullptr, with why ("this build writes no GIF clips ..."), in a build without one.
std::unique_ptr<ClipEncoder> MakeGifEncoder(std::string& why);

}  // namespace run
