// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_gamepad.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/delivery.hpp"

namespace platform {

namespace {
namespace pc = platform::pc;

constexpr double FullDeflection = 32767.0;

PadAction MouseAction(MouseButton button) {
    return {PadAction::Kind::Button, button, {}, false};
}
PadAction KeyAction(std::uint8_t ch) {
    return {PadAction::Kind::Key, MouseButton::Left, {EventKind::Key, ch}, false};
}
PadAction ArrowAction(std::uint8_t scan) {
    return {PadAction::Kind::Key, MouseButton::Left, {EventKind::Extended, scan}, true};
}

std::uint64_t SteadyMicros() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::uint8_t BitOf(MouseButton button) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(button));
}

void DeliverKey(const pc::Keystroke& key, std::uint64_t stamp) {
    DeliverEvent({stamp, key.Kind, key.Code, 0});
}

// One axis's whole pixels out of its running sum; what is left of a pixel stays in the sum.
int TakeWholePixels(double& sum) {
    const double whole = std::trunc(sum);
    sum -= whole;
    return static_cast<int>(whole);
}
}  // namespace

std::optional<PadAction> PadButtonAction(int button) {
    switch (button) {
    // The two buttons under the right thumb are the mouse's: they fire as the mouse's buttons fire, and
    // like them they leave the report to the keys.
    case SDL_CONTROLLER_BUTTON_A: return MouseAction(MouseButton::Left);
    case SDL_CONTROLLER_BUTTON_B: return MouseAction(MouseButton::Right);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyAction('a');
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyAction('z');
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK: return KeyAction(pc::Esc);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return ArrowAction(pc::Up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ArrowAction(pc::Down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ArrowAction(pc::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ArrowAction(pc::Right);
    default:
        // Every other button is a key the game does nothing with, as the space bar is: it leaves the
        // report, and in a frame it is the frame's one key, as any key of the keyboard would be.
        if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX) return KeyAction(pc::Space);
        return std::nullopt;
    }
}

double StickSpeed(double magnitude) {
    const double past = (magnitude - StickDeadZone) / (FullDeflection - StickDeadZone);
    const double t = std::clamp(past, 0.0, 1.0);
    return StickMaxSpeed * t * t;
}

PadInput::Pad& PadInput::Find(std::int32_t pad) {
    for (Pad& p : pads_)
        if (p.Id == pad) return p;
    pads_.push_back(Pad{pad, 0, 0, 0, {}});
    return pads_.back();
}

bool PadInput::HeldElsewhere(std::int32_t pad, std::uint8_t bit) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.Id != pad && (p.Buttons & bit) != 0; });
}

bool PadInput::Press(std::int32_t pad, int button, std::uint64_t stamp, std::uint64_t nowUs) {
    const auto action = PadButtonAction(button);
    if (!action) return false;
    Pad& p = Find(pad);
    if (action->What == PadAction::Kind::Button) {
        const std::uint8_t bit = BitOf(action->Button);
        if ((p.Buttons & bit) != 0) return false;
        const bool already = HeldElsewhere(pad, bit);
        p.Buttons = static_cast<std::uint8_t>(p.Buttons | bit);
        // The driver has one of each button: two controllers pressing it make one press.
        if (already) return false;
        return ChangeButton(stamp, action->Button, true);
    }
    DeliverKey(action->Key, stamp);
    if (action->Repeats &&
        std::none_of(p.Repeating.begin(), p.Repeating.end(), [&](const Held& h) { return h.Button == button; }))
        p.Repeating.push_back(Held{button, action->Key, nowUs + PadRepeatDelayUs});
    return true;
}

bool PadInput::Release(std::int32_t pad, int button, std::uint64_t stamp) {
    const auto action = PadButtonAction(button);
    if (!action) return false;
    Pad& p = Find(pad);
    if (action->What == PadAction::Kind::Key) {
        // A key is typed when pressed; its release only stops the repeats.
        std::erase_if(p.Repeating, [&](const Held& h) { return h.Button == button; });
        return false;
    }
    const std::uint8_t bit = BitOf(action->Button);
    if ((p.Buttons & bit) == 0) return false;
    p.Buttons = static_cast<std::uint8_t>(p.Buttons & ~bit);
    if (HeldElsewhere(pad, bit)) return false;
    return ChangeButton(stamp, action->Button, false);
}

void PadInput::Axis(std::int32_t pad, int axis, std::int16_t value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) Find(pad).X = value;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) Find(pad).Y = value;
}

bool PadInput::Remove(std::int32_t pad, std::uint64_t stamp) {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.Id == pad; });
    if (it == pads_.end()) return false;
    const std::uint8_t held = it->Buttons;
    pads_.erase(it);
    // A controller pulled out with a button down would otherwise leave the game holding it for good.
    bool delivered = false;
    for (const MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        const std::uint8_t bit = BitOf(button);
        if ((held & bit) == 0 || HeldElsewhere(pad, bit)) continue;
        delivered = ChangeButton(stamp, button, false) || delivered;
    }
    return delivered;
}

bool PadInput::ChangeButton(std::uint64_t stamp, MouseButton button, bool down) {
    if (sink_) return sink_(stamp, button, down);
    DeliverEvent({stamp, down ? EventKind::Down : EventKind::Up, static_cast<std::uint16_t>(button), 0});
    return true;
}

bool PadInput::MovePointer(std::uint64_t stamp, std::uint64_t dtUs, int width, int height) {
    double vx = 0;
    double vy = 0;
    for (const Pad& p : pads_) {
        const double magnitude = std::hypot(static_cast<double>(p.X), static_cast<double>(p.Y));
        const double speed = StickSpeed(magnitude);
        if (speed <= 0) continue;
        vx += speed * p.X / magnitude;
        vy += speed * p.Y / magnitude;
    }
    // A stick at rest keeps no part of a pixel for its next push.
    if (vx == 0) fractionX_ = 0;
    if (vy == 0) fractionY_ = 0;
    const double seconds = static_cast<double>(dtUs) / 1e6;
    fractionX_ += vx * seconds;
    fractionY_ += vy * seconds;
    const int dx = TakeWholePixels(fractionX_);
    const int dy = TakeWholePixels(fractionY_);
    if (dx == 0 && dy == 0) return false;
    // The driver keeps its pointer on the screen, as for a captured mouse; pushing against an edge
    // gathers nothing to spend on the way back.
    const int wantX = static_cast<int>(DriverX()) + dx;
    const int wantY = static_cast<int>(DriverY()) + dy;
    const int x = std::clamp(wantX, 0, width - 1);
    const int y = std::clamp(wantY, 0, height - 1);
    if (x != wantX) fractionX_ = 0;
    if (y != wantY) fractionY_ = 0;
    return DeliverMove(stamp, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
}

bool PadInput::Poll(std::uint64_t stamp, std::uint64_t nowUs, int width, int height) {
    std::uint64_t dtUs = 0;
    if (lastPollUs_ && nowUs > *lastPollUs_) dtUs = std::min(nowUs - *lastPollUs_, MaxStickStepUs);
    lastPollUs_ = nowUs;
    bool delivered = MovePointer(stamp, dtUs, width, height);
    for (Pad& p : pads_) {
        for (Held& h : p.Repeating) {
            if (nowUs < h.NextUs) continue;
            DeliverKey(h.Key, stamp);
            delivered = true;
            h.NextUs += PadRepeatPeriodUs;
            // After a stall the repeats do not come in a burst: one now, the next a period on.
            if (h.NextUs <= nowUs) h.NextUs = nowUs + PadRepeatPeriodUs;
        }
    }
    return delivered;
}

void PadInput::Clear() {
    pads_.clear();
    lastPollUs_.reset();
    fractionX_ = 0;
    fractionY_ = 0;
}

Gamepad::Gamepad(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMicros)) {}

Gamepad::~Gamepad() {
    Stop();
}

bool Gamepad::Start() {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started_ = true;
    input_.Clear();
    // The controllers attached before the start also announce themselves; OpenDevice opens each once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenDevice(i);
    return true;
}

void Gamepad::Stop() {
    // After SDL_Quit the controllers are closed already, and their handles are gone with them.
    const bool running = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    if (running) {
        for (const std::int32_t id : open_)
            if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(id))
                SDL_GameControllerClose(controller);
    }
    open_.clear();
    input_.Clear();
    if (started_ && running) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void Gamepad::OpenDevice(int index) {
    if (!SDL_IsGameController(index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0 || std::find(open_.begin(), open_.end(), id) != open_.end()) return;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (controller == nullptr) return;
    open_.push_back(id);
    // A stick already pushed when the controller comes moves the pointer at once; buttons already down
    // wait for their next press, as no press was seen.
    input_.Axis(id, SDL_CONTROLLER_AXIS_LEFTX, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    input_.Axis(id, SDL_CONTROLLER_AXIS_LEFTY, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
}

bool Gamepad::CloseDevice(std::int32_t id, std::uint64_t stamp) {
    if (const auto it = std::find(open_.begin(), open_.end(), id); it != open_.end()) {
        if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(id)) SDL_GameControllerClose(controller);
        open_.erase(it);
    }
    return input_.Remove(id, stamp);
}

bool Gamepad::Handle(const SDL_Event& event, std::uint64_t stamp) {
    if (!started_) return false;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // An added device is named by its device index, every later event by its instance id.
        OpenDevice(event.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        return CloseDevice(event.cdevice.which, stamp);
    case SDL_CONTROLLERBUTTONDOWN:
        return input_.Press(event.cbutton.which, event.cbutton.button, stamp, clock_());
    case SDL_CONTROLLERBUTTONUP:
        return input_.Release(event.cbutton.which, event.cbutton.button, stamp);
    case SDL_CONTROLLERAXISMOTION:
        input_.Axis(event.caxis.which, event.caxis.axis, event.caxis.value);
        return false;
    default:
        return false;
    }
}

bool Gamepad::Poll(std::uint64_t stamp, int width, int height) {
    if (!started_) return false;
    return input_.Poll(stamp, clock_(), width, height);
}

}  // namespace platform
