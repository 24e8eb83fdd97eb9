#include "platform/quit.hpp"

#include <csignal>
#include <unistd.h>

#include "platform/crt.hpp"
#include "platform/host.hpp"

namespace platform {

namespace {
std::optional<std::uint32_t> frameLimit;
std::uint32_t framesRun = 0;
volatile std::sig_atomic_t caughtSignal = 0;
bool machineQuit = false;
std::optional<std::uint64_t> quitTakenAt;

extern "C" void OnSignal(int sig) {
    if (caughtSignal == SIGINT && sig == SIGINT) {
        // The player insists: leave now. The windowing system drops our grabs with the connection.
        _exit(128 + SIGINT);
    }
    if (caughtSignal == 0) caughtSignal = sig;
}
}  // namespace

bool QuitRequested() {
    const bool quit = caughtSignal != 0 || machineQuit || (frameLimit && framesRun >= *frameLimit) ||
                      (HasHost() && CurrentHost().QuitRequested(GameTime()));
    if (quit && !quitTakenAt) quitTakenAt = GameTime();
    return quit;
}

std::optional<std::uint64_t> QuitTakenAt() {
    return quitTakenAt;
}

void SetFrameLimit(std::optional<std::uint32_t> frames) {
    frameLimit = frames;
}

void NoteFrameEnded(std::uint32_t frame) {
    framesRun = frame;
    if (HasHost()) CurrentHost().FrameEnded(frame);
}

std::uint32_t FramesRun() {
    return framesRun;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

int QuitSignal() {
    return caughtSignal;
}

void RequestQuit() {
    machineQuit = true;
}

void ResetQuit() {
    machineQuit = false;
    quitTakenAt.reset();
    frameLimit.reset();
    framesRun = 0;
    caughtSignal = 0;
}

}  // namespace platform
