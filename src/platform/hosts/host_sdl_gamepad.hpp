// SPDX-License-Identifier: MIT
#pragma once
// A game controller as the machine's mouse and keyboard: the left stick moves the driver's pointer, A and B
// are its left and right buttons, the d-pad gives the arrow keys, the shoulders the pace keys a and z, Start
// and Back Esc, every other button a space. The game hears of it only as mouse and key events, through the
// delivery that records them, so a game played with a controller replays like any other.
//
// SDL's button and axis numbers (SDL_GameControllerButton, SDL_GameControllerAxis) and its joystick
// instance ids are passed as plain integers, so that no SDL header is needed here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/mouse_driver.hpp"
#include "platform/pc_keys.hpp"

union SDL_Event;

namespace platform {

// The left stick moves nothing within this distance of its centre (of 32767): a stick at rest seldom reads 0.
constexpr int StickDeadZone = 8000;
// The pointer's speed at full deflection, in framebuffer pixels a second.
constexpr double StickMaxSpeed = 600.0;
// The most real time one poll integrates: after a stall (a window being dragged) the pointer does not leap.
constexpr std::uint64_t MaxStickStepUs = 100'000;
// A held d-pad direction types its arrow again after this long, then once a period, as a held key does
// with the PC keyboard's default typematic settings (500 ms, 10.9 a second).
constexpr std::uint64_t PadRepeatDelayUs = 500'000;
constexpr std::uint64_t PadRepeatPeriodUs = 92'000;

// What one controller button gives the game.
struct PadAction {
    enum class Kind : std::uint8_t { Button, Key };
    Kind What = Kind::Key;
    MouseButton Button = MouseButton::Left;  // the driver's button, for Kind::Button
    pc::Keystroke Key{};                     // the keystroke, for Kind::Key
    bool Repeats = false;                    // held, the button types its key again

    friend bool operator==(const PadAction&, const PadAction&) = default;
};

// What SDL game controller button `button` gives the game; nothing for a number SDL does not name.
std::optional<PadAction> PadButtonAction(int button);

// The pointer's speed in pixels a second for a stick deflected by `magnitude` (0 at the centre, 32767 full):
// 0 within the dead zone, then growing with the square of the deflection past it, for fine aim.
double StickSpeed(double magnitude);

// Where the driver's button changes go (stamp, button, down); true when delivered at once.
using PadButtonSink = std::function<bool(std::uint64_t stamp, MouseButton button, bool down)>;

// The controllers' buttons and sticks and what they deliver, fed SDL's numbers and real time in
// microseconds; it calls no SDL. Keys and moves go out through DeliverEvent and DeliverMove, the driver's
// buttons through the sink, stamped as given.
class PadInput {
public:
    // The driver's button changes go to sink from now on; an empty one delivers them through DeliverEvent.
    void SetButtonSink(PadButtonSink sink) { sink_ = std::move(sink); }
    // Button `button` of controller `pad` went down at real time nowUs; true when the game got an event.
    bool Press(std::int32_t pad, int button, std::uint64_t stamp, std::uint64_t nowUs);
    // Button `button` of controller `pad` went up; true when the game got an event.
    bool Release(std::int32_t pad, int button, std::uint64_t stamp);
    // Axis `axis` of controller `pad` now stands at `value`.
    void Axis(std::int32_t pad, int axis, std::int16_t value);
    // Controller `pad` is gone: the driver's buttons that it alone held go up; true when the game got an event.
    bool Remove(std::int32_t pad, std::uint64_t stamp);
    // Moves the pointer by the sticks over the real time since the last poll, within width x height, and
    // types the held d-pad's repeats that are due; true when the game got an event.
    bool Poll(std::uint64_t stamp, std::uint64_t nowUs, int width, int height);
    // Forgets every controller and the time of the last poll, delivering nothing.
    void Clear();

private:
    struct Held {
        int Button = 0;
        pc::Keystroke Key{};
        std::uint64_t NextUs = 0;  // when it types again
    };
    struct Pad {
        std::int32_t Id = 0;
        std::uint8_t Buttons = 0;  // the driver's buttons this controller holds, by their bits
        std::int16_t X = 0;
        std::int16_t Y = 0;
        std::vector<Held> Repeating;
    };
    Pad& Find(std::int32_t pad);
    // True when a controller other than `pad` holds the driver's button `bit`.
    bool HeldElsewhere(std::int32_t pad, std::uint8_t bit) const;
    // The stick's motion over dtUs, its fractions of a pixel kept for the next poll; true when delivered.
    bool MovePointer(std::uint64_t stamp, std::uint64_t dtUs, int width, int height);
    // Hands one change of the driver's button to the sink; true when delivered at once.
    bool ChangeButton(std::uint64_t stamp, MouseButton button, bool down);

    PadButtonSink sink_;
    std::vector<Pad> pads_;
    std::optional<std::uint64_t> lastPollUs_;
    double fractionX_ = 0;
    double fractionY_ = 0;
};

// SDL's game controller support behind PadInput: opens controllers as they come, closes them as they go.
// It works on the main thread, at the host's delivery points.
class Gamepad {
public:
    // Real time in microseconds from any fixed origin.
    using Clock = std::function<std::uint64_t()>;

    // clock: the real time the stick and the repeats run on; the steady clock when empty.
    explicit Gamepad(Clock clock = {});
    // Stops the support if it is still running.
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Starts SDL's game controller support and opens every controller attached; false when SDL cannot.
    bool Start();
    // Closes the controllers and stops the support, delivering nothing; safe after SDL_Quit.
    void Stop();
    // The driver's button changes go to sink (PadInput::SetButtonSink): a host that holds quick clicks
    // back holds A's and B's too.
    void SetButtonSink(PadButtonSink sink) { input_.SetButtonSink(std::move(sink)); }
    // True between a successful Start and Stop.
    bool Started() const { return started_; }
    // How many controllers are open.
    std::size_t OpenControllers() const { return open_.size(); }
    // Takes one SDL event (the SDL_CONTROLLER* ones; others are ignored); true when the game got an event.
    bool Handle(const SDL_Event& event, std::uint64_t stamp);
    // Runs the stick and the repeats up to now (PadInput::Poll); true when the game got an event.
    bool Poll(std::uint64_t stamp, int width, int height);

private:
    // Opens the controller at SDL device index `index` unless it is open already.
    void OpenDevice(int index);
    // Closes controller `id`, releasing what it held; true when the game got an event.
    bool CloseDevice(std::int32_t id, std::uint64_t stamp);

    Clock clock_;
    PadInput input_;
    std::vector<std::int32_t> open_;  // instance ids of the controllers open
    bool started_ = false;
};

}  // namespace platform
