// SPDX-License-Identifier: MIT
#pragma once
// What the machine around the game sees of a run: the trace, the screenshots.

#include <cstdint>

namespace game {

struct Hra;

class Observer {
public:
    virtual ~Observer() = default;
    // After StartUp.
    virtual void OnStart(const Hra& hra) = 0;
    // After every RunFrame; frame counts from 1.
    virtual void OnFrame(const Hra& hra, std::uint64_t frame) = 0;
    // When the report is drawn, before its wait.
    virtual void OnReport(const Hra& hra) = 0;
    // After the report's wait, before tear-down: the screen as the player last saw it.
    virtual void OnReportDone(const Hra& hra) = 0;
};

}  // namespace game
