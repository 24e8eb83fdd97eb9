// SPDX-License-Identifier: MIT
#include "platform/quit.hpp"

#include "platform/crt.hpp"
#include "platform/host.hpp"
#include "system/signals.hpp"

namespace platform {

namespace {
std::optional<std::uint64_t> frameLimit;
std::uint64_t framesRun = 0;
bool machineQuit = false;
std::optional<std::uint64_t> quitTakenAt;
}  // namespace

bool QuitRequested() {
    // The host is asked last, and only when no other source wants a quit. With a limit of 100 this
    // turns true once frame 100 is reported; a limit of 0 is met at once.
    const bool quit = sys::QuitSignal() != 0 || machineQuit || (frameLimit && framesRun >= *frameLimit) ||
                      (HasHost() && CurrentHost().QuitRequested(GameTime()));
    // Holds the time of the first poll that saw the quit; later polls leave it alone.
    if (quit && !quitTakenAt) quitTakenAt = GameTime();
    return quit;
}

std::optional<std::uint64_t> QuitTakenAt() {
    return quitTakenAt;
}

void SetFrameLimit(std::optional<std::uint64_t> frames) {
    frameLimit = frames;
}

void NoteFrameEnded(std::uint64_t frame) {
    framesRun = frame;
    if (HasHost()) CurrentHost().FrameEnded(frame);
}

std::uint64_t FramesRun() {
    return framesRun;
}

int QuitSignal() {
    return sys::QuitSignal();
}

void RequestQuit() {
    machineQuit = true;
}

void ResetQuit() {
    ResetGameQuits();
    sys::ForgetQuitSignal();
}

// A signal's quit that still stands is stamped afresh by the next QuitRequested.
void ResetGameQuits() {
    machineQuit = false;
    quitTakenAt.reset();
    frameLimit.reset();
    framesRun = 0;
}

// Going back below the frame limit makes the limit unmet again, but quitTakenAt stays.
void RestoreFramesRun(std::uint64_t frame) {
    framesRun = frame;
}

}  // namespace platform
