// SPDX-License-Identifier: MIT
// A snapshot of the machine puts every service back as it stood: what the game draws, reads and draws
// from next is the same after the restore as it was when the snapshot was made, whatever ran in between.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/machine_snapshot.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "support/fake_host.hpp"

namespace {

// The rules' side: one number, and how often it was kept and put back.
int rulesValue = 0;
int restoredRules = 0;

class NumberKept final : public platform::RulesState {
public:
    explicit NumberKept(int v) : Value(v) {}
    std::size_t Bytes() const override { return sizeof(*this); }
    int Value;
};

void Routine(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}

// What the machine shows of itself: the screen, the drawing settings as they act, the console, the next
// numbers drawn, the driver.
struct Seen {
    std::vector<std::uint8_t> Pixels;
    std::vector<int> Dirty;  // x0, y0, x1, y1
    std::uint16_t Color;
    std::int16_t X, Y;
    std::vector<std::uint8_t> Keys;
    std::uint64_t Time;
    std::vector<std::uint16_t> Draws;
    std::uint16_t PointerX, PointerY, Buttons, Mask;
    std::uint64_t Frames;
    int Rules;

    bool operator==(const Seen&) const = default;
};

// Looks without changing anything it does not put back: the numbers and the keys are read from a copy of
// the machine, which is then restored.
Seen Look() {
    const platform::MachineSnapshot here = platform::KeepMachine(platform::FramesRun());
    const platform::DirtyRect dirty = platform::Screen().Dirty;
    Seen seen{platform::Screen().Pixels, {dirty.x0, dirty.y0, dirty.x1, dirty.y1}, platform::GetColor(), platform::GetX(), platform::GetY(), {},
              platform::GameTime(), {}, platform::DriverX(), platform::DriverY(), platform::DriverButtons(),
              platform::DriverEventMask(), platform::FramesRun(), rulesValue};
    while (platform::KeyPressed()) seen.Keys.push_back(platform::ReadKey());
    for (int i = 0; i < 4; ++i) seen.Draws.push_back(platform::Random(1000));
    // A viewport and a fill, as they act: the next line lands where the settings say.
    platform::Line(0, 0, 30, 0);
    seen.Pixels.insert(seen.Pixels.end(), platform::Screen().Pixels.begin(), platform::Screen().Pixels.begin() + 700);
    platform::RestoreMachine(here);
    return seen;
}

TEST(MachineSnapshot, RestoringPutsEveryServiceBackAsItStoodWhenKept) {
    for (const platform::Adapter adapter : {platform::Adapter::Vga, platform::Adapter::Ega}) {
        SCOPED_TRACE(platform::AdapterName(adapter));
        testsupport::FakeHost host;
        testsupport::StartGraphics(host, adapter);
        platform::ResetQuit();
        platform::SetRulesKeeper({[] { return std::make_unique<NumberKept>(rulesValue); },
                                  [](const platform::RulesState& kept) {
                                      rulesValue = static_cast<const NumberKept&>(kept).Value;
                                      ++restoredRules;
                                  }});
        ASSERT_TRUE(platform::CanKeepMachine());
        // A machine in the middle of a game: figures drawn, a viewport, keys waiting (an extended one half
        // read), the generator drawn from, the driver with a routine, a pointer and a button.
        platform::SetColor(12);
        platform::Rectangle(20, 60, 200, 90);
        platform::SetViewPort(10, 5, 300, 200, true);
        platform::MoveTo(7, 9);
        platform::SetColor(5);
        platform::PushKey('a');
        platform::PushExtendedKey(72);
        platform::PushKey('q');
        EXPECT_EQ(platform::ReadKey(), 'a');
        EXPECT_EQ(platform::ReadKey(), 0);
        platform::SetRandomState(12345);
        platform::Random(10);
        platform::SetEventRoutine(0x7F, &Routine);
        platform::DriverMove(321, 123);
        platform::DriverButton(platform::MouseButton::Right, true);
        platform::NoteFrameEnded(77);
        rulesValue = 5;
        restoredRules = 0;

        const platform::MachineSnapshot kept = platform::KeepMachine(77);
        EXPECT_EQ(kept.Frame, 77u);
        EXPECT_EQ(kept.Time, platform::GameTime());
        EXPECT_LT(kept.Bytes(), 4000u) << "the screen is kept packed";
        const Seen before = Look();

        // Everything changes...
        platform::SetViewPort(0, 0, platform::GetMaxX(), platform::GetMaxY(), false);
        platform::SetColor(9);
        platform::Line(0, 0, 400, 300);
        platform::MoveTo(1, 1);
        platform::ReadKey();
        platform::PushKey('z');
        platform::Delay(0);
        platform::Random(50);
        platform::SetEventRoutine(0, nullptr);
        platform::DriverMove(1, 2);
        platform::DriverButton(platform::MouseButton::Right, false);
        platform::NoteFrameEnded(90);
        rulesValue = 8;
        ASSERT_NE(Look(), before);

        // ... and comes back.
        const int restoresBefore = restoredRules;
        platform::RestoreMachine(kept);
        EXPECT_EQ(restoredRules, restoresBefore + 1) << "a restore puts the rules back once";
        EXPECT_EQ(rulesValue, 5);
        EXPECT_EQ(Look(), before);
        platform::SetRulesKeeper({});
        EXPECT_FALSE(platform::CanKeepMachine());
        platform::SetHost(nullptr);
        platform::ResetQuit();
        platform::ResetCrt();
        platform::ResetMouseDriver();
    }
}

}  // namespace
