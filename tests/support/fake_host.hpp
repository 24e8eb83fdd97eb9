// SPDX-License-Identifier: MIT
#pragma once
// A host for unit tests: no window, no clock; it records what the platform asks of it.

#include <cstdint>
#include <vector>

#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/mouse_driver.hpp"

namespace testsupport {

class FakeHost : public platform::Host {
public:
    bool OpenResult = true;
    bool Opened = false;
    int Presents = 0;
    std::vector<std::uint16_t> Pauses;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Warps;
    bool Quit = false;

    bool Open(platform::Adapter) override { Opened = OpenResult; return OpenResult; }
    void Close() override { Opened = false; }
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override { ++Presents; }
    void Pause(std::uint64_t, std::uint16_t ms) override { Pauses.push_back(ms); }
    std::uint64_t WaitForInput(std::uint64_t now) override { Quit = true; return now; }
    void WarpPointer(std::uint16_t x, std::uint16_t y) override { Warps.emplace_back(x, y); }
    bool QuitRequested(std::uint64_t) override { return Quit; }
    std::uint64_t TimeOfDayMs() const override { return 123456789; }
};

// Resets the platform and switches graphics on for the adapter through the fake host.
inline void StartGraphics(FakeHost& host, platform::Adapter adapter = platform::Adapter::Vga) {
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetMouseDriver();
    platform::SetHost(&host);
    platform::SetMachineAdapter(adapter);
    platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    platform::DetectGraph(driver, mode);
    platform::InitGraph(driver, mode, "");
}

}  // namespace testsupport
