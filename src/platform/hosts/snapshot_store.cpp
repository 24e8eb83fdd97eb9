// SPDX-License-Identifier: MIT
#include "platform/hosts/snapshot_store.hpp"

#include <algorithm>
#include <utility>

namespace platform {

// Frame ends are only ever appended, so Due need compare with the newest alone and Before can
// search by halves. Keep doesn't check the order itself.
SnapshotStore::SnapshotStore(std::uint64_t spacing) : spacing_(std::max<std::uint64_t>(spacing, 1)) {}

bool SnapshotStore::Due(std::uint64_t time) const {
    const std::uint64_t last = kept_.empty() ? 0 : kept_.back().Machine.Time;
    return time >= last + spacing_;
}

void SnapshotStore::Keep(KeptFrame kept) {
    // Counted before the move, which may empty kept.
    bytes_ += kept.Machine.Bytes() + sizeof(KeptFrame) - sizeof(MachineSnapshot);
    kept_.push_back(std::move(kept));
}

const KeptFrame* SnapshotStore::Before(std::uint64_t target) const {
    // The frames are kept in the order of their times.
    const auto after = std::lower_bound(kept_.begin(), kept_.end(), target,
                                        [](const KeptFrame& k, std::uint64_t t) { return k.Machine.Time < t; });
    // The frame ahead of the first one at or after target; an empty store also gives null.
    return after == kept_.begin() ? nullptr : &*std::prev(after);
}

}  // namespace platform
