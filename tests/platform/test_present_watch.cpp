// SPDX-License-Identifier: MIT
#include "platform/present_watch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::DirtyRect;
using platform::Framebuffer;
using platform::PixelRect;
using platform::ScreenChange;

// A change as it was handed over, kept past the present (its tiles are the services' until the next).
struct Seen {
    std::string Who;
    DirtyRect Drawn;
    DirtyRect Differs;
    std::vector<PixelRect> Tiles;
    std::uint64_t Time = 0;

    bool SameChange(const Seen& other) const {
        const auto same = [](const DirtyRect& a, const DirtyRect& b) {
            return a.Empty() ? b.Empty() : a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
        };
        return same(Drawn, other.Drawn) && same(Differs, other.Differs) && Tiles == other.Tiles;
    }
};

Seen Keep(std::string who, const ScreenChange& change, std::uint64_t time) {
    return {std::move(who), change.Drawn, change.Differs, {change.Tiles.begin(), change.Tiles.end()}, time};
}

class RecordingHost final : public platform::Host {
public:
    explicit RecordingHost(std::vector<Seen>& log) : log_(log) {}
    bool Open(platform::Adapter) override { return true; }
    void Close() override {}
    void Present(const Framebuffer&, const ScreenChange& change) override { log_.push_back(Keep("host", change, 0)); }
    void Pause(std::uint64_t, std::uint16_t) override {}
    std::uint64_t WaitForInput(std::uint64_t now) override { return now; }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t) override { return false; }

private:
    std::vector<Seen>& log_;
};

class RecordingWatcher final : public platform::PresentWatcher {
public:
    RecordingWatcher(std::vector<Seen>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnPresent(const Framebuffer&, const ScreenChange& change, std::uint64_t time) override {
        log_.push_back(Keep(name_, change, time));
    }

private:
    std::vector<Seen>& log_;
    std::string name_;
};

class PresentWatch : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ForgetPresentedScreen();
        screen.Resize(96, 40);
    }
    void TearDown() override { platform::ForgetPresentedScreen(); }
    // Draws colour at (x, y) as the painter does, growing the dirty box.
    void Draw(int x, int y, std::uint8_t colour) { screen.Set(x, y, colour); }
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (const Seen& s : log) order.push_back(s.Who);
        return order;
    }

    Framebuffer screen;
    std::vector<Seen> log;
};

TEST_F(PresentWatch, EveryWatcherSeesEachPresentAfterTheHostWithTheSameChange) {
    RecordingHost host(log);
    platform::WantScreenChanges();
    RecordingWatcher first(log, "first");
    RecordingWatcher second(log, "second");
    platform::AddPresentWatcher(&first);
    platform::AddPresentWatcher(&second);
    platform::PresentScreen(host, screen, 0);
    Draw(40, 9, 5);
    Draw(41, 9, 0);  // drawn, but as it was
    platform::PresentScreen(host, screen, 55);
    EXPECT_TRUE(screen.Dirty.Empty()) << "the changes are forgotten once handed over";
    EXPECT_EQ(Order(), (std::vector<std::string>{"host", "first", "second", "host", "first", "second"}));
    for (std::size_t i = 0; i < log.size(); i += 3) {
        EXPECT_TRUE(log[i].SameChange(log[i + 1]) && log[i].SameChange(log[i + 2])) << "present " << i / 3;
        EXPECT_EQ(log[i + 1].Time, log[i + 2].Time);
    }
    EXPECT_EQ(log[4].Time, 55u);
    // What was drawn, narrowed to what differs: one pixel, in its tile.
    EXPECT_EQ(log[3].Drawn.x0, 40);
    EXPECT_EQ(log[3].Drawn.x1, 41);
    EXPECT_EQ(log[3].Differs.x0, 40);
    EXPECT_EQ(log[3].Differs.x1, 40);
    EXPECT_EQ(log[3].Differs.y0, 9);
    EXPECT_EQ(log[3].Tiles, (std::vector<PixelRect>{{40, 9, 2, 1}}));

    // A watcher removed sees no more; the others go on in their order.
    platform::RemovePresentWatcher(&first);
    log.clear();
    Draw(0, 0, 3);
    platform::PresentScreen(host, screen, 110);
    EXPECT_EQ(Order(), (std::vector<std::string>{"host", "second"}));
    platform::RemovePresentWatcher(&second);
    platform::RemovePresentWatcher(&second);  // harmless once more
    platform::StopWantingScreenChanges();
}

TEST_F(PresentWatch, NothingIsComparedWhileNobodyAsksAndTheFirstComparedPresentIsWhole) {
    RecordingHost host(log);
    // Asked for and given back before: the copy of the screen exists, and is left behind.
    platform::WantScreenChanges();
    platform::StopWantingScreenChanges();
    Draw(10, 10, 4);
    platform::PresentScreen(host, screen, 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Drawn.x0, 0);
    EXPECT_EQ(log[0].Drawn.x1, 95) << "the whole new screen was drawn";
    EXPECT_TRUE(log[0].Differs.Empty());
    EXPECT_TRUE(log[0].Tiles.empty());

    // A watcher that asks from now on: the copy of the screen is behind, so its first change is the whole screen.
    RecordingWatcher watcher(log, "watcher");
    platform::AddPresentWatcher(&watcher);
    platform::WantScreenChanges();
    Draw(20, 20, 6);
    platform::PresentScreen(host, screen, 10);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].Differs.x0, 0);
    EXPECT_EQ(log[2].Differs.y0, 0);
    EXPECT_EQ(log[2].Differs.x1, 95);
    EXPECT_EQ(log[2].Differs.y1, 39);
    // And after it, only what changed.
    Draw(20, 20, 7);
    platform::PresentScreen(host, screen, 20);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4].Differs.x0, 20);
    EXPECT_EQ(log[4].Differs.x1, 20);
    platform::StopWantingScreenChanges();
    // Given back: where drawing happened, and nothing compared.
    Draw(30, 30, 2);
    platform::PresentScreen(host, screen, 30);
    ASSERT_EQ(log.size(), 7u);
    EXPECT_TRUE(log[6].Differs.Empty());
    EXPECT_TRUE(log[6].Tiles.empty());
    EXPECT_EQ(log[6].Drawn.x0, 30);
    platform::RemovePresentWatcher(&watcher);
}

TEST_F(PresentWatch, AHostThatAsksGetsTheTilesWithNoWatcher) {
    RecordingHost host(log);
    platform::WantScreenChanges();
    platform::PresentScreen(host, screen, 0);
    // A new screen is all colour 0, as the copy starts: nothing differs.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].Tiles.empty());
    Draw(95, 39, 1);
    platform::PresentScreen(host, screen, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].Tiles, (std::vector<PixelRect>{{95, 39, 1, 1}}));
    platform::StopWantingScreenChanges();
}

}  // namespace
