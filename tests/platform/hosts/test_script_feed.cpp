// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/hosts/script_feed.hpp"
#include "platform/input_event.hpp"
#include "platform/mouse_driver.hpp"

namespace {

using platform::EventKind;
using platform::InputEvent;
using platform::ScriptFeed;

// Drives a ScriptFeed over hand-written event lists and checks the result on three sides: the
// events an observer sees, the keystrokes waiting in the keyboard buffer, and the position and
// buttons of the mouse driver. No clock runs here: a test moves time by passing a bound to
// DeliverDue, or ignores time with DeliverNext. Quits travel in the same list but reach neither
// the observer nor the devices, and show only through QuitDue. Keyboard, mouse driver and observer
// are shared by the whole process, so the fixture resets them around each test.
InputEvent Key(std::uint64_t t, std::uint8_t c) { return {t, EventKind::Key, c, 0}; }
InputEvent QuitAt(std::uint64_t t) { return {t, EventKind::Quit, 0, 0}; }

class Feed : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetCrt();
        platform::ResetMouseDriver();
        // The lambda holds this, so it must be taken out again before the fixture is destroyed.
        platform::SetDeliveryObserver([this](const InputEvent& e) { delivered.push_back(e); });
    }
    void TearDown() override {
        platform::SetDeliveryObserver({});
        platform::ResetMouseDriver();
        platform::ResetCrt();
    }
    // Reading removes the keys, so a test can ask once; a second call gives an empty string until
    // more are delivered.
    static std::string KeysWaiting() {
        std::string keys;
        while (platform::KeyPressed()) keys += static_cast<char>(platform::ReadKey());
        return keys;
    }
    std::vector<InputEvent> delivered;
};

TEST_F(Feed, DeliverDueHandsOutExactlyTheEventsStampedBeforeItsBound) {
    const std::vector<InputEvent> script = {Key(0, 'a'), Key(54, 'b'), Key(55, 'c'), Key(109, 'd'), Key(110, 'e'),
                                            Key(1000, 'f')};
    ScriptFeed feed(script);
    // Consecutive pauses [0, 55), [55, 110), [110, 110), [110, 111).
    const struct {
        std::uint64_t end;
        std::size_t deliveredSoFar;
    } steps[] = {{0, 0}, {55, 2}, {110, 4}, {110, 4}, {111, 5}, {999, 5}, {1001, 6}};
    // The bound is exclusive: at 55 the keys stamped 0 and 54 are out, while the one stamped 55
    // waits for the next bound. Passing 110 twice must not repeat anything, and the key stamped
    // 110 comes only with 111.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.end);
        feed.DeliverDue(step.end);
        EXPECT_EQ(delivered, std::vector<InputEvent>(script.begin(), script.begin() + static_cast<long>(step.deliveredSoFar)))
            << "each event keeps its own time stamp";
        // The keys are left unread inside the loop, so the number waiting grows with the prefix
        // delivered.
        EXPECT_EQ(platform::KeystrokesWaiting(), static_cast<int>(step.deliveredSoFar));
    }
    EXPECT_TRUE(feed.Empty());
    EXPECT_TRUE(feed.AllInputDelivered());
    EXPECT_EQ(KeysWaiting(), "abcdef");
}

TEST_F(Feed, EventsDueTogetherArriveInFileOrder) {
    const std::vector<InputEvent> script = {Key(20, 'x'), {20, EventKind::Move, 300, 100}, {20, EventKind::Down, 1, 0},
                                            {20, EventKind::Extended, 72, 0}, Key(20, 'y'), {20, EventKind::Up, 1, 0},
                                            {20, EventKind::Move, 301, 99}};
    ScriptFeed feed(script);
    // 21 is the lowest bound that takes in events stamped 20.
    feed.DeliverDue(21);
    EXPECT_EQ(delivered, script);
    // The extended key reads back as two characters, a zero and then its code 72. The string is
    // built from a list because a zero would end a plain literal.
    EXPECT_EQ(KeysWaiting(), (std::string{'x', '\0', 72, 'y'}));
    EXPECT_EQ(platform::DriverX(), 301);
    EXPECT_EQ(platform::DriverY(), 99);
}

TEST_F(Feed, MouseEventsReachTheDriver) {
    // The largest 16-bit coordinate must come back as 65535 and not as a negative number. Buttons
    // are numbers in the events and bits in the driver: button 2 sets bit value 4, and releasing
    // button 0 turns 7 into 2 | 4.
    ScriptFeed feed({{0, EventKind::Move, 65535, 40000}, {1, EventKind::Down, 0, 0}, {2, EventKind::Down, 2, 0},
                     {3, EventKind::Down, 1, 0}, {4, EventKind::Up, 0, 0}});
    const struct {
        std::uint64_t end;
        std::uint16_t buttons;
    } steps[] = {{1, 0}, {2, 1}, {3, 1 | 4}, {4, 1 | 2 | 4}, {5, 2 | 4}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.end);
        feed.DeliverDue(step.end);
        EXPECT_EQ(platform::DriverX(), 65535);
        EXPECT_EQ(platform::DriverY(), 40000);
        EXPECT_EQ(platform::DriverButtons(), step.buttons);
    }
}

TEST_F(Feed, NextAndDeliverNextWalkTheScriptWhateverTheTime) {
    const std::vector<InputEvent> script = {Key(500, 'p'), QuitAt(600), {9000, EventKind::Move, 4, 5}};
    ScriptFeed feed(script);
    ASSERT_FALSE(feed.Empty());
    EXPECT_EQ(feed.Next(), script[0]);
    feed.DeliverNext();
    EXPECT_EQ(delivered, std::vector<InputEvent>{script[0]});
    EXPECT_EQ(KeysWaiting(), "p");
    EXPECT_EQ(feed.Next(), script[1]);
    feed.DeliverNext();
    EXPECT_EQ(delivered.size(), 1u) << "a quit is noted, not delivered";
    // The quit is stamped 600, yet it is due at time 0, because DeliverNext has already taken it.
    EXPECT_TRUE(feed.QuitDue(0)) << "once taken, a quit stays due";
    EXPECT_EQ(feed.Next(), script[2]);
    EXPECT_FALSE(feed.AllInputDelivered());
    feed.DeliverNext();
    EXPECT_EQ(delivered, (std::vector<InputEvent>{script[0], script[2]}));
    EXPECT_EQ(platform::DriverX(), 4);
    EXPECT_TRUE(feed.Empty());
    EXPECT_TRUE(feed.AllInputDelivered());
}

TEST_F(Feed, AnEmptyScriptHasNothingToGive) {
    ScriptFeed feed;
    EXPECT_TRUE(feed.Empty());
    EXPECT_TRUE(feed.AllInputDelivered());
    // The largest possible bound must also return at once when there is nothing to walk through.
    feed.DeliverDue(UINT64_MAX);
    EXPECT_FALSE(feed.QuitDue(UINT64_MAX));
    EXPECT_TRUE(delivered.empty());
}

// The two bounds differ: DeliverDue stops short of its bound, while QuitDue includes the time it
// is given.
TEST_F(Feed, QuitIsDueFromItsOwnTimeOn) {
    ScriptFeed feed({Key(100, 'k'), QuitAt(300), Key(400, 'z')});
    feed.DeliverDue(275);
    EXPECT_FALSE(feed.QuitDue(275));
    EXPECT_FALSE(feed.QuitDue(299));
    // The pause [275, 300) ends exactly at the quit: the loop test at 300 takes it.
    feed.DeliverDue(300);
    EXPECT_TRUE(feed.QuitDue(300));
    EXPECT_TRUE(feed.QuitDue(301));
    EXPECT_FALSE(feed.Empty()) << "the key after the quit is still to come";
    EXPECT_EQ(feed.Next(), Key(400, 'z'));
    EXPECT_EQ(KeysWaiting(), "k");
}

TEST_F(Feed, AQuitDueNowIsTakenEvenBehindInputStampedNow) {
    // The pause [245, 300) leaves the key stamped 300 for the next one; the quit stamped 300 is due at the
    // loop test at 300 all the same.
    ScriptFeed feed({Key(300, 'k'), QuitAt(300)});
    feed.DeliverDue(300);
    // The key is still first in the list, so the front entry alone cannot answer this question.
    EXPECT_TRUE(feed.QuitDue(300));
}

TEST_F(Feed, AQuitInsideAPauseIsTakenThereWithoutStoppingTheEventsAfterIt) {
    ScriptFeed feed({QuitAt(10), Key(20, 'a'), QuitAt(30), Key(40, 'b')});
    feed.DeliverDue(55);
    EXPECT_TRUE(feed.Empty());
    EXPECT_TRUE(feed.QuitDue(55));
    EXPECT_EQ(delivered, (std::vector<InputEvent>{Key(20, 'a'), Key(40, 'b')}));
}

TEST_F(Feed, AllInputDeliveredIgnoresTheQuitsLeft) {
    ScriptFeed feed({Key(0, 'a'), {1, EventKind::Move, 1, 1}, QuitAt(5000)});
    EXPECT_FALSE(feed.AllInputDelivered());
    // The move stamped 1 is not yet due at bound 1, so input is left; bound 2 takes it and leaves
    // just the quit.
    feed.DeliverDue(1);
    EXPECT_FALSE(feed.AllInputDelivered());
    feed.DeliverDue(2);
    EXPECT_TRUE(feed.AllInputDelivered());
    EXPECT_FALSE(feed.Empty());
    EXPECT_FALSE(feed.QuitDue(4999));
}

TEST_F(Feed, KeystrokesAFullBufferDropsStillCountAsDelivered) {
    std::vector<InputEvent> script;
    // Three keys more than the buffer holds, all due together and with no read in between.
    for (int i = 0; i < platform::KeyBufferSize + 3; ++i) script.push_back(Key(7, static_cast<std::uint8_t>('a' + i)));
    ScriptFeed feed(script);
    feed.DeliverDue(8);
    EXPECT_TRUE(feed.AllInputDelivered());
    EXPECT_EQ(delivered.size(), script.size());
    EXPECT_EQ(platform::KeystrokesWaiting(), platform::KeyBufferSize);
}

}  // namespace
