// SPDX-License-Identifier: MIT
#pragma once
// Scripted input handed out by game time, shared by the headless host and the window's playback.

#include <cstddef>
#include <cstdint>

#include "platform/event_list.hpp"
#include "platform/input_event.hpp"

namespace platform {

class ScriptFeed {
public:
    ScriptFeed() = default;
    explicit ScriptFeed(EventList events);

    // True when every event, quits included, has been handed out.
    bool Empty() const { return next_ >= events_.size(); }
    // The next event in file order; only when not Empty().
    InputEvent Next() const { return events_[next_]; }
    // Delivers the next event now, stamped with its own time; a quit is only noted.
    void DeliverNext();
    // Delivers, in file order, every event stamped before end.
    void DeliverDue(std::uint64_t end);
    // True once a scripted quit is due by game time now (it is taken then).
    bool QuitDue(std::uint64_t now);
    // The events handed out so far, in file order, the quits left out: what the game was given.
    EventList Handed() const;
    // True when no mouse or key event is left, whatever quits remain.
    bool AllInputDelivered() const { return inputLeft_ == 0; }

    // How far the feed has got, as a snapshot of the machine keeps it.
    struct Position {
        std::size_t Next = 0;
        std::size_t InputLeft = 0;
        bool QuitTaken = false;
    };
    // How far the feed has got now.
    Position Where() const { return {next_, inputLeft_, quitTaken_}; }
    // Goes on from where a feed of the same events had got.
    void GoOnFrom(const Position& where) {
        next_ = where.Next;
        inputLeft_ = where.InputLeft;
        quitTaken_ = where.QuitTaken;
    }

private:
    EventList events_;
    std::size_t next_ = 0;
    std::size_t inputLeft_ = 0;
    bool quitTaken_ = false;
};

}  // namespace platform
