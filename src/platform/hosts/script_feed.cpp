// SPDX-License-Identifier: MIT
#include "platform/hosts/script_feed.hpp"

#include "platform/delivery.hpp"

namespace platform {

ScriptFeed::ScriptFeed(EventList events) : events_(std::move(events)) {
    for (const InputEvent e : events_)
        if (e.Kind != EventKind::Quit) ++inputLeft_;
}

void ScriptFeed::DeliverNext() {
    const InputEvent e = events_[next_++];
    if (e.Kind == EventKind::Quit) {
        quitTaken_ = true;
        return;
    }
    --inputLeft_;
    DeliverEvent(e);
}

void ScriptFeed::DeliverDue(std::uint64_t end) {
    while (!Empty() && Next().Time < end) DeliverNext();
}

EventList ScriptFeed::Handed() const {
    EventList handed;
    for (std::size_t i = 0; i < next_; ++i)
        if (events_[i].Kind != EventKind::Quit) handed.push_back(events_[i]);
    return handed;
}

bool ScriptFeed::QuitDue(std::uint64_t now) {
    // Events stamped exactly now lie past the last pause's span and wait for the next one; a quit among
    // them is due at this test all the same, even behind input stamped now that is not delivered yet.
    for (std::size_t i = next_; !quitTaken_ && i < events_.size() && events_[i].Time <= now; ++i)
        if (events_[i].Kind == EventKind::Quit) quitTaken_ = true;
    // Quits at the head are used up, so that what is left to deliver starts with real input.
    while (!Empty() && Next().Kind == EventKind::Quit && Next().Time <= now) DeliverNext();
    return quitTaken_;
}

}  // namespace platform
