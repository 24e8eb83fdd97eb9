// SPDX-License-Identifier: MIT
#pragma once
// A script's events, held in eight bytes each rather than the sixteen of an InputEvent: a long script is
// the largest thing a headless run keeps (the busy benchmark game has 100,000 events, 1.6 MB as
// InputEvents), and the whole script stays in memory from its reading to the end of the game.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "platform/input_event.hpp"

namespace platform {

class EventList {
public:
    EventList() = default;
    EventList(std::initializer_list<InputEvent> events) {
        for (const InputEvent& e : events) push_back(e);
    }
    // Implicit, so that a caller holding a plain vector (a test, a fuzzer's input) can pass it as it is.
    EventList(const std::vector<InputEvent>& events) {
        records_.reserve(events.size());
        for (const InputEvent& e : events) push_back(e);
    }

    void push_back(const InputEvent& e) {
        assert(static_cast<unsigned>(e.Kind) <= KindMask);
        const std::uint64_t high = e.Time >> TimeLowBits;
        if (high != HighAt(records_.size())) runs_.push_back({records_.size(), high});
        records_.push_back(static_cast<std::uint64_t>(e.Kind) | (e.Time & TimeLowMask) << KindBits |
                           static_cast<std::uint64_t>(e.A) << 32 | static_cast<std::uint64_t>(e.B) << 48);
    }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    // The event at index, as it was pushed.
    InputEvent operator[](std::size_t index) const {
        const std::uint64_t r = records_[index];
        InputEvent e;
        e.Time = HighAt(index) << TimeLowBits | (r >> KindBits & TimeLowMask);
        e.Kind = static_cast<EventKind>(r & KindMask);
        e.A = static_cast<std::uint16_t>(r >> 32);
        e.B = static_cast<std::uint16_t>(r >> 48);
        return e;
    }
    InputEvent front() const { return (*this)[0]; }
    InputEvent back() const { return (*this)[records_.size() - 1]; }

    // Reads the events in order; each one is unpacked as it is read, so it is a value, not a reference.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = InputEvent;
        using difference_type = std::ptrdiff_t;
        using reference = InputEvent;
        using pointer = void;

        const_iterator() = default;
        InputEvent operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class EventList;
        const_iterator(const EventList* list, std::size_t index) : list_(list), index_(index) {}
        const EventList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, records_.size()}; }

    std::vector<InputEvent> ToVector() const { return {begin(), end()}; }

    // The packing is the same for the same events, so equal lists have equal records.
    friend bool operator==(const EventList&, const EventList&) = default;
    friend bool operator==(const EventList& list, const std::vector<InputEvent>& events) {
        return list.size() == events.size() && std::equal(events.begin(), events.end(), list.begin());
    }

private:
    // A record: the kind in the low 3 bits, then the low 29 bits of the time (six days of milliseconds),
    // A in bits 32..47, B in bits 48..63.
    static constexpr unsigned KindBits = 3;
    static constexpr std::uint64_t KindMask = (1u << KindBits) - 1;
    static constexpr unsigned TimeLowBits = 29;
    static constexpr std::uint64_t TimeLowMask = (std::uint64_t{1} << TimeLowBits) - 1;
    static_assert(static_cast<unsigned>(EventKind::Quit) <= KindMask, "every kind fits its 3 bits");

    // The rest of the times, Time >> 29, change rarely (times in a script never go back, and a game of six
    // days is long), so they are kept once for each run of records that shares them: a run starts at
    // First; the records before the first run have 0.
    struct Run {
        std::size_t First;
        std::uint64_t High;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::uint64_t HighAt(std::size_t index) const {
        if (runs_.empty() || index < runs_.front().First) return 0;
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                            [](std::size_t i, const Run& run) { return i < run.First; });
        return std::prev(after)->High;
    }

    std::vector<std::uint64_t> records_;
    std::vector<Run> runs_;
};

}  // namespace platform
