// SPDX-License-Identifier: MIT
// The browser's hosts: the page's own, on the real clock for a player or on the virtual clock for a
// scripted game drawn to the canvas as it goes.

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <utility>

#include "make_host.hpp"
#include "platform/hosts/host_web.hpp"
#include "run/png.hpp"

std::unique_ptr<platform::Host> MakeHost(HostRequest request) {
    return std::make_unique<platform::WebHost>(request.Headless ? platform::WebClock::Virtual : platform::WebClock::Real,
                                               std::move(request.Script), request.FramesGiven);
}

std::function<void(std::string_view)> TraceWatcher() {
    return platform::PublishToPage;
}

// Called by the page's screenshot button: the canvas as it is now, as a PNG file at path (in the page's own
// file system); 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_screenshot(const char* path) {
    std::string error;
    if (run::WritePng(path, platform::CanvasPicture(), error)) return 1;
    std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    return 0;
}
