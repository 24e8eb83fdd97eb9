// SPDX-License-Identifier: MIT
#pragma once
// The headless machine: a virtual clock, input only from the script, no window.

#include "platform/event_list.hpp"
#include "platform/host.hpp"
#include "platform/hosts/script_feed.hpp"

namespace platform {

class HeadlessHost : public Host {
public:
    // framesGiven: --frames decides the end, not the end of the script.
    HeadlessHost(EventList events, bool framesGiven);

    bool Open(Adapter adapter) override;
    void Close() override {}
    void Present(const Framebuffer&, const ScreenChange&) override {}
    void Pause(std::uint64_t start, std::uint16_t ms) override;
    std::uint64_t WaitForInput(std::uint64_t now) override;
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t now) override;
    void FrameEnded(std::uint64_t frame) override;

private:
    ScriptFeed feed_;
    bool framesGiven_;
    bool finished_ = false;
};

}  // namespace platform
