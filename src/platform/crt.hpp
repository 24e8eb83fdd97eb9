// SPDX-License-Identifier: MIT
#pragma once
// Console services: the keyboard buffer, the pause, the console line and the text attribute.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// True when a key is waiting; neither waits nor takes it.
bool KeyPressed();
// The next key's character, waiting for one; an extended key gives 0, then its scan code.
std::uint8_t ReadKey();
// a..z become A..Z; every other code is unchanged.
std::uint8_t UpCase(std::uint8_t ch);
// Lets ms milliseconds of game time pass, presenting the screen and delivering input meanwhile.
void Delay(std::uint16_t ms);
// Restores the text attribute found at start-up.
void NormVideo();
// Writes one line of text to the console (standard output).
void WriteLine(std::string_view text);

// Machine side.
// Keystrokes the buffer holds, as on the PC; one more is dropped.
constexpr int KeyBufferSize = 15;
// Puts a keystroke into the buffer; false when the buffer is full and it was dropped.
bool PushKey(std::uint8_t ch);
// Puts an extended key into the buffer as one keystroke (0, then scan); false when it was dropped.
bool PushExtendedKey(std::uint8_t scan);
// Keystrokes not yet read, counting the scan code of an extended key whose 0 was read.
int KeystrokesWaiting();
// Game time in milliseconds: the sum of all pauses, advanced also by waits for input.
std::uint64_t GameTime();
// Shows the screen as drawn so far, if it changed since it was last shown.
void ShowScreen();
// Waits for input through the host (used by ReadKey and the report's wait).
void WaitForInput();
// Replaces the console's output (tests capture it); an empty function restores standard output.
void SetConsoleSink(std::function<void(std::string_view)> sink);
// Empties the key buffer and sets game time back to 0.
void ResetCrt();

// The console's state at a moment, as a machine snapshot keeps it: the keystrokes waiting (each its
// character in the low byte, its scan code in the high), an extended key's scan code still to read, the
// game time.
struct CrtSnapshot {
    std::vector<std::uint16_t> Keys;
    std::optional<std::uint8_t> PendingScan;
    std::uint64_t GameTime = 0;
};
// The console's state now.
CrtSnapshot KeepCrt();
// Puts the console's state back as kept; the console's output is not part of it.
void RestoreCrt(const CrtSnapshot& kept);

}  // namespace platform
