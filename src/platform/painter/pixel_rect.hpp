// SPDX-License-Identifier: MIT
#pragma once
// A rectangle by its corner and size, in whatever pixels or points the user says.

namespace platform {

// A rectangle: left, top, width, height.
struct PixelRect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace platform
