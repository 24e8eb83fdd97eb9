#pragma once
// The display adapters the machine can pretend to have.

#include <string_view>

namespace platform {

enum class Adapter { Vga, Ega };

constexpr int ScreenWidth(Adapter) { return 640; }
constexpr int ScreenHeight(Adapter a) { return a == Adapter::Vga ? 480 : 350; }
constexpr std::string_view AdapterName(Adapter a) { return a == Adapter::Vga ? "vga" : "ega"; }

}  // namespace platform
