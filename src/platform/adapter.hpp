// SPDX-License-Identifier: MIT
#pragma once
// The display adapters the machine can pretend to have.

#include <string_view>

namespace platform {

// What DetectGraph finds: a VGA (its 640x480 mode) or an EGA (640x350).
enum class Adapter { Vga, Ega };

// Pixels across the adapter's graphics mode.
constexpr int ScreenWidth(Adapter) { return 640; }
// Rows of the adapter's graphics mode.
constexpr int ScreenHeight(Adapter a) { return a == Adapter::Vga ? 480 : 350; }
// The name the command line, scripts and traces use: "vga" or "ega".
constexpr std::string_view AdapterName(Adapter a) { return a == Adapter::Vga ? "vga" : "ega"; }

}  // namespace platform
