// SPDX-License-Identifier: MIT
#include "input/mys.hpp"

#include "platform/mouse_driver.hpp"

namespace input {

namespace {
// Keeps the mouse words, which the driver's event routine fills and the game reads and changes
// between events. SetMousePos moves only the driver's pointer, so callers store MouseX and MouseY
// themselves. The button tests read digits of the text IntToBin makes from MouseButtons.
constexpr std::uint16_t AllConditions = 0x7F;
}

void StartMysModule() {
    MouseX = 0;
    MouseY = 0;
    MouseButtons = 0;
    MouseEvent = 0;
}

MysWords KeepMys() {
    return {MouseX, MouseY, MouseButtons, MouseEvent};
}

// Puts back the four words only; neither the driver's pointer nor its event routine is set here.
void RestoreMys(const MysWords& kept) {
    MouseX = kept.X;
    MouseY = kept.Y;
    MouseButtons = kept.Buttons;
    MouseEvent = kept.Event;
}

void SetMousePos(std::uint16_t x, std::uint16_t y) {
    platform::SetPointerPosition(x, y);
}

void InstallHandler() {
    platform::SetEventRoutine(AllConditions, &MouseHandler);
}

void RemoveHandler() {
    platform::SetEventRoutine(0, nullptr);
}

void MouseHandler(std::uint16_t mask, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    MouseEvent = mask;
    MouseButtons = buttons;
    MouseX = x;
    MouseY = y;
}

std::string IntToBin(std::uint16_t n) {
    std::string s;
    // Digits come from the low end, each put in front: 5 grows as 1, 01, 101, then is padded to
    // 0000101.
    while (n >= 2) {
        s.insert(s.begin(), static_cast<char>('0' + n % 2));
        n = static_cast<std::uint16_t>(n >> 1);
    }
    s.insert(s.begin(), static_cast<char>('0' + n));
    while (s.size() < 7) s.insert(s.begin(), '0');
    // The copy starts at length - 7 counted from 1, so a longer text keeps its last 8 digits.
    const std::size_t start = s.size() > 8 ? s.size() - 8 : 0;
    return s.substr(start);
}

bool LeftButton() {
    const std::string bits = IntToBin(MouseButtons);
    return bits[bits.size() - 1] == '1';
}

bool RightButton() {
    const std::string bits = IntToBin(MouseButtons);
    return bits[bits.size() - 2] == '1';
}

}  // namespace input
