// SPDX-License-Identifier: MIT
#pragma once
// The window a run asked for but cannot have (no display, no window module, a build without one): its
// screen never opens, so InitGraph fails and the game stops as it does on a machine without a display.

#include "platform/host.hpp"

namespace platform {

class NoWindowHost : public Host {
public:
    bool Open(Adapter) override { return false; }
    void Close() override {}
    void Present(const Framebuffer&, const ScreenChange&) override {}
    void Pause(std::uint64_t, std::uint16_t) override {}
    std::uint64_t WaitForInput(std::uint64_t now) override { return now; }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t) override { return true; }
};

}  // namespace platform
