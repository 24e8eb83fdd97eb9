// SPDX-License-Identifier: MIT
#include "platform/present_watch.hpp"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
std::vector<PresentWatcher*> watchers;
int asks = 0;
// Made at the first ask: where nobody ever asks, nothing of the comparison is reached.
ChangeFinder* finder = nullptr;
}  // namespace

void AddPresentWatcher(PresentWatcher* watcher) {
    if (watcher != nullptr) watchers.push_back(watcher);
}

void RemovePresentWatcher(PresentWatcher* watcher) {
    watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
}

void WantScreenChanges() {
    static ChangeFinder made;
    finder = &made;
    ++asks;
}

void StopWantingScreenChanges() {
    if (asks > 0) --asks;
}

void PresentScreen(Host& host, Framebuffer& screen, std::uint64_t time) {
    ScreenChange change;
    change.Drawn = screen.Dirty;
    screen.Dirty.Clear();
    // A test of a count, and of an empty list, when nobody asks and nobody watches: a headless present costs
    // no more than it did. A present that is not compared leaves the copy behind the screen, so the next one
    // that is reports the whole screen.
    if (asks > 0) {
        change.Tiles = finder->Find(screen, change.Drawn);
        change.Differs = finder->Differing();
    } else if (finder != nullptr) {
        finder->Forget();
    }
    host.Present(screen, change);
    for (PresentWatcher* watcher : watchers) watcher->OnPresent(screen, change, time);
}

void ForgetPresentedScreen() {
    if (finder != nullptr) finder->Reset(0, 0);
}

}  // namespace platform
