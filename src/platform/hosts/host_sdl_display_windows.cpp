// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_display.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <cstdio>

#include "system/signals.hpp"
#include "texts/catalogue.hpp"

namespace platform {

namespace {

// The window's own procedure, SDL's, which ours hands every message on to.
struct WindowWatch {
    HWND Ours = nullptr;
    WNDPROC Previous = nullptr;
    bool Told = false;
};
WindowWatch watch;

// The session ending (logoff, shutdown, an installer's restart) ends the run as a terminate signal would: the
// game ends at its next quit test, and main's tear-down commits the outputs. The system asks first
// (WM_QUERYENDSESSION) and is told to wait until the program has ended by itself, which it then does within
// a frame; the system's own deadline applies all the same. These messages are sent to the window, never
// posted, so SDL's message hook (which sees posted messages only) cannot see them: the window's procedure does.
LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) {
        sys::QuitAsTerminated();
        return FALSE;
    }
    if (message == WM_ENDSESSION && wParam != FALSE) {
        sys::QuitAsTerminated();
        return 0;
    }
    return ::CallWindowProcW(watch.Previous, window, message, wParam, lParam);
}

}  // namespace


// A Windows display does not go away under a program: nothing to watch but the window.
// Windows' session needs nothing before the video starts.
void PrepareDisplay() {}

void WatchDisplay() {
    watch = WindowWatch{};
}

void WatchWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
    watch.Ours = info.info.win.window;
    watch.Previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(watch.Ours, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OnWindowMessage)));
    if (watch.Previous == nullptr) watch.Ours = nullptr;
}

bool DisplayLost() {
    return false;
}

void TellDisplayLost() {
    if (watch.Told) return;
    watch.Told = true;
    std::fprintf(stderr, "%s\n", std::string(texts::Tr("vrtulnik: the display was lost")).c_str());
}

void SetDisplayClosing(bool) {}

// Windows reports nothing late that could end the process.
void SettleDisplay() {}

// SDL's procedure back in its place before SDL destroys the window.
void StopWatchingDisplay() {
    if (watch.Ours != nullptr && watch.Previous != nullptr && ::IsWindow(watch.Ours))
        ::SetWindowLongPtrW(watch.Ours, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.Previous));
    watch = WindowWatch{};
}

}  // namespace platform
