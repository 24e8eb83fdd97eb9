// SPDX-License-Identifier: MIT
#include "platform/present_watch.hpp"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::vector<PresentWatcher*> watchers;
ChangeFinder finder;
}  // namespace

void AddPresentWatcher(PresentWatcher* watcher) {
    if (watcher != nullptr) watchers.push_back(watcher);
}

void RemovePresentWatcher(PresentWatcher* watcher) {
    watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
}

void PresentScreen(Host& host, Framebuffer& screen, std::uint64_t time) {
    ScreenChange change;
    change.Drawn = screen.Dirty;
    screen.Dirty.Clear();
    // One test of the list, and one question to the host, when nobody needs the comparison: a headless
    // present costs no more than it did. A present that is not compared leaves the copy behind the screen,
    // so the next one that is reports the whole screen.
    if (watchers.empty() && !host.NeedsChangedTiles()) {
        finder.Forget();
        host.Present(screen, change);
        return;
    }
    change.Tiles = finder.Find(screen, change.Drawn);
    change.Differs = finder.Differing();
    host.Present(screen, change);
    for (PresentWatcher* watcher : watchers) watcher->OnPresent(screen, change, time);
}

void ForgetPresentedScreen() {
    finder.Reset(0, 0);
}

}  // namespace platform
