// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/event_list.hpp"
#include "platform/input_event.hpp"

namespace {

using platform::EventKind;
using platform::EventList;
using platform::InputEvent;

// Largest 64-bit time. In Awkward the event after it is at 3 << 40, so the list must also take a
// huge step back from this value.
constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();

// Every kind, the widest arguments, and times on both sides of the packing's 29-bit step, going back
// as well as forward (a list keeps what it is given, even where a script could not say it).
std::vector<InputEvent> Awkward() {
    // Order matters here: ComparesByItsEvents changes entry 6 by index, and neighbours are paired
    // so that times rise, stay equal and fall. (1 << 29) - 1 followed by 1 << 29 sits right at the
    // packing step, and 1 << 29 followed by 5 goes back across it.
    return {
        {0, EventKind::Move, 65535, 65535},
        {1, EventKind::Down, 2, 0},
        {(1ull << 29) - 1, EventKind::Up, 1, 7},
        {1ull << 29, EventKind::Key, 255, 65535},
        {1ull << 29, EventKind::Extended, 0, 0},
        {5, EventKind::Quit, 0, 0},
        {9223372036854775807ull, EventKind::Move, 0, 1},
        {Max, EventKind::Quit, 65535, 0},
        {3ull << 40, EventKind::Key, 'a', 0},
        {3ull << 40, EventKind::Move, 12, 34},
    };
}

TEST(EventList, GivesBackEveryEventAsItWasPushed) {
    const std::vector<InputEvent> events = Awkward();
    EventList list;
    for (const InputEvent& e : events) list.push_back(e);
    ASSERT_EQ(list.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(list[i], events[i]) << "event " << i;
    EXPECT_EQ(list.ToVector(), events);
    EXPECT_EQ(list.front(), events.front());
    EXPECT_EQ(list.back(), events.back());

    std::vector<InputEvent> read;
    // Walking the iterators must give the same sequence as indexing and ToVector do above.
    for (const InputEvent e : list) read.push_back(e);
    EXPECT_EQ(read, events);
}

TEST(EventList, ComparesByItsEvents) {
    const std::vector<InputEvent> events = Awkward();
    const EventList list(events);
    EXPECT_EQ(list, events);
    EXPECT_EQ(list, EventList(events));

    std::vector<InputEvent> later = events;
    // Entry 6 goes from 2^63 - 1 to 2^63, which is well defined for an unsigned time. One changed
    // time must be enough to make the lists unequal.
    later[6].Time += 1;
    EXPECT_FALSE(list == later);
    EXPECT_NE(list, EventList(later));

    // A strict prefix: every event it has matches, so only the length can tell the two apart.
    const std::vector<InputEvent> shorter(events.begin(), events.end() - 1);
    EXPECT_FALSE(list == shorter);
    EXPECT_NE(list, EventList(shorter));
}

TEST(EventList, StartsEmptyAndTakesABracedList) {
    const EventList none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.begin(), none.end());

    const EventList two{{10, EventKind::Key, 'x', 0}, {20, EventKind::Quit, 0, 0}};
    EXPECT_FALSE(two.empty());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(two, (std::vector<InputEvent>{{10, EventKind::Key, 'x', 0}, {20, EventKind::Quit, 0, 0}}));
}

}  // namespace
