// SPDX-License-Identifier: MIT
#pragma once
// The snapshots a playback keeps of the machine as it passes frames, every few seconds of game time, so that
// a seek goes back (or on) to the last one before its target and runs unseen only from there.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/hosts/script_feed.hpp"
#include "platform/machine_snapshot.hpp"

namespace platform {

// One frame's end as kept: the machine, and how far the recording's events had been handed out.
struct KeptFrame {
    MachineSnapshot Machine;
    ScriptFeed::Position Feed;
};

class SnapshotStore {
public:
    // Game time, in milliseconds, between two snapshots: every 10 seconds an hour of a busy game keeps
    // about 360 of them in 2 to 2.5 MB (docs/performance.md), and a seek runs at most 10 seconds unseen.
    static constexpr std::uint64_t DefaultSpacing = 10'000;

    // A store that keeps a frame's end every spacing milliseconds of game time (at least 1).
    explicit SnapshotStore(std::uint64_t spacing = DefaultSpacing);

    // True when a frame that ended at game time time is to be kept: the first frame end at least spacing
    // after the last one kept (or after the start). Frames are kept in the order of their times only, so a
    // run going over frames already kept keeps nothing again.
    bool Due(std::uint64_t time) const;
    // Keeps a frame's end; only when Due(kept.Machine.Time).
    void Keep(KeptFrame kept);
    // The last frame's end kept before game time target (strictly before: a seek lands at the first frame
    // end at or after its target, which must still be ahead), or null. Kept frames stay where they are in
    // memory while the store lives.
    const KeptFrame* Before(std::uint64_t target) const;

    // How many frame ends are kept, and about how many bytes of memory they hold.
    std::size_t Count() const { return kept_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    std::uint64_t spacing_;
    std::deque<KeptFrame> kept_;
    std::size_t bytes_ = 0;
};

}  // namespace platform
