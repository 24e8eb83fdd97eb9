// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl_display.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <string_view>

#include "platform/program_exit.hpp"
#include "texts/catalogue.hpp"

namespace platform {

namespace {

// What is known of the X display behind the window. Xlib's handlers belong to the process, not to a
// connection, so this does too; the handlers look at nothing else.
struct DisplayWatch {
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*SetIOErrorHandler)(XIOErrorHandler) = nullptr;
    int (*Sync)(Display*, Bool) = nullptr;
    Display* Connection = nullptr;  // the window's connection, once there is a window
    XErrorHandler PreviousError = nullptr;
    XIOErrorHandler PreviousIOError = nullptr;
    Window Ours = 0;       // the window's X id: an error about it means another client destroyed it
    bool Lost = false;     // nothing more may be asked of the display, not even to close
    bool Closing = false;  // the host is giving the display back: losing it now costs the run nothing
    bool Told = false;     // the player has been told
};
DisplayWatch watch;

// The X protocol's number of the SendEvent request (X_SendEvent in Xproto.h, which SDL's headers leave out).
constexpr unsigned char SendEventRequest = 25;

// Called by Xlib when the connection is gone (the server ended, or killed our client); Xlib would end the
// process as soon as it returns, before the trace or the recording is committed. So it never returns: it
// unwinds through Xlib and SDL to main, whose tear-down commits them.
int OnDisplayGone(Display*) {
    watch.Lost = true;
    if (!watch.Closing) TellDisplayLost();
    ExitProgram(1);
}

// Our window found missing means another client destroyed it: the display is lost to the game, which ends at
// its next quit test. Any other error goes where it went before (SDL's handler, then Xlib's, which ends the
// process).
int OnDisplayError(Display* display, XErrorEvent* error) {
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (missing && watch.Ours != 0 && error->resourceid == watch.Ours) {
        watch.Lost = true;
        return 0;
    }
    // An event sent to another client's window that has gone in the meantime (the answer to a drag or a
    // selection request, say) is nothing to the game; Xlib's own handler would end the process for it.
    if (missing && error->request_code == SendEventRequest) return 0;
    return watch.PreviousError != nullptr ? watch.PreviousError(display, error) : 0;
}

// What the process had before SDL's video started: the handler found then (Xlib's own, which ends the
// process), and the one put in its place. SDL keeps whichever handler it finds when it opens its connections
// and puts it back before it closes them; closing waits for the server's last answers, whose errors then go
// to that handler, after the watch has stopped. SDL has two connections: the window's, which
// SettleDisplay drains first, and one of its own that sends the window a wake-up from whatever thread pushes
// an event, which nobody can drain from outside.
struct EarlyWatch {
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;
    XErrorHandler Found = nullptr;
};
EarlyWatch early;

// A wake-up that reached the server after the window was destroyed is nothing to the game; any other error
// goes where it would have gone without SDL.
int OnLateDisplayError(Display* display, XErrorEvent* error) {
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (missing && error->request_code == SendEventRequest) return 0;
    return early.Found != nullptr ? early.Found(display, error) : 0;
}

}  // namespace

// Loads Xlib where it is to be had (SDL's video finds the same copy) and installs the late handler; a system
// without Xlib, or a display SDL opens with another driver, is left as it was.
void PrepareDisplay() {
    if (early.SetErrorHandler != nullptr) return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return;
    early.SetErrorHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    if (early.SetErrorHandler == nullptr) return;
    early.Found = early.SetErrorHandler(OnLateDisplayError);
}

// Installs both handlers on an X11 display. The module does not link Xlib itself: SDL has loaded it, and
// loading it again by name only finds that copy.
void WatchDisplay() {
    watch = DisplayWatch{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return;
    watch.SetErrorHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    watch.SetIOErrorHandler =
        reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"));
    watch.Sync = reinterpret_cast<int (*)(Display*, Bool)>(SDL_LoadFunction(xlib, "XSync"));
    if (watch.SetErrorHandler == nullptr || watch.SetIOErrorHandler == nullptr) {
        watch = DisplayWatch{};
        return;
    }
    watch.PreviousIOError = watch.SetIOErrorHandler(OnDisplayGone);
    watch.PreviousError = watch.SetErrorHandler(OnDisplayError);
}

// The window's X id, for the error handler; 0 off X11.
void WatchWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        watch.Ours = 0;
        watch.Connection = nullptr;
        return;
    }
    watch.Ours = info.info.x11.window;
    watch.Connection = info.info.x11.display;
}

// Xlib reports an error when the server's answer arrives, which can be as late as the close of the display,
// after SDL has put back the handler it found (Xlib's, which ends the process). Waiting for the server's
// answers here has them all handled by the watch.
void SettleDisplay() {
    if (watch.Lost || watch.Sync == nullptr || watch.Connection == nullptr) return;
    watch.Sync(watch.Connection, False);
}

bool DisplayLost() {
    return watch.Lost;
}

void TellDisplayLost() {
    if (watch.Told) return;
    watch.Told = true;
    std::fprintf(stderr, "%s\n", std::string(texts::Tr("vrtulnik: the display was lost")).c_str());
}

void SetDisplayClosing(bool closing) {
    watch.Closing = closing;
}

// SDL has put back the error handler it found; the connection is closed, so ours can go too.
void StopWatchingDisplay() {
    if (watch.SetIOErrorHandler != nullptr) watch.SetIOErrorHandler(watch.PreviousIOError);
    watch = DisplayWatch{};
    // Every connection is closed now: the handler found at the start is the process's again.
    if (early.SetErrorHandler != nullptr) early.SetErrorHandler(early.Found);
    early = EarlyWatch{};
}

}  // namespace platform
