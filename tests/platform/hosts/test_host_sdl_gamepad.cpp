// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_gamepad.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/pc_keys.hpp"

namespace platform {
// A failed expectation shows an event as the script would write it.
inline void PrintTo(const InputEvent& e, std::ostream* os) {
    // Indexed by the kind's number, so the names must stand in the order of EventKind's values,
    // and a new kind needs its name added at the matching place.
    static const char* const kinds[] = {"move", "down", "up", "key", "extended", "quit"};
    *os << e.Time << ' ' << kinds[static_cast<int>(e.Kind)] << ' ' << e.A << ' ' << e.B;
}
}  // namespace platform

namespace {

using platform::EventKind;
using platform::Gamepad;
using platform::InputEvent;
using platform::MouseButton;
using platform::PadAction;
using platform::PadInput;
namespace pc = platform::pc;

// Handed to every poll as the screen's size, so the last reachable pixel is (639, 479).
constexpr int Width = 640;
constexpr int Height = 480;
// Event stamps are in milliseconds while the real-time clock counts microseconds: dividing by this
// turns a clock value into a stamp, multiplying writes a clock value in milliseconds.
constexpr std::uint64_t Ms = 1000;  // microseconds

// Holds the arguments of one call to the event routine. The defaulted comparison lets a test
// compare a whole list of calls at once.
struct RoutineCall {
    std::uint16_t Mask, Buttons, X, Y;
    friend bool operator==(const RoutineCall&, const RoutineCall&) = default;
};
// Global because the routine is registered as a plain function pointer and can't reach the
// fixture.
std::vector<RoutineCall> routineCalls;
void Routine(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    routineCalls.push_back({mask, buttons, x, y});
}

// Which fields count depends on the kind: a move uses A and B for x and y, a button event has the
// button's number in A, and a key has its character or scan code there. The helpers below leave B
// at zero.
InputEvent Move(std::uint64_t t, int x, int y) {
    return {t, EventKind::Move, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}
InputEvent Down(std::uint64_t t, MouseButton b) {
    return {t, EventKind::Down, static_cast<std::uint16_t>(b), 0};
}
InputEvent Up(std::uint64_t t, MouseButton b) {
    return {t, EventKind::Up, static_cast<std::uint16_t>(b), 0};
}
InputEvent Key(std::uint64_t t, int ch) {
    return {t, EventKind::Key, static_cast<std::uint16_t>(ch), 0};
}
// Builds an extended key, which the game reads as two bytes: a zero and then the scan code.
InputEvent Arrow(std::uint64_t t, int scan) {
    return {t, EventKind::Extended, static_cast<std::uint16_t>(scan), 0};
}

// Every test starts from a fresh driver and keyboard and sees what is delivered.
class PadTest : public ::testing::Test {
protected:
    // The mask 0x7F asks for all seven mouse conditions, so a call missing from routineCalls means
    // that no event was raised, not that the mask hid it. The observer sees keys as well as mouse
    // events.
    void SetUp() override {
        platform::ResetMouseDriver();
        platform::ResetCrt();
        routineCalls.clear();
        platform::SetEventRoutine(0x7F, &Routine);
        platform::SetDeliveryObserver([this](const InputEvent& e) { delivered.push_back(e); });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it has to go before the fixture does.
        platform::SetDeliveryObserver({});
        platform::ResetMouseDriver();
        platform::ResetCrt();
    }
    // Polls every stepUs of real time from fromUs through toUs, stamping each poll with its real ms.
    void PollThrough(PadInput& pad, std::uint64_t fromUs, std::uint64_t toUs, std::uint64_t stepUs = 10 * Ms) {
        // Both ends are polled, so 0 to 1000 ms in steps of 10 makes 101 polls. As the first poll
        // of a new PadInput just sets its clock, that is 100 steps of movement, or exactly one
        // second.
        for (std::uint64_t t = fromUs; t <= toUs; t += stepUs) pad.Poll(t / Ms, t, Width, Height);
    }
    // Filled by the observer in order of delivery. Tests clear it after their setup, so that what
    // remains comes from the step under test.
    std::vector<InputEvent> delivered;
};

// --- The mapping ------------------------------------------------------------------------------------

PadAction Mouse(MouseButton b) {
    // A button action has no key, so that field stays empty, and it doesn't repeat.
    return {PadAction::Kind::Button, b, {}, false};
}
// For a key action the mouse button field has no meaning; Left just fills it.
PadAction Char(int ch) {
    return {PadAction::Kind::Key, MouseButton::Left, {EventKind::Key, static_cast<std::uint8_t>(ch)}, false};
}
// Unlike a character, an extended key is expected to repeat while it is held.
PadAction Scan(int scan) {
    return {PadAction::Kind::Key, MouseButton::Left, {EventKind::Extended, static_cast<std::uint8_t>(scan)}, true};
}

// Buttons without a role of their own are expected to type a space, so any of them can answer a
// prompt for a key. The two values outside SDL's range, one below the first button and one past
// the last, must give no action at all.
TEST(PadMapping, EveryButtonSdlNamesGivesTheGameAMouseButtonOrAKey) {
    const struct {
        const char* Name;
        int Button;
        std::optional<PadAction> Expected;
    } cases[] = {
        {"A bombs", SDL_CONTROLLER_BUTTON_A, Mouse(MouseButton::Left)},
        {"B shoots", SDL_CONTROLLER_BUTTON_B, Mouse(MouseButton::Right)},
        {"left shoulder faster", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Char('a')},
        {"right shoulder slower", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Char('z')},
        {"start ends", SDL_CONTROLLER_BUTTON_START, Char(pc::Esc)},
        {"back ends", SDL_CONTROLLER_BUTTON_BACK, Char(pc::Esc)},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, Scan(pc::Up)},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, Scan(pc::Down)},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, Scan(pc::Left)},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Scan(pc::Right)},
        {"X", SDL_CONTROLLER_BUTTON_X, Char(pc::Space)},
        {"Y", SDL_CONTROLLER_BUTTON_Y, Char(pc::Space)},
        {"guide", SDL_CONTROLLER_BUTTON_GUIDE, Char(pc::Space)},
        {"left stick click", SDL_CONTROLLER_BUTTON_LEFTSTICK, Char(pc::Space)},
        {"right stick click", SDL_CONTROLLER_BUTTON_RIGHTSTICK, Char(pc::Space)},
        {"misc", SDL_CONTROLLER_BUTTON_MISC1, Char(pc::Space)},
        {"paddle 1", SDL_CONTROLLER_BUTTON_PADDLE1, Char(pc::Space)},
        {"paddle 4", SDL_CONTROLLER_BUTTON_PADDLE4, Char(pc::Space)},
        {"touchpad", SDL_CONTROLLER_BUTTON_TOUCHPAD, Char(pc::Space)},
        {"invalid", SDL_CONTROLLER_BUTTON_INVALID, std::nullopt},
        {"past the last", SDL_CONTROLLER_BUTTON_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(platform::PadButtonAction(c.Button), c.Expected);
    }
}

TEST(PadMapping, OnlyTheArrowsRepeatAndOnlyAAndBAreMouseButtons) {
    // Whatever the table holds, a key the game paces by (a, z, Esc) must not type itself again when held.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        SCOPED_TRACE(b);
        const auto action = platform::PadButtonAction(b);
        // Has to be an ASSERT: the lines below dereference the optional, which must not happen
        // when it is empty.
        ASSERT_TRUE(action);
        // Checks both directions at once: an extended key must repeat, and anything else must not.
        EXPECT_EQ(action->Repeats, action->What == PadAction::Kind::Key && action->Key.Kind == EventKind::Extended);
        EXPECT_EQ(action->What == PadAction::Kind::Button, b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_B);
    }
}

TEST(PadMapping, StickSpeedIsZeroInTheDeadZoneAndGrowsToItsMaximum) {
    // Half way between the dead zone's edge and full deflection. The expected quarter of the top
    // speed there shows that speed grows with the square of the way past the edge: 0.5 * 0.5 =
    // 0.25. The diagonal 46340 is about 32767 times the square root of two, and must be no faster
    // than a straight push.
    const double middle = (platform::StickDeadZone + 32767.0) / 2;
    const struct {
        const char* Name;
        double Magnitude;
        double Expected;
    } cases[] = {
        {"centre", 0, 0},
        {"inside the dead zone", platform::StickDeadZone - 1, 0},
        {"at the dead zone's edge", platform::StickDeadZone, 0},
        {"half way past it", middle, platform::StickMaxSpeed / 4},
        {"full", 32767, platform::StickMaxSpeed},
        {"a diagonal past full", 46340, platform::StickMaxSpeed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(platform::StickSpeed(c.Magnitude), c.Expected, 1e-9);
    }
    // Starting from zero makes the first sample, one unit past the dead zone, already have to be
    // faster than standing still.
    double before = 0;
    // Steps of 97 sample the range closely enough to follow the curve without trying every
    // deflection.
    for (int m = platform::StickDeadZone + 1; m <= 32767; m += 97) {
        SCOPED_TRACE(m);
        const double speed = platform::StickSpeed(m);
        EXPECT_GT(speed, before);
        before = speed;
    }
}

// --- The stick ----------------------------------------------------------------------------------------

TEST_F(PadTest, StickMovesThePointerFartherTheFurtherItIsPushedKeepingFractionsOfAPixel) {
    // A second of polls 10 ms apart: at the smaller deflections each poll moves less than a pixel, which
    // only the kept fractions add up to the distance.
    const struct {
        const char* Name;
        std::int16_t X, Y;
        // The start leaves room for a whole second of movement, since reaching an edge would cut
        // the distance short. That is also why the vertical cases aren't pushed fully: at about
        // 600 pixels a second they would run past the 480 lines.
        int StartX, StartY;
        // The unit direction of the push. The checks below multiply by it to pick out movement
        // along the push or across it.
        int DirX, DirY;
    } cases[] = {
        {"a little right", 10000, 0, 0, 240, 1, 0},
        {"a third right", 16384, 0, 0, 240, 1, 0},
        {"fully right", 32767, 0, 0, 240, 1, 0},
        {"most of the way left", -24000, 0, 639, 240, -1, 0},
        {"a little down", 0, 12000, 320, 0, 0, 1},
        {"most of the way up", 0, -24000, 320, 479, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        delivered.clear();
        platform::DriverMove(static_cast<std::uint16_t>(c.StartX), static_cast<std::uint16_t>(c.StartY));
        // A new pad for each case, because the polls start again at time zero and no fraction or
        // clock from the case before may carry over.
        PadInput pad;
        pad.Axis(7, SDL_CONTROLLER_AXIS_LEFTX, c.X);
        pad.Axis(7, SDL_CONTROLLER_AXIS_LEFTY, c.Y);
        PollThrough(pad, 0, 1000 * Ms);
        // The speed is in pixels a second and the polls cover one second, so the number is also
        // the distance. The tolerance of one pixel leaves room for a last fraction not yet
        // delivered.
        const double expected = platform::StickSpeed(std::hypot(double(c.X), double(c.Y)));
        const int moved = std::abs(platform::DriverX() - c.StartX) + std::abs(platform::DriverY() - c.StartY);
        EXPECT_NEAR(moved, expected, 1.0);
        // Nothing may move across the push. For a push to the right DirY is 0, which makes this
        // line hold by itself, and DirX is 1, so the next line demands an unchanged y.
        EXPECT_EQ((platform::DriverX() - c.StartX) * c.DirY, 0);
        EXPECT_EQ((platform::DriverY() - c.StartY) * c.DirX, 0);
        // The distance above was compared without its sign; this makes sure the pointer went the
        // way it was pushed and not the opposite way.
        EXPECT_GE((platform::DriverX() - c.StartX) * c.DirX + (platform::DriverY() - c.StartY) * c.DirY, 0);
        // Every move is a whole pixel on and none repeats the pixel before it.
        ASSERT_FALSE(delivered.empty());
        for (const InputEvent& e : delivered) EXPECT_EQ(e.Kind, EventKind::Move);
    }
}

TEST_F(PadTest, StickInsideTheDeadZoneMovesNothing) {
    const struct {
        // The dead zone is a circle around the centre, so the diagonal cases count by their
        // distance: (5000, 5000) lies about 7071 out and (-5600, 5600) about 7920, both inside.
        std::int16_t X, Y;
    } cases[] = {{7999, 0}, {0, -7999}, {5000, 5000}, {-5600, 5600}, {1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        platform::DriverMove(320, 240);
        delivered.clear();
        PadInput pad;
        pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, c.X);
        pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTY, c.Y);
        // Three seconds give even a tiny speed time to add up to a whole pixel and be noticed.
        PollThrough(pad, 0, 3000 * Ms);
        EXPECT_TRUE(delivered.empty());
        EXPECT_EQ(platform::DriverX(), 320);
        EXPECT_EQ(platform::DriverY(), 240);
    }
}

// Holds the right stick and both triggers fully over for a second. Taken for the left stick, they
// would carry the pointer hundreds of pixels.
TEST_F(PadTest, OtherAxesMoveNothing) {
    platform::DriverMove(320, 240);
    delivered.clear();
    PadInput pad;
    for (const int axis : {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                           SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
        pad.Axis(1, axis, 32767);
    PollThrough(pad, 0, 1000 * Ms);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(PadTest, PointerStaysOnTheScreenAndAnEdgeGivesNoMoreMoves) {
    // Each start lies near the edge the stick pushes towards, or outside the screen, so a second
    // of movement is more than enough to arrive. The y of 65530 is -6 in 16 bits, but it is read
    // as unsigned, as far below the screen, so the pointer is expected on the last line and not on
    // the first.
    const struct {
        const char* Name;
        int StartX, StartY;
        std::int16_t X, Y;
        int EndX, EndY;
    } cases[] = {
        {"top right", 630, 5, 32767, -32768, Width - 1, 0},
        {"bottom left", 4, 470, -32768, 32767, 0, Height - 1},
        // An arrow key can leave the driver below the screen; the stick's first move brings it back.
        {"from below the screen", 10, 65530, -32768, 0, 0, Height - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::DriverMove(static_cast<std::uint16_t>(c.StartX), static_cast<std::uint16_t>(c.StartY));
        delivered.clear();
        PadInput pad;
        pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, c.X);
        pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTY, c.Y);
        PollThrough(pad, 0, 1000 * Ms);
        EXPECT_EQ(platform::DriverX(), c.EndX);
        EXPECT_EQ(platform::DriverY(), c.EndY);
        ASSERT_FALSE(delivered.empty());
        // The coordinates are unsigned, so a step past the left or top edge would wrap to a huge
        // number. The upper bound alone therefore catches all four edges.
        for (const InputEvent& e : delivered) {
            EXPECT_LT(e.A, Width);
            EXPECT_LT(e.B, Height);
        }
        delivered.clear();
        // Goes on where the first polls ended, with the stick still held. Being clamped to the
        // pixel it is already on must not count as a move.
        PollThrough(pad, 1010 * Ms, 2000 * Ms);
        EXPECT_TRUE(delivered.empty());
    }
}

TEST_F(PadTest, PushingAgainstAnEdgeSavesNothingForTheWayBack) {
    // The list isn't cleared after this, so the test also relies on DriverMove not reaching the
    // delivery observer.
    platform::DriverMove(Width - 1, 240);
    PadInput pad;
    // 6.3 pixels a poll against the right edge: a kept 0.3 would hold back the way back.
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    std::uint64_t t = 0;
    // Steps of 10.5 ms are chosen so that each one leaves a fraction: 600 pixels a second make
    // 6.3. The variable t lives on after the loop because the way back continues from it.
    for (; t <= 1'000'000; t += 10'500) pad.Poll(1, t, Width, Height);
    EXPECT_TRUE(delivered.empty());
    // Straight back to the left, 0.6 of a pixel a poll: the second poll makes the first pixel.
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    // The time in which this deflection moves 0.6 of a pixel: the distance over the speed gives
    // seconds, and 1e6 turns them into microseconds.
    const auto step = static_cast<std::uint64_t>(0.6 / platform::StickSpeed(16384) * 1e6);
    // The loop left t one step past its last poll, at 1,008,000. Taking the step back gives
    // 997,500, the time the pad last saw, so the next poll measures exactly one step.
    t -= 10'500;
    pad.Poll(2, t + step, Width, Height);
    EXPECT_TRUE(delivered.empty());
    // Two polls make 1.2 pixels, so one pixel is due. Had 0.3 been kept from the edge, the sum
    // would be 0.9 and nothing would move yet.
    pad.Poll(3, t + 2 * step, Width, Height);
    EXPECT_EQ(delivered, std::vector<InputEvent>{Move(3, Width - 2, 240)});
}

TEST_F(PadTest, AStickLetGoKeepsNoPartOfAPixelForItsNextPush) {
    platform::DriverMove(100, 240);
    PadInput pad;
    // Half a pixel's push, let go, then 0.6 of a pixel: a kept half would make that a pixel.
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    // The time in microseconds this deflection needs for one whole pixel. The polls below are
    // placed at fractions of it.
    const auto pixel = static_cast<std::uint64_t>(1e6 / platform::StickSpeed(16384));
    pad.Poll(1, 0, Width, Height);
    pad.Poll(2, pixel / 2, Width, Height);
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 0);
    // This poll finds the stick centred, which is when the half pixel is dropped. It also moves
    // the clock on, so the pause isn't counted into the next push.
    pad.Poll(3, pixel, Width, Height);
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    // Only 0.6 of a pixel since the last poll. With the old half it would be 1.1, and a move would
    // come here instead of at the next poll, where the new push alone reaches 1.2.
    pad.Poll(4, pixel + pixel * 6 / 10, Width, Height);
    EXPECT_TRUE(delivered.empty());
    pad.Poll(5, pixel + pixel * 12 / 10, Width, Height);
    EXPECT_EQ(delivered, std::vector<InputEvent>{Move(5, 101, 240)});
}

TEST_F(PadTest, AStallIsIntegratedOnlyUpToItsCap) {
    platform::DriverMove(0, 240);
    PadInput pad;
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Poll(0, 0, Width, Height);
    // Ten seconds after the first poll. At full speed that would be some 6000 pixels and end at
    // the right edge.
    pad.Poll(10000, 10'000'000, Width, Height);
    // The distance covered in the longest step a poll may integrate. It has to stay well below the
    // screen's width, or the edge would hide whether the cap works.
    const auto most = static_cast<int>(platform::StickMaxSpeed * platform::MaxStickStepUs / 1e6);
    EXPECT_NEAR(platform::DriverX(), most, 1);
}

TEST_F(PadTest, TheFirstPollOnlySetsTheClock) {
    platform::DriverMove(0, 240);
    PadInput pad;
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // There is no earlier poll to measure from, so the five seconds on the clock must not be taken
    // for elapsed time. The false says that nothing was delivered; 10 ms later the pointer moves 6
    // pixels and the poll returns true.
    EXPECT_FALSE(pad.Poll(5, 5'000'000, Width, Height));
    EXPECT_EQ(platform::DriverX(), 0);
    EXPECT_TRUE(pad.Poll(6, 5'010'000, Width, Height));
    EXPECT_EQ(platform::DriverX(), 6);
}

TEST_F(PadTest, TheStickFollowsTheDriverWhereverTheGameHasPutIt) {
    PadInput pad;
    pad.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    platform::DriverMove(100, 100);
    pad.Poll(0, 0, Width, Height);
    pad.Poll(10, 10 * Ms, Width, Height);
    EXPECT_EQ(platform::DriverX(), 106);
    // SetMousePos (an arrow key, the band's edge) moves the driver without an event.
    platform::SetPointerPosition(300, 200);
    pad.Poll(20, 20 * Ms, Width, Height);
    // The pad must start each step from the driver's present position: 300 + 6. A position
    // remembered from its own last move would give 112 and undo the jump.
    EXPECT_EQ(platform::DriverX(), 306);
    EXPECT_EQ(platform::DriverY(), 200);
}

// --- Buttons and keys --------------------------------------------------------------------------------

TEST_F(PadTest, AAndBAreTheDriversLeftAndRightButtonsAtItsPosition) {
    // The masks are the mouse driver's condition bits, one for each button's press and another for
    // its release.
    const struct {
        const char* Name;
        int Button;
        MouseButton Driver;
        std::uint16_t DownMask, UpMask;
    } cases[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, MouseButton::Left, 0x02, 0x04},
        {"B", SDL_CONTROLLER_BUTTON_B, MouseButton::Right, 0x08, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::DriverMove(123, 200);
        delivered.clear();
        routineCalls.clear();
        PadInput pad;
        // The driver's button state has one bit for each button number, so Left gives 1 and Right
        // gives 2.
        const auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(c.Driver));
        // The third argument is the stamp in milliseconds that the delivered event carries; the
        // fourth is the real time in microseconds.
        EXPECT_TRUE(pad.Press(3, c.Button, 40, 0));
        EXPECT_EQ(platform::DriverButtons(), bit);
        EXPECT_TRUE(pad.Release(3, c.Button, 41));
        EXPECT_EQ(platform::DriverButtons(), 0);
        EXPECT_EQ(delivered, (std::vector<InputEvent>{Down(40, c.Driver), Up(41, c.Driver)}));
        // The routine is called after the state has changed: the press shows its bit set and the
        // release shows none. The position comes from the driver, as button events carry none.
        EXPECT_EQ(routineCalls, (std::vector<RoutineCall>{{c.DownMask, bit, 123, 200}, {c.UpMask, 0, 123, 200}}));
        EXPECT_FALSE(platform::KeyPressed());
    }
}

TEST_F(PadTest, KeyButtonsTypeTheirKeyOnceWhenPressed) {
    // Codes are written as plain numbers here, so the test also catches a wrong value behind one
    // of the named key constants. Read lists the bytes ReadKey returns, two for an extended key.
    const struct {
        const char* Name;
        int Button;
        InputEvent Expected;
        std::vector<std::uint8_t> Read;
    } cases[] = {
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key(9, 'a'), {'a'}},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key(9, 'z'), {'z'}},
        {"start", SDL_CONTROLLER_BUTTON_START, Key(9, 27), {27}},
        {"back", SDL_CONTROLLER_BUTTON_BACK, Key(9, 27), {27}},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, Arrow(9, 72), {0, 72}},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, Arrow(9, 80), {0, 80}},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, Arrow(9, 75), {0, 75}},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Arrow(9, 77), {0, 77}},
        {"X", SDL_CONTROLLER_BUTTON_X, Key(9, ' '), {' '}},
        {"Y", SDL_CONTROLLER_BUTTON_Y, Key(9, ' '), {' '}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::ResetCrt();
        delivered.clear();
        routineCalls.clear();
        PadInput pad;
        EXPECT_TRUE(pad.Press(1, c.Button, 9, 0));
        // False because a key has no release event, so letting the button go delivers nothing.
        EXPECT_FALSE(pad.Release(1, c.Button, 10));
        EXPECT_EQ(delivered, std::vector<InputEvent>{c.Expected});
        EXPECT_TRUE(routineCalls.empty());
        EXPECT_EQ(platform::DriverButtons(), 0);
        std::vector<std::uint8_t> read;
        while (platform::KeyPressed()) read.push_back(platform::ReadKey());
        EXPECT_EQ(read, c.Read);
    }
}

TEST_F(PadTest, AHeldDPadTypesAgainAfterTheDelayThenEveryPeriodUntilReleased) {
    PadInput pad;
    const std::uint64_t pressUs = 7 * Ms;
    ASSERT_TRUE(pad.Press(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 7, pressUs));
    // Polling every millisecond lets each repeat be delivered in the very millisecond it falls
    // due. Coarser polls would stamp it late, and the exact comparison below would fail.
    PollThrough(pad, pressUs, 2000 * Ms, 1 * Ms);
    ASSERT_FALSE(pad.Release(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 2000));
    // Two more seconds after the release show that the repeat has stopped and isn't merely waiting
    // for its next period.
    PollThrough(pad, 2001 * Ms, 4000 * Ms, 1 * Ms);
    std::vector<InputEvent> expected{Arrow(7, pc::Left)};
    // The first repeat comes one delay after the press and the others one period apart. The limit
    // is included, because the last poll at 2000 ms still comes before the release.
    for (std::uint64_t t = pressUs + platform::PadRepeatDelayUs; t <= 2000 * Ms; t += platform::PadRepeatPeriodUs)
        expected.push_back(Arrow(t / Ms, pc::Left));
    EXPECT_EQ(delivered, expected);
}

TEST_F(PadTest, RepeatsAfterAStallDoNotComeInABurst) {
    PadInput pad;
    pad.Press(1, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0);
    pad.Poll(0, 0, Width, Height);
    // By now many periods have passed, but just one arrow may come, or the pointer would leap
    // after a pause.
    pad.Poll(3000, 3000 * Ms, Width, Height);
    pad.Poll(3001, 3001 * Ms, Width, Height);
    EXPECT_EQ(delivered, (std::vector<InputEvent>{Arrow(0, pc::Up), Arrow(3000, pc::Up)}));
    // The next repeat is counted from the poll that delivered the late one, so it is due one
    // period after 3000 ms. The real time in the second argument decides that; the stamp is just a
    // label, and it isn't checked here.
    pad.Poll(3100, 3000 * Ms + platform::PadRepeatPeriodUs, Width, Height);
    EXPECT_EQ(delivered.size(), 3u);
}

TEST_F(PadTest, KeysOtherThanTheArrowsNeverRepeat) {
    PadInput pad;
    for (const int b : {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                        SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_X})
        pad.Press(1, b, 0, 0);
    PollThrough(pad, 0, 3000 * Ms);
    // One event for each of the four presses, and nothing more in three seconds of holding.
    EXPECT_EQ(delivered.size(), 4u);
}

TEST_F(PadTest, ARepeatedPressOrAStrayReleaseDeliversNothing) {
    PadInput pad;
    // No press came before this, so there is nothing to release and the driver must not hear of
    // it.
    EXPECT_FALSE(pad.Release(1, SDL_CONTROLLER_BUTTON_A, 1));
    EXPECT_TRUE(pad.Press(1, SDL_CONTROLLER_BUTTON_A, 2, 0));
    EXPECT_FALSE(pad.Press(1, SDL_CONTROLLER_BUTTON_A, 3, 0));
    EXPECT_TRUE(pad.Release(1, SDL_CONTROLLER_BUTTON_A, 4));
    EXPECT_FALSE(pad.Release(1, SDL_CONTROLLER_BUTTON_A, 5));
    EXPECT_EQ(delivered, (std::vector<InputEvent>{Down(2, MouseButton::Left), Up(4, MouseButton::Left)}));
}

TEST_F(PadTest, TwoControllersHoldingOneButtonMakeOnePressAndOneRelease) {
    PadInput pad;
    EXPECT_TRUE(pad.Press(1, SDL_CONTROLLER_BUTTON_A, 1, 0));
    EXPECT_FALSE(pad.Press(2, SDL_CONTROLLER_BUTTON_A, 2, 0));
    // The first controller lets go while the second still holds the button, so for the driver it
    // stays down. The release goes out with the last holder.
    EXPECT_FALSE(pad.Release(1, SDL_CONTROLLER_BUTTON_A, 3));
    EXPECT_EQ(platform::DriverButtons(), 1);
    EXPECT_TRUE(pad.Release(2, SDL_CONTROLLER_BUTTON_A, 4));
    EXPECT_EQ(delivered, (std::vector<InputEvent>{Down(1, MouseButton::Left), Up(4, MouseButton::Left)}));
}

TEST_F(PadTest, AControllerRemovedReleasesWhatItAloneHeld) {
    const struct {
        const char* Name;
        std::vector<int> Held;       // by the controller removed
        std::vector<int> HeldOther;  // by another one
        // Releases are expected in the order of the button numbers and not of the presses: B is
        // pressed before A, yet Left comes first. An arrow gives none, since keys have no release.
        std::vector<InputEvent> Expected;
    } cases[] = {
        {"nothing held", {}, {}, {}},
        {"A held", {SDL_CONTROLLER_BUTTON_A}, {}, {Up(50, MouseButton::Left)}},
        {"A and B held",
         {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_A},
         {},
         {Up(50, MouseButton::Left), Up(50, MouseButton::Right)}},
        {"A held by the other too", {SDL_CONTROLLER_BUTTON_A}, {SDL_CONTROLLER_BUTTON_A}, {}},
        {"B held, A by the other", {SDL_CONTROLLER_BUTTON_B}, {SDL_CONTROLLER_BUTTON_A}, {Up(50, MouseButton::Right)}},
        {"an arrow held", {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // In some cases the other controller still holds A at the end. The next case's new pad
        // knows nothing of that, so the driver's button has to be cleared separately.
        platform::ResetMouseDriver();
        PadInput pad;
        for (const int b : c.Held) pad.Press(1, b, 0, 0);
        for (const int b : c.HeldOther) pad.Press(2, b, 0, 0);
        // Drops the presses, so that the list holds just what the removal delivers.
        delivered.clear();
        EXPECT_EQ(pad.Remove(1, 50), !c.Expected.empty());
        EXPECT_EQ(delivered, c.Expected);
        // What the controller held is forgotten: no repeats, and removing it again releases nothing.
        PollThrough(pad, 0, 2000 * Ms);
        EXPECT_FALSE(pad.Remove(1, 51));
        EXPECT_EQ(delivered, c.Expected);
        // After the removal only the other controller's A can still be down, which is bit 0.
        const std::uint16_t otherBits = c.HeldOther.empty() ? 0 : 1;
        EXPECT_EQ(platform::DriverButtons(), otherBits);
    }
}

// Records one call of the button sink, with the fields in the order of its arguments.
struct Change {
    std::uint64_t Stamp;
    MouseButton Button;
    bool Down;
    friend bool operator==(const Change&, const Change&) = default;
};

TEST_F(PadTest, WithASinkTheDriversButtonsGoThereAndKeysAndMovesStillGoStraightIn) {
    std::vector<Change> changes;
    // The sink's answer, captured by reference so the test can switch it midway. Press, Release
    // and Remove pass it on as their own result, which then tells whether the change was delivered
    // at once.
    bool deliverAtOnce = false;
    PadInput pad;
    pad.SetButtonSink([&](std::uint64_t stamp, MouseButton button, bool down) {
        changes.push_back({stamp, button, down});
        return deliverAtOnce;
    });
    platform::DriverMove(0, 100);
    EXPECT_FALSE(pad.Press(1, SDL_CONTROLLER_BUTTON_A, 1, 0));
    EXPECT_FALSE(pad.Release(1, SDL_CONTROLLER_BUTTON_A, 2));
    deliverAtOnce = true;
    EXPECT_TRUE(pad.Press(1, SDL_CONTROLLER_BUTTON_B, 3, 0));
    EXPECT_TRUE(pad.Press(1, SDL_CONTROLLER_BUTTON_A, 4, 0));
    // Both buttons are down, so the sink is called twice with the stamp 5, for Left and then for
    // Right.
    EXPECT_TRUE(pad.Remove(1, 5));
    EXPECT_EQ(changes, (std::vector<Change>{{1, MouseButton::Left, true},
                                            {2, MouseButton::Left, false},
                                            {3, MouseButton::Right, true},
                                            {4, MouseButton::Left, true},
                                            {5, MouseButton::Left, false},
                                            {5, MouseButton::Right, false}}));
    // A sink takes the place of direct delivery: even when it answers true, the pad itself doesn't
    // touch the driver.
    EXPECT_EQ(platform::DriverButtons(), 0);
    EXPECT_TRUE(delivered.empty());
    pad.Press(2, SDL_CONTROLLER_BUTTON_START, 6, 0);
    pad.Axis(2, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.Poll(7, 0, Width, Height);
    pad.Poll(8, 10 * Ms, Width, Height);
    // Start types its key directly, and 10 ms at full deflection move the pointer from 0 to 6.
    EXPECT_EQ(delivered, (std::vector<InputEvent>{Key(6, pc::Esc), Move(8, 6, 100)}));
    EXPECT_EQ(changes.size(), 6u);
}

TEST_F(PadTest, ARemovedControllersStickStopsMovingThePointer) {
    platform::DriverMove(100, 100);
    PadInput pad;
    pad.Axis(4, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Sets the clock while the stick is held, so a deflection surviving the removal would show as
    // movement at the next poll.
    pad.Poll(0, 0, Width, Height);
    pad.Remove(4, 0);
    delivered.clear();
    PollThrough(pad, 10 * Ms, 1000 * Ms);
    EXPECT_TRUE(delivered.empty());
}

// --- Through SDL, with its virtual controllers -------------------------------------------------------

// SDL's game controller support with no display and no device of the machine's: the tests attach
// virtual controllers, move their sticks and press their buttons, and pass SDL's events to a Gamepad as
// the window's host does at its delivery points. Real time is a counter the test advances.
class VirtualPad : public PadTest {
protected:
    // The hint has to be set before SDL_Init, because SDL decides during its start whether to
    // install its own signal handlers. With them, Ctrl+C would become a quit event instead of
    // stopping the test program.
    void SetUp() override {
        PadTest::SetUp();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        // The pad closes its controllers while SDL is still running. The test's own handles
        // follow, and SDL_Quit comes after both, since no handle may be used past it.
        pad.Stop();
        for (SDL_Joystick* j : joysticks) SDL_JoystickClose(j);
        SDL_Quit();
        PadTest::TearDown();
    }
    // Attaches a standard controller (six axes, a button for each of SDL's) and opens it for the test's
    // own hands; its instance id.
    SDL_JoystickID Attach() {
        // Returns a device index, which can shift when another device goes. The helpers therefore
        // pass on the instance id, which stays with the device.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(index));
        return Hold(index);
    }
    SDL_JoystickID Hold(int index) {
        // The virtual controls are set through an open joystick handle, so the test needs its own,
        // apart from the one the pad opens. SDL counts the openings, so one side's close doesn't
        // end the other's use.
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        joysticks.push_back(j);
        return SDL_JoystickInstanceID(j);
    }
    // Detaches the controller with this instance id.
    void Detach(SDL_JoystickID id) {
        // Detaching takes a device index, so the id's present index has to be looked up each time.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
            }
        }
    }
    // Finds a joystick only while it is open, which Hold has seen to.
    SDL_Joystick* Stick(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }
    // Hands SDL's pending events to the gamepad, stamped with the real time in ms.
    void Pump() {
        // Polling also makes SDL update its joysticks, and that is what turns a changed virtual
        // control into an event.
        SDL_Event event;
        while (SDL_PollEvent(&event)) pad.Handle(event, nowUs / Ms);
    }
    void Button(SDL_JoystickID id, int button, bool down) {
        // The new state is merely stored here and takes effect at SDL's next joystick update, so
        // without the pump the pad would hear nothing of it.
        ASSERT_EQ(SDL_JoystickSetVirtualButton(Stick(id), button, down ? 1 : 0), 0) << SDL_GetError();
        Pump();
    }
    void Axis(SDL_JoystickID id, int axis, std::int16_t value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(Stick(id), axis, value), 0) << SDL_GetError();
        Pump();
    }
    // Pumps and polls every 10 ms of real time for ms milliseconds.
    void Run(std::uint64_t ms) {
        // The clock moves before each poll, so Run(10) makes a single poll, 10 ms later than the
        // last one.
        for (std::uint64_t end = nowUs + ms * Ms; nowUs < end;) {
            nowUs += 10 * Ms;
            Pump();
            pad.Poll(nowUs / Ms, Width, Height);
        }
    }

    std::uint64_t nowUs = 1'000'000;
    // The lambda reads the member anew at each call, so a test moves the pad's clock just by
    // assigning nowUs. It is declared before the pad that uses it.
    Gamepad pad{[this] { return nowUs; }};
    // The handles the test itself has opened, closed in TearDown. A test that closes them earlier
    // must empty this list.
    std::vector<SDL_Joystick*> joysticks;
};

TEST_F(VirtualPad, ControllersPluggedInAreOpenedOnceAndUnpluggedAreClosed) {
    ASSERT_TRUE(pad.Start());
    // Attaching merely queues SDL's announcement. The pad opens the controller when the pump hands
    // that event over, and the same holds for closing after a detach.
    const SDL_JoystickID first = Attach();
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 1u);
    const SDL_JoystickID second = Attach();
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 2u);
    Detach(first);
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 1u);
    Detach(second);
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 0u);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(VirtualPad, AControllerAttachedBeforeTheStartIsOpenedByItOnceWithItsStickAsItStands) {
    const SDL_JoystickID id = Attach();
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(Stick(id), SDL_CONTROLLER_AXIS_LEFTX, 32767), 0);
    // Applies the stored deflection before the pad starts, so Start has to read the stick's
    // position and can't wait for a change to be reported.
    SDL_JoystickUpdate();
    ASSERT_TRUE(pad.Start());
    EXPECT_EQ(pad.OpenControllers(), 1u);
    // The controller's own announcement, still queued, opens nothing more.
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 1u);
    platform::DriverMove(0, 100);
    // Eleven polls, of which the first sets the clock, leave 100 ms of movement: ten steps of 6
    // pixels.
    Run(110);
    EXPECT_EQ(platform::DriverX(), 60);
}

TEST_F(VirtualPad, StickMovesThePointerFasterTheFurtherItIsPushed) {
    ASSERT_TRUE(pad.Start());
    const SDL_JoystickID id = Attach();
    // Opens the controller and makes the clock-setting poll, so that the half seconds below count
    // in full.
    Run(10);
    std::vector<int> distances;
    for (const std::int16_t x : {std::int16_t{12000}, std::int16_t{20000}, std::int16_t{32767}}) {
        SCOPED_TRACE(x);
        platform::DriverMove(0, 100);
        Axis(id, SDL_CONTROLLER_AXIS_LEFTX, x);
        Run(500);
        distances.push_back(platform::DriverX());
        // Half a second of movement covers half the speed in pixels, give or take a fraction not
        // yet delivered.
        EXPECT_NEAR(platform::DriverX(), platform::StickSpeed(x) / 2, 1.0);
        EXPECT_EQ(platform::DriverY(), 100);
        Axis(id, SDL_CONTROLLER_AXIS_LEFTX, 0);
        // One poll with the stick centred drops any fraction before the next, stronger push.
        Run(10);
    }
    EXPECT_LT(distances[0], distances[1]);
    EXPECT_LT(distances[1], distances[2]);
    // Up and to the left at once, into the corner.
    Axis(id, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Axis(id, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Run(3000);
    EXPECT_EQ(platform::DriverX(), 0);
    EXPECT_EQ(platform::DriverY(), 0);
    // The list hasn't been cleared since the start, so this covers the earlier pushes as well as
    // the run into the corner.
    for (const InputEvent& e : delivered) {
        ASSERT_EQ(e.Kind, EventKind::Move);
        EXPECT_LT(e.A, Width);
        EXPECT_LT(e.B, Height);
    }
}

TEST_F(VirtualPad, StickInTheDeadZoneMovesNothing) {
    ASSERT_TRUE(pad.Start());
    const SDL_JoystickID id = Attach();
    Pump();
    platform::DriverMove(320, 240);
    delivered.clear();
    // Together the two axes lie about 7071 from the centre, still inside the dead zone.
    Axis(id, SDL_CONTROLLER_AXIS_LEFTX, 5000);
    Axis(id, SDL_CONTROLLER_AXIS_LEFTY, -5000);
    Run(2000);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(VirtualPad, ButtonsGiveTheDriversButtonsAndTheKeys) {
    ASSERT_TRUE(pad.Start());
    const SDL_JoystickID id = Attach();
    Pump();
    platform::DriverMove(50, 60);
    delivered.clear();
    const struct {
        const char* Name;
        int Button;
        std::vector<InputEvent> Expected;  // pressed at 1000 ms, released at 1010 ms
    } cases[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, {Down(1000, MouseButton::Left), Up(1010, MouseButton::Left)}},
        {"B", SDL_CONTROLLER_BUTTON_B, {Down(1000, MouseButton::Right), Up(1010, MouseButton::Right)}},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {Key(1000, 'a')}},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {Key(1000, 'z')}},
        {"start", SDL_CONTROLLER_BUTTON_START, {Key(1000, pc::Esc)}},
        {"back", SDL_CONTROLLER_BUTTON_BACK, {Key(1000, pc::Esc)}},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, {Arrow(1000, pc::Up)}},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Arrow(1000, pc::Down)}},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Arrow(1000, pc::Left)}},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Arrow(1000, pc::Right)}},
        {"X", SDL_CONTROLLER_BUTTON_X, {Key(1000, pc::Space)}},
        {"guide", SDL_CONTROLLER_BUTTON_GUIDE, {Key(1000, pc::Space)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        delivered.clear();
        // The clock is set back for each case so that all of them share the same expected stamps.
        // No poll runs in between, so no step or repeat is measured across the jump.
        nowUs = 1000 * Ms;
        Button(id, c.Button, true);
        nowUs = 1010 * Ms;
        Button(id, c.Button, false);
        EXPECT_EQ(delivered, c.Expected);
        EXPECT_EQ(platform::DriverButtons(), 0);
        EXPECT_EQ(platform::DriverX(), 50);
        EXPECT_EQ(platform::DriverY(), 60);
    }
}

TEST_F(VirtualPad, UnpluggedWithAHeldTheButtonIsReleasedOnceAndPluggedAgainItWorks) {
    ASSERT_TRUE(pad.Start());
    const SDL_JoystickID id = Attach();
    Pump();
    Button(id, SDL_CONTROLLER_BUTTON_A, true);
    Button(id, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    ASSERT_EQ(platform::DriverButtons(), 1);
    delivered.clear();
    nowUs = 2000 * Ms;
    Detach(id);
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 0u);
    // Only the mouse button needs a release; the arrow held with it has none to give.
    EXPECT_EQ(delivered, std::vector<InputEvent>{Up(2000, MouseButton::Left)});
    EXPECT_EQ(platform::DriverButtons(), 0);
    // Nor does the d-pad held at the unplugging go on typing.
    Run(2000);
    EXPECT_EQ(delivered.size(), 1u);

    // SDL treats this as a new device with a new instance id, so nothing held by the old one may
    // count against its first press.
    const SDL_JoystickID again = Attach();
    Pump();
    EXPECT_EQ(pad.OpenControllers(), 1u);
    delivered.clear();
    Button(again, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(delivered, std::vector<InputEvent>{Down(nowUs / Ms, MouseButton::Left)});
    EXPECT_EQ(platform::DriverButtons(), 1);
}

TEST_F(VirtualPad, ADPadThatIsAHatGivesTheArrowsToo) {
    // Most controllers report their d-pad as a hat; SDL's mapping for them turns it into the d-pad's
    // buttons. A mapping is given for this one: SDL knows no plain joystick.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 11, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    // The mapping names the device without its name's checksum (bytes 2 and 3), which then matches any.
    guid.data[2] = 0;
    guid.data[3] = 0;
    // Sixteen bytes written as 32 hex digits, and the terminating zero.
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    // In the mapping, h0.1, h0.2, h0.4 and h0.8 are the bits of hat 0 for up, right, down and
    // left, the same values as SDL's hat constants.
    const std::string mapping = std::string(text) +
                                ",Hat Pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
                                "leftshoulder:b9,rightshoulder:b10,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
                                "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
    // SDL answers 1 for a new mapping, 0 for an updated one and -1 for an error. It has to be in
    // place before the pad starts, as a joystick without a mapping isn't a game controller to SDL.
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    const SDL_JoystickID id = Hold(index);
    ASSERT_TRUE(pad.Start());
    Pump();
    ASSERT_EQ(pad.OpenControllers(), 1u);
    const struct {
        Uint8 Hat;
        // Listed by rising scan code to match the sort below, so up (72) stands before right (77).
        std::vector<InputEvent> Expected;
    } cases[] = {
        {SDL_HAT_UP, {Arrow(1000, pc::Up)}},
        {SDL_HAT_DOWN, {Arrow(1000, pc::Down)}},
        {SDL_HAT_LEFT, {Arrow(1000, pc::Left)}},
        {SDL_HAT_RIGHT, {Arrow(1000, pc::Right)}},
        {SDL_HAT_RIGHTUP, {Arrow(1000, pc::Up), Arrow(1000, pc::Right)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Hat));
        delivered.clear();
        nowUs = 1000 * Ms;
        ASSERT_EQ(SDL_JoystickSetVirtualHat(Stick(id), 0, c.Hat), 0) << SDL_GetError();
        Pump();
        // Centring the hat releases the direction, which adds no event but lets the next case
        // press it afresh.
        ASSERT_EQ(SDL_JoystickSetVirtualHat(Stick(id), 0, SDL_HAT_CENTERED), 0) << SDL_GetError();
        Pump();
        // Two directions at once come in SDL's order.
        std::sort(delivered.begin(), delivered.end(), [](const InputEvent& a, const InputEvent& b) { return a.A < b.A; });
        EXPECT_EQ(delivered, c.Expected);
    }
    // Its A is still the left button.
    delivered.clear();
    // Joystick button 0 is A by the mapping's a:b0.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(Stick(id), 0, 1), 0);
    Pump();
    EXPECT_EQ(delivered, std::vector<InputEvent>{Down(nowUs / Ms, MouseButton::Left)});
}

TEST_F(VirtualPad, NothingIsDeliveredBeforeTheStartOrAfterTheStop) {
    const SDL_JoystickID id = Attach();
    Axis(id, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Button(id, SDL_CONTROLLER_BUTTON_A, true);
    Button(id, SDL_CONTROLLER_BUTTON_START, true);
    // Polls with the stick fully over, so a pad that moved the pointer without being started would
    // be caught.
    Run(500);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(pad.OpenControllers(), 0u);

    ASSERT_TRUE(pad.Start());
    Pump();
    Button(id, SDL_CONTROLLER_BUTTON_B, true);
    // This is the press of B. A and Start, held since before the pad was started, must not be
    // reported late, and the stick adds nothing because no poll has run since.
    EXPECT_EQ(delivered.size(), 1u);
    pad.Stop();
    EXPECT_FALSE(pad.Started());
    delivered.clear();
    // B was down when the pad stopped, so this release is one the pad would have delivered while
    // running.
    Button(id, SDL_CONTROLLER_BUTTON_B, false);
    Button(id, SDL_CONTROLLER_BUTTON_Y, true);
    Run(500);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(VirtualPad, StopAfterSdlHasQuitForgetsTheControllers) {
    ASSERT_TRUE(pad.Start());
    Attach();
    Pump();
    ASSERT_EQ(pad.OpenControllers(), 1u);
    for (SDL_Joystick* j : joysticks) SDL_JoystickClose(j);
    // SDL is shut down here and not in TearDown, so the list has to be empty or TearDown would
    // close the same handles again.
    joysticks.clear();
    SDL_Quit();
    // SDL_Quit has already closed the pad's controllers, so Stop is left to forget its handles.
    // TearDown calls Stop once more, so a second call has to be possible too.
    pad.Stop();
    EXPECT_EQ(pad.OpenControllers(), 0u);
    EXPECT_FALSE(pad.Started());
}

}  // namespace
