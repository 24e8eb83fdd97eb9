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

void SetDeliveryObserver(std::function<void(const InputEvent&)> observer) {
    deliveryObserver = std::move(observer);
}

}  // namespace platform
