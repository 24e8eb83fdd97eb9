// SPDX-License-Identifier: MIT
#include "platform/crt.hpp"

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/present_watch.hpp"
#include "platform/quit.hpp"

namespace platform {

namespace {
struct Keystroke {
    std::uint8_t Char;  // 0 for an extended key
    std::uint8_t Scan;
};

std::deque<Keystroke> keyBuffer;
// The scan code of an extended key whose 0 ReadKey has already returned.
std::optional<std::uint8_t> pendingScan;
std::uint64_t gameTime = 0;
std::function<void(std::string_view)> consoleSink;

bool Push(Keystroke k) {
    if (static_cast<int>(keyBuffer.size()) >= KeyBufferSize) return false;
    keyBuffer.push_back(k);
    return true;
}

}  // namespace

void ShowScreen() {
    if (!HasHost() || !GraphicsActive()) return;
    Framebuffer& screen = Screen();
    if (screen.Dirty.Empty()) return;
    PresentScreen(CurrentHost(), screen, gameTime);
}

bool KeyPressed() {
    return pendingScan.has_value() || !keyBuffer.empty();
}

std::uint8_t ReadKey() {
    if (pendingScan) {
        const std::uint8_t scan = *pendingScan;
        pendingScan.reset();
        return scan;
    }
    while (keyBuffer.empty()) {
        // Nothing will ever arrive once a quit is asked; answer rather than hang.
        if (QuitRequested()) return 0;
        WaitForInput();
    }
    const Keystroke k = keyBuffer.front();
    keyBuffer.pop_front();
    if (k.Char == 0) pendingScan = k.Scan;
    return k.Char;
}

std::uint8_t UpCase(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - ('a' - 'A')) : ch;
}

void Delay(std::uint16_t ms) {
    ShowScreen();
    if (ms == 0 || !HasHost()) return;
    CurrentHost().Pause(gameTime, ms);
    gameTime += ms;
}

void NormVideo() {
    // The console keeps no attribute of ours: the graphics screen never touched it.
}

void WriteLine(std::string_view text) {
    if (consoleSink) {
        consoleSink(text);
        return;
    }
    // A console that cannot take the line (a closed pipe, a full disk) loses it and the game goes on, as the
    // old console did; the error is cleared so that the next line is tried afresh.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::clearerr(stdout);
}

bool PushKey(std::uint8_t ch) {
    return Push({ch, 0});
}

bool PushExtendedKey(std::uint8_t scan) {
    return Push({0, scan});
}

int KeystrokesWaiting() {
    return static_cast<int>(keyBuffer.size()) + (pendingScan ? 1 : 0);
}

std::uint64_t GameTime() {
    return gameTime;
}

void WaitForInput() {
    ShowScreen();
    if (!HasHost()) return;
    gameTime = CurrentHost().WaitForInput(gameTime);
}

void SetConsoleSink(std::function<void(std::string_view)> sink) {
    consoleSink = std::move(sink);
}

void ResetCrt() {
    keyBuffer.clear();
    pendingScan.reset();
    gameTime = 0;
}

CrtSnapshot KeepCrt() {
    CrtSnapshot kept;
    kept.Keys.reserve(keyBuffer.size());
    for (const Keystroke& k : keyBuffer) kept.Keys.push_back(static_cast<std::uint16_t>(k.Char | k.Scan << 8));
    kept.PendingScan = pendingScan;
    kept.GameTime = gameTime;
    return kept;
}

void RestoreCrt(const CrtSnapshot& kept) {
    keyBuffer.clear();
    for (const std::uint16_t k : kept.Keys)
        keyBuffer.push_back({static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>(k >> 8)});
    pendingScan = kept.PendingScan;
    gameTime = kept.GameTime;
}

}  // namespace platform
