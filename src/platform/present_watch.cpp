// SPDX-License-Identifier: MIT
#include "platform/present_watch.hpp"

namespace platform {

namespace {
// Holds the one current watcher as a plain pointer: setting another replaces it, and nothing here
// deletes it.
PresentWatcher* watcher = nullptr;
}  // namespace

void WatchPresents(PresentWatcher* newWatcher) {
    watcher = newWatcher;
}

PresentWatcher* PresentWatcherInUse() {
    return watcher;
}

}  // namespace platform
