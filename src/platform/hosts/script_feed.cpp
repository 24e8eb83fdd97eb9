#include "platform/hosts/script_feed.hpp"

#include "platform/delivery.hpp"

namespace platform {

ScriptFeed::ScriptFeed(std::vector<InputEvent> events) : events_(std::move(events)) {
    for (const InputEvent& e : events_)
        if (e.Kind != EventKind::Quit) ++inputLeft_;
}

void ScriptFeed::DeliverNext() {
    const InputEvent& e = events_[next_++];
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

bool ScriptFeed::QuitDue(std::uint64_t now) {
    // A quit due exactly at now lies past the last pause's span, so look ahead for it here.
    while (!quitTaken_ && !Empty() && Next().Kind == EventKind::Quit && Next().Time <= now) DeliverNext();
    return quitTaken_;
}

}  // namespace platform
