// SPDX-License-Identifier: MIT
#include "platform/delivery.hpp"

#include "platform/crt.hpp"
#include "platform/mouse_driver.hpp"

namespace platform {

namespace {
std::function<void(const InputEvent&)> deliveryObserver;
}

void DeliverEvent(const InputEvent& event) {
    if (deliveryObserver) deliveryObserver(event);
    switch (event.Kind) {
    case EventKind::Move: DriverMove(event.A, event.B); break;
    case EventKind::Down: DriverButton(static_cast<MouseButton>(event.A), true); break;
    case EventKind::Up: DriverButton(static_cast<MouseButton>(event.A), false); break;
    // A keystroke that finds the buffer full is lost, as on the PC.
    case EventKind::Key: PushKey(static_cast<std::uint8_t>(event.A)); break;
    case EventKind::Extended: PushExtendedKey(static_cast<std::uint8_t>(event.A)); break;
    case EventKind::Quit: break;  // taken by the host at its next quit test
    }
}

bool DeliverMove(std::uint64_t time, std::uint16_t x, std::uint16_t y) {
    // A pointer that moved less than a framebuffer pixel has not moved for the game; a move event would
    // report a held button again, and the game would launch once more.
    if (x == DriverX() && y == DriverY()) return false;
    DeliverEvent({time, EventKind::Move, x, y});
    return true;
}

void SetDeliveryObserver(std::function<void(const InputEvent&)> observer) {
    deliveryObserver = std::move(observer);
}

}  // namespace platform
