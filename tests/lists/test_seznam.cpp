// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lists/seznam.hpp"
#include "support/probe_object.hpp"

namespace {

using lists::Seznam;
using lists::Uzel;
using testsupport::Probe;
using Log = std::vector<std::string>;

// Appends probes with the ids "1" to "n".
void Fill(Seznam& list, int n, Log& log) {
    // Ids count up from 1, so an item's id equals the position that GoTo takes for it: n = 3
    // appends "1", "2" and "3", and n = 0 appends nothing. The probes write to the log again when
    // they are destroyed, so a test must declare its log before its list; locals die in reverse
    // order.
    for (int i = 1; i <= n; ++i) list.Append(std::make_unique<Probe>(std::to_string(i), log));
}

std::vector<std::string> Ids(const Seznam& list) {
    std::vector<std::string> ids;
    // The cast is unchecked. It holds because the lists in these tests are filled with probes, and
    // a copied list with clones of them; an item of another class here would be undefined
    // behaviour.
    list.ForEachItem([&](const objects::Bod& item) { ids.push_back(static_cast<const Probe&>(item).Id); });
    return ids;
}

// Where the cursor is: an item's id, "tail" or "null".
std::string Cursor(const Seznam& list) {
    // The order of the tests matters. An uninitialised list has both Current and Tail null and
    // must answer "null", and the sentinel carries no item, so it has to be ruled out before a
    // probe is looked up in the node.
    if (list.CurrentNode() == nullptr) return "null";
    if (list.CurrentNode() == list.Tail) return "tail";
    return testsupport::ProbeIn(list.CurrentNode()).Id;
}

class SeznamTest : public ::testing::Test {
protected:
    // The node counter is shared by the whole program, so each test measures against the value
    // found at its start instead of assuming zero.
    void SetUp() override { baseNodes = Uzel::LiveCount; }
    int baseNodes = 0;
};

TEST_F(SeznamTest, DefaultConstructedListIsNotYetInitialised) {
    Seznam list;
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Tail, nullptr);
    EXPECT_EQ(list.Current, nullptr);
    // Walking a list whose Head is null visits nothing, so it needs no Init beforehand.
    EXPECT_TRUE(Ids(list).empty());
    EXPECT_EQ(Uzel::LiveCount, baseNodes);
}

TEST_F(SeznamTest, FreshListHoldsOnlyTheSentinel) {
    Seznam list;
    list.Init();
    EXPECT_EQ(list.CurrentNode(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    ASSERT_NE(list.Tail, nullptr);
    EXPECT_EQ(list.First(), list.Tail);
    EXPECT_EQ(list.Tail->Next, nullptr);
    EXPECT_EQ(list.Tail->Item, nullptr);
    EXPECT_EQ(Uzel::LiveCount, baseNodes + 1);
    // Count walks with the cursor itself and leaves it on the sentinel, which the last check
    // shows. That is why the check for a null cursor stands before this call.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrentNode(), list.Tail);
}

TEST_F(SeznamTest, FirstAppendTurnsTheSentinelIntoTheItemsNode) {
    Log log;
    Seznam list;
    list.Init();
    // Taken before the append, so that the test can tell a node reused in place from a newly
    // linked one. The item goes into the old sentinel and a fresh sentinel is linked behind it.
    Uzel* const head = list.First();
    auto item = std::make_unique<Probe>("1", log);
    // The address must be read before the move, because the unique_ptr is null afterwards.
    const objects::Bod* const raw = item.get();
    list.Append(std::move(item));
    EXPECT_EQ(list.First(), head);
    EXPECT_EQ(head->Item.get(), raw);
    EXPECT_NE(list.Tail, head);
    EXPECT_EQ(head->Next.get(), list.Tail);
    EXPECT_EQ(list.Tail->Item, nullptr);
    EXPECT_EQ(list.Tail->Next, nullptr);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.CurrentNode(), nullptr) << "Append does not move the cursor";
    // A list of n items owns n + 1 nodes: here one for the item and one for the new sentinel.
    EXPECT_EQ(Uzel::LiveCount, baseNodes + 2);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(log.empty()) << "nothing is shown or hidden";
}

TEST_F(SeznamTest, AppendAfterCountLeavesTheCursorOnTheNewItem) {
    Log log;
    Seznam list;
    list.Init();
    Fill(list, 2, log);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Cursor(list), "tail");
    // The cursor stands on the sentinel after Count, and Append fills that very node. The pointer
    // does not change, yet it now names item "3". With the cursor on "1", the next append happens
    // elsewhere and the cursor still reads "1".
    list.Append(std::make_unique<Probe>("3", log));
    EXPECT_EQ(Cursor(list), "3");
    list.GoTo(1);
    list.Append(std::make_unique<Probe>("4", log));
    EXPECT_EQ(Cursor(list), "1");
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(SeznamTest, GoToOnThreeItems) {
    Log log;
    Seznam list;
    list.Init();
    Fill(list, 3, log);
    // Numbers below 1 stop at the first item and numbers past the end stop at the sentinel; with
    // three items, 4 and 32767, the largest 16-bit value, both give "tail".
    const struct {
        std::int16_t n;
        const char* cursor;
    } cases[] = {{1, "1"}, {2, "2"}, {3, "3"}, {4, "tail"}, {0, "1"}, {-7, "1"}, {32767, "tail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Without this reset a case could pass on the cursor left by the one before: 0 and -7 both
        // expect "1".
        list.Current = nullptr;
        list.GoTo(c.n);
        EXPECT_EQ(Cursor(list), c.cursor);
    }
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SeznamTest, DeleteCurrentHidesThenDestroysAndMovesTheCursor) {
    // After a deletion the cursor goes to the predecessor, as when deleting 2 of 3 gives "1". The
    // head has none, so its successor takes over: deleting 1 of 3 gives "2", and deleting a sole
    // item gives the sentinel.
    const struct {
        int items;
        std::int16_t at;
        std::vector<std::string> left;
        const char* cursor;
    } cases[] = {
        {3, 1, {"2", "3"}, "2"},
        {3, 2, {"1", "3"}, "1"},
        {3, 3, {"1", "2"}, "2"},
        {1, 1, {}, "tail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, deleting " << c.at);
        Log log;
        Seznam list;
        list.Init();
        Fill(list, c.items, log);
        list.GoTo(c.at);
        // The id has to be read now, since the probe no longer exists after the deletion.
        const std::string removed = Cursor(list);
        list.DeleteCurrent();
        EXPECT_EQ(log, (Log{"hide " + removed, "done " + removed}));
        EXPECT_EQ(Ids(list), c.left);
        EXPECT_EQ(Cursor(list), c.cursor);
        EXPECT_EQ(list.IsEmpty(), c.left.empty());
        // There were items + 1 nodes with the sentinel, so releasing one leaves exactly c.items: 4
        // become 3 in the first case.
        EXPECT_EQ(Uzel::LiveCount, baseNodes + c.items) << "one node released";
    }
}

TEST_F(SeznamTest, DeleteCurrentOnAnEmptyListDoesNothing) {
    Seznam list;
    list.Init();
    list.DeleteCurrent();
    EXPECT_EQ(list.CurrentNode(), nullptr);
    // Moves the cursor from null to the sentinel, so that the second DeleteCurrent meets the other
    // state an empty list can be in.
    list.Count();
    list.DeleteCurrent();
    EXPECT_EQ(list.CurrentNode(), list.Tail);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Uzel::LiveCount, baseNodes + 1);
}

TEST_F(SeznamTest, HideAllHidesInOrderAndEndsOnTheSentinel) {
    Log log;
    Seznam list;
    list.Init();
    list.HideAll();
    EXPECT_EQ(list.CurrentNode(), nullptr) << "an empty list keeps its cursor";
    Fill(list, 3, log);
    list.HideAll();
    EXPECT_EQ(log, (Log{"hide 1", "hide 2", "hide 3"}));
    EXPECT_EQ(Cursor(list), "tail");
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SeznamTest, DoneDestroysFromHeadWithoutHidingAndReleasesEveryNode) {
    Log log;
    Seznam list;
    list.Init();
    Fill(list, 3, log);
    // The cursor is put in the middle to show that Done starts from the head wherever the cursor
    // stands.
    list.GoTo(2);
    EXPECT_EQ(Uzel::LiveCount, baseNodes + 4);
    list.Done();
    EXPECT_EQ(log, (Log{"done 1", "done 2", "done 3"}));
    EXPECT_EQ(Uzel::LiveCount, baseNodes);
    // All three pointers are null again, the same state as a list on which Init was never called.
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Tail, nullptr);
    EXPECT_EQ(list.Current, nullptr);
}

TEST_F(SeznamTest, ListsStillInUseAreReleasedByTheDestructorAndByInit) {
    Log log;
    {
        Seznam list;
        list.Init();
        Fill(list, 2, log);
    }
    EXPECT_EQ(log, (Log{"done 1", "done 2"}));
    EXPECT_EQ(Uzel::LiveCount, baseNodes);

    log.clear();
    {
        Seznam list;
        list.Init();
        Fill(list, 2, log);
        list.Done();
        // Drops the entries made by Done, so that anything logged from here to the end of the
        // block could come only from the destructor.
        log.clear();
    }
    EXPECT_TRUE(log.empty()) << "a list already done is not released twice";

    Seznam list;
    list.Init();
    Fill(list, 2, log);
    // Init on a list in use first releases the old nodes, then makes a new sentinel, so one node
    // remains above the base count.
    list.Init();
    EXPECT_EQ(log, (Log{"done 1", "done 2"}));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.CurrentNode(), nullptr);
    EXPECT_EQ(Uzel::LiveCount, baseNodes + 1);
}

TEST_F(SeznamTest, ForEachItemWalksInOrderWithoutMovingTheCursor) {
    Log log;
    Seznam list;
    list.Init();
    Fill(list, 3, log);
    list.GoTo(2);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Cursor(list), "2");
    EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

TEST_F(SeznamTest, ACopyHoldsClonesInOrderWithTheCursorOnTheSamePlaceAndDrawsNothing) {
    // The cursor null, on the head, on a middle node, on the sentinel; an empty list; one never initialised.
    const struct {
        int items;
        int goTo;  // -1: left null after Init; 0: Count (the sentinel); n: GoTo(n)
        const char* cursor;
    } cases[] = {{3, -1, "null"}, {3, 1, "1"}, {3, 2, "2"}, {3, 0, "tail"}, {0, -1, "null"}, {0, 0, "tail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        SCOPED_TRACE(c.goTo);
        Log log;
        Seznam original;
        original.Init();
        Fill(original, c.items, log);
        if (c.goTo == 0) original.Count();
        if (c.goTo > 0) original.GoTo(static_cast<std::int16_t>(c.goTo));
        // Confirms the starting position itself, so that a later mismatch in the copy can be
        // blamed on CopyFrom.
        ASSERT_EQ(Cursor(original), c.cursor);
        // One item shown, so that the copies are seen to keep each item's visibility.
        if (c.items > 0) original.First()->Item->Visible = true;
        log.clear();

        Seznam copy;
        copy.Init();
        Fill(copy, 2, log);  // whatever the copy held before is released
        copy.CopyFrom(original);
        EXPECT_EQ(Ids(copy), Ids(original));
        EXPECT_EQ(Cursor(copy), c.cursor);
        EXPECT_NE(copy.First(), original.First());
        std::vector<bool> visible;
        copy.ForEachItem([&](const objects::Bod& item) { visible.push_back(item.IsVisible()); });
        std::vector<bool> visibleBefore;
        original.ForEachItem([&](const objects::Bod& item) { visibleBefore.push_back(item.IsVisible()); });
        EXPECT_EQ(visible, visibleBefore);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "done". A "hide" entry would mean that copying had touched the screen.
        for (const std::string& line : log) EXPECT_EQ(line.rfind("done", 0), 0u) << "only the old items went";
        // Both lists own items + 1 nodes: 8 in total for three items, 2 for an empty list. The
        // three nodes the copy held before are gone.
        EXPECT_EQ(Uzel::LiveCount, baseNodes + 2 * (c.items + 1));
    }
    EXPECT_EQ(Uzel::LiveCount, baseNodes);

    Seznam never;
    Seznam copy;
    copy.Init();
    // Copying from an uninitialised list releases the copy's own sentinel and leaves the copy
    // uninitialised too.
    copy.CopyFrom(never);
    EXPECT_EQ(copy.Head, nullptr);
    EXPECT_EQ(copy.Tail, nullptr);
    EXPECT_EQ(Uzel::LiveCount, baseNodes);
}

}  // namespace
