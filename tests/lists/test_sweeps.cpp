// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/hra.hpp"
#include "lists/seznam.hpp"
#include "objects/bomba.hpp"
#include "objects/lod.hpp"
#include "objects/ptak.hpp"
#include "objects/raketa.hpp"
#include "objects/strela.hpp"
#include "objects/vrtulnik.hpp"
#include "platform/graph.hpp"
#include "support/fake_host.hpp"
#include "support/probe_object.hpp"

namespace {

using lists::Seznam;
using testsupport::Probe;
using Log = std::vector<std::string>;
using Make = std::unique_ptr<objects::Bod> (*)(std::int16_t, std::int16_t);

// Tests the two sweeps a list makes over its objects: moving them with removal at the field's
// edges, and colliding two lists with removal of overlapping pairs. Real figures serve where
// screen pixels or true box sizes are the evidence. Probe objects serve where call order matters,
// because they log box queries, hiding and destruction, and the helpers below reduce that log to
// comparisons, tested pairs and removals. The field edges and the hit count live in one global
// game object, so the fixture sets them before a test and puts the former values back afterwards.
template <class Kind, std::uint16_t Color>
std::unique_ptr<objects::Bod> Shown(std::int16_t x, std::int16_t y) {
    auto object = std::make_unique<Kind>(x, y, Color);
    // Moving to the point where it already stands draws the object and marks it visible. Collide
    // skips objects that are not visible, so an object that was merely constructed would not take
    // part.
    object->MoveTo(x, y);
    return object;
}

// The colour is a template argument because the function pointer type has room for the two
// coordinates alone; each constant is one instantiation.
constexpr Make Heli = Shown<objects::Vrtulnik, 14>;
constexpr Make Ship = Shown<objects::Lod, 3>;
constexpr Make Bird = Shown<objects::Ptak, 13>;
constexpr Make Rocket = Shown<objects::Raketa, 3>;
constexpr Make Bomb = Shown<objects::Bomba, 2>;
constexpr Make Shot = Shown<objects::Strela, 12>;

std::vector<std::pair<int, int>> Places(const Seznam& list) {
    std::vector<std::pair<int, int>> places;
    list.ForEachItem([&](const objects::Bod& item) { places.emplace_back(item.GetX(), item.GetY()); });
    return places;
}

std::vector<std::string> Ids(const Seznam& list) {
    std::vector<std::string> ids;
    // Valid for lists that hold Probe objects, as the cast is not checked.
    list.ForEachItem([&](const objects::Bod& item) { ids.push_back(static_cast<const Probe&>(item).Id); });
    return ids;
}

bool ScreenIsClear() {
    const auto& pixels = platform::Screen().Pixels;
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

// The box queries in the log, one comparison per entry; the two calls of a comparison may
// come in either order, so each pair is written sorted.
std::vector<std::string> Comparisons(const Log& log) {
    std::vector<std::string> calls;
    // Entries for hiding and destruction are dropped first, so the two box queries of one
    // comparison stand next to each other.
    for (const std::string& entry : log)
        if (entry.starts_with("top") || entry.starts_with("bottom") || entry.starts_with("right") ||
            entry.starts_with("left"))
            calls.push_back(entry);
    std::vector<std::string> comparisons;
    // Writing the bound as i + 1 avoids subtracting from an unsigned size, which would wrap round
    // on an empty log. "top r1" and "bottom o1" give "bottom o1 & top r1" whichever was called
    // first.
    for (std::size_t i = 0; i + 1 < calls.size(); i += 2)
        comparisons.push_back(std::min(calls[i], calls[i + 1]) + " & " + std::max(calls[i], calls[i + 1]));
    // A leftover query is kept under a label of its own, so that it makes the comparison with the
    // expected list fail instead of vanishing.
    if (calls.size() % 2 != 0) comparisons.push_back("unpaired " + calls.back());
    return comparisons;
}

// The id that follows prefix in a comparison, or "" when the prefix is not there.
std::string IdAfter(const std::string& comparison, const std::string& prefix) {
    const auto at = comparison.find(prefix);
    if (at == std::string::npos) return "";
    // The last letter of the prefix already belongs to the id, hence the - 1. In "bottom o1 & top
    // r2" the prefix "top r" is found at 12, so start is 16 and the result is "r2".
    const auto start = at + prefix.size() - 1;
    // When the id ends the string, find returns npos; the length is then huge and substr cuts it
    // at the end of the string.
    return comparison.substr(start, comparison.find(' ', start) - start);
}

// The pairs the sweep tested, as "r-o": each test of a pair opens with r's Top against o's Bottom.
std::vector<std::string> TestedPairs(const Log& log) {
    std::vector<std::string> pairs;
    for (const std::string& c : Comparisons(log)) {
        const std::string r = IdAfter(c, "top r");
        const std::string o = IdAfter(c, "bottom o");
        // Further comparisons of the same pair, such as r's Bottom with o's Top, lack at least one
        // of the two prefixes and are skipped, so a pair counts once per test.
        if (!r.empty() && !o.empty()) pairs.push_back(r + "-" + o);
    }
    return pairs;
}

// Entries of the log that remove objects.
Log Removals(const Log& log) {
    Log removals;
    for (const std::string& entry : log)
        if (entry.starts_with("hide") || entry.starts_with("done")) removals.push_back(entry);
    return removals;
}

class Sweeps : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::StartGraphics(host);
        // Must come before the assignments below, or the test values would be saved as the
        // originals.
        saved = {hra().FieldTop, hra().FieldBottom, hra().HitCount};
        hra().FieldTop = 50;
        hra().FieldBottom = 429;
        hra().HitCount = 0;
    }
    void TearDown() override {
        // The tuple of references made by tie writes the saved values straight back into the game
        // object, in the order in which SetUp stored them.
        std::tie(hra().FieldTop, hra().FieldBottom, hra().HitCount) = saved;
        // The host is a member of the fixture and dies with it, so the platform must let go of it
        // first.
        platform::SetHost(nullptr);
    }
    // Returns a reference, so assignments through it change the one shared game object.
    static game::Hra& hra() { return game::Game(); }

    testsupport::FakeHost host;
    std::tuple<std::int16_t, std::int16_t, std::int16_t> saved;
};

// ---- MoveAll ----

TEST_F(Sweeps, MoveAllKeepsTheFieldsEdgesAndRemovesOnePixelBeyond) {
    const struct {
        const char* what;
        std::int16_t x, y, dx, dy;
        bool stays;
    } cases[] = {
        {"x = 0", 5, 200, -5, 0, true},
        {"x = -1", 5, 200, -6, 0, false},
        {"x = GetMaxX", 634, 200, 5, 0, true},
        {"x = GetMaxX + 1", 634, 200, 6, 0, false},
        {"y = FieldTop", 300, 55, 0, -5, true},
        {"y = FieldTop - 1", 300, 55, 0, -6, false},
        {"y = FieldBottom", 300, 424, 0, 5, true},
        {"y = FieldBottom + 1", 300, 424, 0, 6, false},
    };
    // The reference point decides, not the figure: at x = 0 the bomb's left part lies off the
    // screen and the object still stays. The right edge is inclusive too, as 634 + 5 = 639 stays
    // and 640 goes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int nx = c.x + c.dx;
        const int ny = c.y + c.dy;
        // What the screen must show when the bomb stands at its new place.
        platform::ClearDevice();
        // The temporary object is destroyed at the end of this statement, yet its drawing remains,
        // because destruction does not hide the figure.
        Bomb(static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny));
        // A copy, since the screen is cleared and drawn on again below.
        const std::vector<std::uint8_t> atNewPlace = platform::Screen().Pixels;

        platform::ClearDevice();
        Seznam list;
        list.Init();
        list.Append(Bomb(c.x, c.y));
        list.MoveAll(c.dx, c.dy);
        if (c.stays) {
            // An assertion that stops the test, because the next line dereferences the first item,
            // and an empty list has none.
            ASSERT_EQ(Places(list), (std::vector<std::pair<int, int>>{{nx, ny}}));
            EXPECT_TRUE(list.First()->Item->IsVisible());
            EXPECT_TRUE(platform::Screen().Pixels == atNewPlace) << "erased at the old place, drawn at the new";
        } else {
            EXPECT_TRUE(list.IsEmpty());
            EXPECT_EQ(list.CurrentNode(), list.Tail);
            EXPECT_TRUE(ScreenIsClear()) << "erased where it stood, drawn nowhere";
        }
    }
}

TEST_F(Sweeps, MoveAllPassesOverTheObjectThatBecomesFirst) {
    // Rockets step 5 to the left on row 200; one at x 3 leaves the field.
    const struct {
        const char* what;
        std::vector<int> xs;
        std::vector<int> after;
    } cases[] = {
        {"p leaves: q stays put, s moves", {3, 100, 200}, {100, 195}},
        {"q leaves: p and s move", {100, 3, 200}, {95, 195}},
        {"s leaves: p and q move", {100, 200, 3}, {95, 195}},
        {"p and q would leave: q is passed over", {3, 3, 200}, {3, 195}},
        {"all would leave: q survives the pass", {3, 3, 3}, {3}},
        {"the only object leaves", {3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seznam list;
        list.Init();
        for (int x : c.xs) list.Append(Rocket(static_cast<std::int16_t>(x), 200));
        // After a removal the cursor stands on the new first node or on the predecessor, and the
        // sweep then steps on from there. With p, q and s all at 3, removing p puts the cursor on
        // q, the step goes to s, and removing s puts it back on q. The next step reaches the
        // sentinel, so q is left at 3.
        list.MoveAll(-5, 0);
        std::vector<std::pair<int, int>> expected;
        for (int x : c.after) expected.emplace_back(x, 200);
        EXPECT_EQ(Places(list), expected);
        EXPECT_EQ(list.CurrentNode(), list.Tail);
    }
}

TEST_F(Sweeps, MoveAllOnAnEmptyListLeavesTheCursor) {
    Seznam list;
    list.Init();
    list.MoveAll(-5, 5);
    // The cursor is still null as Init left it, so the sweep did not even place it on the
    // sentinel.
    EXPECT_EQ(list.CurrentNode(), nullptr);
    EXPECT_TRUE(ScreenIsClear());
}

// ---- Collide: one pair ----

TEST_F(Sweeps, CollideRemovesPairsWhoseBoxesMeetAndCountsBombsAndShots) {
    const struct {
        const char* what;
        Make r;
        int rx, ry;
        Make o;
        int ox, oy;
        bool collide, hit;
    } cases[] = {
        {"rocket's top on the helicopter's bottom row", Rocket, 95, 111, Heli, 100, 100, true, false},
        {"rocket one row lower", Rocket, 95, 112, Heli, 100, 100, false, false},
        {"rocket's bottom on the helicopter's top row", Rocket, 100, 95, Heli, 100, 100, true, false},
        {"rocket one row higher", Rocket, 100, 94, Heli, 100, 100, false, false},
        {"rocket on the tail rotor, outside the box", Rocket, 130, 100, Heli, 100, 100, false, false},
        {"shot's right on the bird's left", Shot, 100, 100, Bird, 122, 100, true, true},
        {"bird one further right", Shot, 100, 100, Bird, 123, 100, false, false},
        {"shot's left on the bird's right", Shot, 100, 100, Bird, 78, 100, true, true},
        {"bird one further left", Shot, 100, 100, Bird, 77, 100, false, false},
        {"bomb on a ship", Bomb, 100, 300, Ship, 100, 300, true, true},
        {"ship receiving a bomb", Ship, 100, 300, Bomb, 100, 300, true, true},
        {"bird receiving a shot", Bird, 100, 100, Shot, 100, 100, true, true},
        {"helicopter and ship", Heli, 100, 300, Ship, 100, 300, true, false},
        {"helicopter and bird", Heli, 100, 100, Bird, 100, 100, true, false},
        {"bird just above the helicopter, across its rotor", Heli, 100, 100, Bird, 100, 94, false, false},
        {"bomb across the ship's mast", Bomb, 90, 285, Ship, 100, 300, false, false},
    };
    // Boxes include their edges, so equal coordinates count as contact. A rocket at y 111 has its
    // top at 105, the bottom row of a helicopter at y 100; at 112 the top is 106 and misses. A
    // shot at x 100 ends at 106, where a bird at x 122 begins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ClearDevice();
        // Reset per case, since the count would otherwise add up over the table.
        hra().HitCount = 0;
        Seznam receiver;
        Seznam other;
        receiver.Init();
        other.Init();
        receiver.Append(c.r(static_cast<std::int16_t>(c.rx), static_cast<std::int16_t>(c.ry)));
        other.Append(c.o(static_cast<std::int16_t>(c.ox), static_cast<std::int16_t>(c.oy)));
        receiver.Collide(other);
        EXPECT_EQ(receiver.IsEmpty(), c.collide);
        EXPECT_EQ(other.IsEmpty(), c.collide);
        // A hit needs a bomb with a ship or a shot with a bird, in either order of the lists.
        // Pairs with the helicopter are removed as well but leave the count alone.
        EXPECT_EQ(hra().HitCount, c.hit ? 1 : 0);
        // Without a collision both figures are still drawn, so a clear screen can be expected only
        // here.
        if (c.collide) {
            EXPECT_TRUE(ScreenIsClear()) << "both figures erased";
        }
    }
}

TEST_F(Sweeps, HitCountWrapsAt16Bits) {
    // The largest signed 16-bit value: the one hit below has to carry the count round to -32768.
    hra().HitCount = 32767;
    Seznam shots;
    Seznam birds;
    shots.Init();
    birds.Init();
    shots.Append(Shot(100, 100));
    birds.Append(Bird(100, 100));
    shots.Collide(birds);
    EXPECT_EQ(hra().HitCount, -32768);
}

TEST_F(Sweeps, TestsRunInOrderAndStopAtTheFirstThatFails) {
    // Probe boxes are 4 pixels square from their reference point.
    const struct {
        const char* what;
        bool rShown, oShown;
        std::int16_t rx, ry, ox, oy;
        std::vector<std::string> comparisons;
        Log removals;
    } cases[] = {
        {"receiver not visible", false, true, 100, 100, 100, 100, {}, {}},
        {"argument not visible", true, false, 100, 100, 100, 100, {}, {}},
        {"neither visible", false, false, 100, 100, 100, 100, {}, {}},
        {"receiver below", true, true, 100, 105, 100, 100, {"bottom o & top r"}, {}},
        {"receiver above", true, true, 100, 95, 100, 100, {"bottom o & top r", "bottom r & top o"}, {}},
        {"receiver to the left", true, true, 95, 100, 100, 100,
         {"bottom o & top r", "bottom r & top o", "left o & right r"}, {}},
        {"receiver to the right", true, true, 105, 100, 100, 100,
         {"bottom o & top r", "bottom r & top o", "left o & right r", "left r & right o"}, {}},
        {"touching corners", true, true, 104, 104, 100, 100,
         {"bottom o & top r", "bottom r & top o", "left o & right r", "left r & right o"},
         {"hide r", "done r", "hide o", "done o"}},
    };
    // The expected comparisons grow by one from case to case because a failed comparison ends the
    // test of the pair. With the receiver at y 105 its top lies below the other box's bottom at
    // 104, so the remaining three are not made. At (104, 104) the corners share one point, all
    // four hold, and both objects are removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        Seznam receiver;
        Seznam other;
        receiver.Init();
        other.Init();
        auto r = std::make_unique<Probe>("r", log, c.rx, c.ry);
        auto o = std::make_unique<Probe>("o", log, c.ox, c.oy);
        // Visibility is checked ahead of the boxes, so with either probe unshown the log holds no
        // box query.
        if (c.rShown) r->Show();
        if (c.oShown) o->Show();
        receiver.Append(std::move(r));
        other.Append(std::move(o));
        // Drops whatever the set-up logged, leaving just the entries that Collide causes.
        log.clear();
        receiver.Collide(other);
        EXPECT_EQ(Comparisons(log), c.comparisons);
        EXPECT_EQ(Removals(log), c.removals) << "the receiver's object goes first";
        // The probes carry no kind name here, so even the colliding pair adds nothing to the
        // count.
        EXPECT_EQ(hra().HitCount, 0);
    }
}

// ---- Collide: the walk over two lists ----

TEST_F(Sweeps, CollideWalksAsTheCursorsFallAfterEachRemoval) {
    // Probes at the same point overlap; points 100 apart do not. Receivers are r1, r2, ...,
    // arguments o1, o2, ... in list order.
    const struct {
        const char* what;
        std::vector<int> r, o;   // x of each probe, all on row 100
        const char* rName;
        const char* oName;
        std::vector<std::string> tested;
        std::vector<std::string> rLeft, oLeft;
        int hits;
    } cases[] = {
        {"two shots on the only bird", {100, 100}, {100}, "Strela", "Ptak", {"r1-o1"}, {"r2"}, {}, 1},
        {"s1 on b1 and s2 on b2: the second pair is never tested", {100, 200}, {100, 200}, "Strela", "Ptak",
         {"r1-o1"}, {"r2"}, {"o2"}, 1},
        {"r2 on o1 and r1 on o2: o2 meets no receiver", {200, 100}, {100, 200}, "Probe", "Probe",
         {"r1-o1", "r2-o1"}, {"r1"}, {"o2"}, 0},
        {"r2 on o2 of three: r3 meets o1 again, o3 meets r1 and r3", {100, 200, 300}, {400, 200, 500}, "Probe",
         "Probe", {"r1-o1", "r2-o1", "r3-o1", "r1-o2", "r2-o2", "r3-o1", "r1-o3", "r3-o3"}, {"r1", "r3"},
         {"o1", "o3"}, 0},
        {"receiver list emptied: the rest of the arguments get empty passes", {100}, {100, 200, 300}, "Bomba",
         "Lod", {"r1-o1"}, {}, {"o2", "o3"}, 1},
        {"argument list emptied: the walk ends at once", {200, 100, 300}, {100}, "Probe", "Probe",
         {"r1-o1", "r2-o1"}, {"r1", "r3"}, {}, 0},
    };
    // The arguments form the outer walk and the receivers the inner one. When a pair is removed
    // both cursors fall back, to the predecessor or to the new first node, and then step on. In
    // the case of three, removing r2 and o2 leaves them on r1 and o1, so the inner walk goes on
    // with r3 against o1 before the outer one reaches o3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hra().HitCount = 0;
        Log log;
        Seznam receiver;
        Seznam other;
        receiver.Init();
        other.Init();
        for (std::size_t i = 0; i < c.r.size(); ++i) {
            const auto x = static_cast<std::int16_t>(c.r[i]);
            // The last argument sets the object's name. Hits are counted by that name, so probes
            // called Strela and Ptak score like the real kinds while still writing to the log.
            auto p = std::make_unique<Probe>("r" + std::to_string(i + 1), log, x, 100, c.rName);
            p->Show();
            receiver.Append(std::move(p));
        }
        for (std::size_t i = 0; i < c.o.size(); ++i) {
            const auto x = static_cast<std::int16_t>(c.o[i]);
            auto p = std::make_unique<Probe>("o" + std::to_string(i + 1), log, x, 100, c.oName);
            p->Show();
            other.Append(std::move(p));
        }
        log.clear();
        receiver.Collide(other);
        // The order of the pairs is compared too, which pins down the walk itself and not just its
        // outcome.
        EXPECT_EQ(TestedPairs(log), c.tested);
        EXPECT_EQ(Ids(receiver), c.rLeft);
        EXPECT_EQ(Ids(other), c.oLeft);
        EXPECT_EQ(hra().HitCount, c.hits);
    }
}

TEST_F(Sweeps, CollideWithAnEmptyListMovesNoCursor) {
    Log log;
    Seznam full;
    Seznam empty;
    full.Init();
    empty.Init();
    for (const char* id : {"r1", "r2"}) {
        auto p = std::make_unique<Probe>(id, log);
        p->Show();
        full.Append(std::move(p));
    }
    // Puts the cursor on a node that neither Init nor a full walk would leave it on, so that a
    // change would be noticed.
    full.GoTo(2);
    log.clear();

    // Both directions are tried, because the empty list may be the receiver or the argument.
    empty.Collide(full);
    full.Collide(empty);
    EXPECT_EQ(full.CurrentNode(), full.First()->Next.get());
    EXPECT_EQ(empty.CurrentNode(), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hra().HitCount, 0);
}

}  // namespace
