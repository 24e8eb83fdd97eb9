// SPDX-License-Identifier: MIT
// The play engine on a fake clock: real time passes only when the engine waits, and the player's doings
// are scripted at moments of that clock, so that every pause, hold and seek is exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/host.hpp"
#include "platform/hosts/play_engine.hpp"
#include "platform/input_event.hpp"
#include "platform/live_play.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/restart.hpp"

namespace {

using platform::ButtonChange;
using platform::EventKind;
using platform::EventList;
using platform::InputEvent;
using platform::PlaybackKey;
using platform::PlayEngine;
using platform::PlayRules;

constexpr std::uint64_t Ms = 1'000'000;
// The fake clock's start: any moment but zero.
constexpr std::uint64_t Origin = 5'000 * Ms;

// A clock that stands until the engine waits, with the player's doings scripted on it; and the hooks,
// which note what the engine told the host.
class FakeHost : public platform::PlayHooks {
public:
    std::uint64_t now = Origin;
    // Real times (from Origin) at which something happens, in order.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> script;
    std::optional<std::uint64_t> awaySince;  // the clock's time
    bool quit = false;
    int landed = 0;
    int refused = 0;
    std::vector<std::uint64_t> holdsEnded;  // from Origin
    std::vector<bool> lastPictureHeld;      // what LastPictureHeld was told, in order
    // As the window: a playback that has played everything stops the loops' waits, but is no close.
    bool playbackEndQuits = false;
    PlayEngine* engine = nullptr;

    void At(std::uint64_t ms, std::function<void()> what) { script.emplace_back(Origin + ms * Ms, std::move(what)); }
    std::uint64_t Elapsed() const { return now - Origin; }

    std::uint64_t Now() override { return now; }
    bool WaitUntil(std::uint64_t deadline) override {
        // A real clock always moves on, if only a little.
        const std::uint64_t until = std::max(now + 1, deadline);
        if (!script.empty() && script.front().first <= until) {
            now = std::max(now, script.front().first);
            Pump();
            return false;
        }
        now = until;
        return false;
    }
    void Pump() override {
        while (!script.empty() && script.front().first <= now) {
            auto what = std::move(script.front().second);
            script.pop_front();
            what();
        }
    }
    bool Quitting() override { return quit || (playbackEndQuits && engine->PlaybackEnded()); }
    bool Closed() override { return quit; }
    void LastPictureHeld(bool began) override { lastPictureHeld.push_back(began); }
    std::optional<std::uint64_t> HeldSince() override { return awaySince; }
    void HoldEnded(std::uint64_t, std::uint64_t back) override { holdsEnded.push_back(back - Origin); }
    void Landed() override { ++landed; }
    void SeekBackRefused() override { ++refused; }
    void WentLive() override { ++wentLive; }
    int wentLive = 0;

    // The player's key, stamped as a host stamps what arrives now.
    void Key(std::uint8_t code) { platform::DeliverEvent({engine->Stamp(), EventKind::Key, code, 0}); }
    void GoAway() { awaySince = now; }
    void ComeBack() { awaySince.reset(); }
};

// The game's side: Delay moves the game's clock through the host, as the game's pauses do.
class EngineHost : public platform::Host {
public:
    explicit EngineHost(PlayEngine& engine) : engine_(engine) {}
    bool Open(platform::Adapter) override { return true; }
    void Close() override {}
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override {}
    void Pause(std::uint64_t start, std::uint16_t ms) override { engine_.Pause(start, ms); }
    std::uint64_t WaitForInput(std::uint64_t now) override { return engine_.WaitForInput(now); }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t now) override { return engine_.QuitRequested(now); }
    void FrameEnded(std::uint64_t frame) override { engine_.FrameEnded(frame); }

private:
    PlayEngine& engine_;
};

// The window's rules, at a clock rate.
PlayRules WindowLike(int rate = 1) {
    PlayRules rules;
    rules.ClockRate = rate;
    return rules;
}

// The page's rules: a hold only for an absence that began before the pause's end, none in a wait.
PlayRules PageLike() {
    PlayRules rules;
    rules.HoldSlice = 50 * Ms;
    rules.PauseSlice = UINT64_MAX;
    rules.PlaybackSlice = 50 * Ms;
    rules.WaitSlice = 10 * Ms;
    rules.HoldPastPauseEnd = false;
    rules.HoldInWaits = false;
    rules.HeldClicksEndWait = true;
    rules.RestartAtOnce = false;
    rules.LookAtSeekStart = false;
    rules.MaxOwed = 100 * Ms;
    return rules;
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetCrt();
        platform::ResetMouseDriver();
        platform::SetDeliveryObserver([this](const InputEvent& e) { delivered.push_back(e); });
        platform::SetSeekObserver([this](const platform::SeekNote& n) { seeks.push_back(n); });
        platform::SetLiveObserver([this](const platform::GoneLive& n) { lives.push_back(n); });
        platform::AllowRestart(true);
    }
    void TearDown() override {
        platform::SetHost(nullptr);
        platform::SetDeliveryObserver({});
        platform::SetSeekObserver({});
        platform::SetLiveObserver({});
        platform::AllowRestart(true);
        platform::ResetMouseDriver();
        platform::ResetCrt();
    }
    PlayEngine& Make(PlayRules rules, std::optional<EventList> playback = std::nullopt) {
        engine.emplace(fake, rules, std::move(playback));
        fake.engine = &*engine;
        host.emplace(*engine);
        platform::SetHost(&*host);
        return *engine;
    }
    std::vector<std::uint64_t> Stamps() const {
        std::vector<std::uint64_t> stamps;
        for (const InputEvent& e : delivered) stamps.push_back(e.Time);
        return stamps;
    }

    FakeHost fake;
    std::optional<PlayEngine> engine;
    std::optional<EngineHost> host;
    std::vector<InputEvent> delivered;
    std::vector<platform::SeekNote> seeks;
    std::vector<platform::GoneLive> lives;
};

TEST_F(Engine, ALivePauseTakesItsGameTimeOverTheClockRateAndStampsInputByWhenItCame) {
    const struct {
        int rate;
        std::uint16_t ms;
        std::vector<std::uint64_t> keysAtMs;  // real time into the pause
        std::uint64_t realMs;                 // how long the pause took
        std::vector<std::uint64_t> stamps;    // game time, the pause starting at 1000
    } cases[] = {
        {1, 100, {0, 30, 99}, 100, {1000, 1030, 1099}},
        {1, 1, {0}, 1, {1000}},
        // The test-only clock rate: game time passes N times faster than real time.
        {4, 100, {5, 20}, 25, {1020, 1080}},
        {64, 640, {3, 9}, 10, {1192, 1576}},
        // A key in the pause's last moment is stamped within it, never at its end.
        {2, 10, {4}, 5, {1008}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + ", " + std::to_string(c.ms) + " ms");
        fake = FakeHost{};
        delivered.clear();
        PlayEngine& e = Make(WindowLike(c.rate));
        for (std::uint64_t at : c.keysAtMs) fake.At(at, [this] { fake.Key('a'); });
        e.Pause(1000, c.ms);
        EXPECT_EQ(fake.Elapsed(), c.realMs * Ms);
        EXPECT_EQ(Stamps(), c.stamps);
    }
}

TEST_F(Engine, TheClockStandsWhileThePlayerIsAwayAndThePauseGoesOnForWhatItHadLeft) {
    const struct {
        std::string name;
        PlayRules rules;
        std::uint64_t awayMs, backMs;  // real time into a pause of 100 ms from game time 1000
        std::uint64_t realMs;          // how long the pause took
        std::size_t holds;             // how many holds it had
        std::optional<std::uint64_t> awayKey;  // the stamp of a key 10 ms after the player left
        std::optional<std::uint64_t> backKey;  // the stamp of a key 1 ms after the player came back
    } cases[] = {
        {"away in the pause", WindowLike(), 30, 530, 600, 1, 1030, 1031},
        {"away at its start", WindowLike(), 0, 250, 350, 1, 1000, 1001},
        {"the page away in the pause", PageLike(), 30, 530, 600, 1, 1030, 1031},
        // The window notices an absence at its last look, after the pause's end, and holds that pause; the
        // page leaves it to the next pause.
        {"the window away just after the end", WindowLike(), 100, 400, 400, 1, 1099, std::nullopt},
        {"the page away just after the end", PageLike(), 100, 400, 100, 0, std::nullopt, std::nullopt},
        // At four times the speed: 10 ms real are 40 ms of the game; the pause's 100 ms take 25 ms.
        {"at four times the speed", WindowLike(4), 10, 110, 125, 1, 1040, 1044},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        delivered.clear();
        PlayEngine& e = Make(c.rules);
        fake.At(c.awayMs, [this] { fake.GoAway(); });
        // A key while away is stamped with the moment the clock stood (the window drops it; the page's
        // queue would not deliver it at all).
        fake.At(c.awayMs + 10, [this] { fake.Key('x'); });
        fake.At(c.backMs, [this] { fake.ComeBack(); });
        fake.At(c.backMs + 1, [this] { fake.Key('y'); });
        e.Pause(1000, 100);
        EXPECT_EQ(fake.Elapsed(), c.realMs * Ms);
        ASSERT_EQ(fake.holdsEnded.size(), c.holds);
        if (c.holds > 0) {
            EXPECT_EQ(fake.holdsEnded[0], c.backMs * Ms);
        }
        std::vector<std::uint64_t> stamps;
        if (c.awayKey) stamps.push_back(*c.awayKey);
        if (c.backKey) stamps.push_back(*c.backKey);
        EXPECT_EQ(Stamps(), stamps);
    }
}

TEST_F(Engine, AWindowThatNeverWasAwayWaitsForInputAndAnAbsenceHoldsTheWaitOnlyInTheWindow) {
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "page");
        fake = FakeHost{};
        delivered.clear();
        // The wait ends when a host's tick gives the game input; here the key comes through the script.
        PlayEngine& e = Make(window ? WindowLike() : PageLike());
        fake.At(0, [this] { fake.GoAway(); });
        fake.At(300, [this] { fake.ComeBack(); });
        fake.At(400, [this] { fake.quit = true; });
        EXPECT_EQ(e.WaitForInput(777), 777u);
        EXPECT_EQ(fake.holdsEnded.size(), window ? 1u : 0u);
        EXPECT_GE(fake.Elapsed(), 400 * Ms);
    }
}

TEST_F(Engine, AHeldClickWaitsForAFrameToSeeItsPressAndAWaitForInputLetsItGo) {
    PlayEngine& e = Make(WindowLike());
    // A press and its release within one pause: the release waits for the frame that sees the press.
    fake.At(10, [&] { e.Button({0, true}, true, e.Stamp()); });
    fake.At(20, [&] { e.Button({0, false}, true, e.Stamp()); });
    e.Pause(1000, 50);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].Kind, EventKind::Down);
    EXPECT_EQ(delivered[0].Time, 1010u);
    e.FrameEnded(1);
    // The next pause gives it at its start.
    e.Pause(1050, 50);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].Kind, EventKind::Up);
    EXPECT_EQ(delivered[1].Time, 1050u);
    // A click not held goes at once; one held in a wait (no frame runs in it) goes too.
    e.Button({1, true}, false, 1100);
    EXPECT_EQ(delivered.back().Kind, EventKind::Down);
    e.Button({2, true}, true, 1100);
    e.Button({2, false}, true, 1100);
    EXPECT_EQ(delivered.size(), 4u);
    fake.At(200, [this] { fake.quit = true; });
    e.WaitForInput(1100);
    ASSERT_EQ(delivered.size(), 5u);
    EXPECT_EQ(delivered[4].Kind, EventKind::Up);
    EXPECT_EQ(delivered[4].A, 2u);
}

EventList Recording() {
    EventList events;
    for (std::uint64_t t = 1000; t <= 120'000; t += 1000) events.push_back({t, EventKind::Key, 'k', 0});
    return events;
}

TEST_F(Engine, APlaybackPauseTakesItsGameTimeAtTheViewersSpeedTimesTheClockRate) {
    const struct {
        int faster;  // presses of + (negative: of -)
        int rate;
        std::uint64_t realMs;  // for a pause of 160 ms
    } cases[] = {{0, 1, 160}, {1, 1, 80}, {4, 1, 10}, {9, 1, 10}, {-1, 1, 320}, {-2, 1, 640}, {-5, 1, 640},
                 {0, 4, 40},  {2, 4, 10}, {-2, 2, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.faster) + " steps at rate " + std::to_string(c.rate));
        fake = FakeHost{};
        PlayEngine& e = Make(WindowLike(c.rate), Recording());
        for (int i = 0; i < std::abs(c.faster); ++i)
            e.PlaybackKeyPressed(c.faster > 0 ? PlaybackKey::Faster : PlaybackKey::Slower, false);
        e.Pause(0, 160);
        EXPECT_EQ(fake.Elapsed(), c.realMs * Ms);
        EXPECT_EQ(e.Position(), 160u);
    }
}

TEST_F(Engine, APausedPlaybackHoldsItsClockAndDeliversTheRecordingByGameTime) {
    PlayEngine& e = Make(WindowLike(), Recording());
    fake.At(400, [&] { e.PlaybackKeyPressed(PlaybackKey::PauseResume, false); });
    // A held Space does not resume it.
    fake.At(450, [&] { e.PlaybackKeyPressed(PlaybackKey::PauseResume, true); });
    fake.At(3400, [&] { e.PlaybackKeyPressed(PlaybackKey::PauseResume, false); });
    e.Pause(0, 1500);
    // Its 1500 ms and the 3000 ms held; the moments between the engine's last look and the key count for
    // nothing, at most one wait's slice.
    EXPECT_GE(fake.Elapsed(), 4500 * Ms);
    EXPECT_LE(fake.Elapsed(), 4520 * Ms);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].Time, 1000u);
    EXPECT_EQ(e.Position(), 1500u);
}

TEST_F(Engine, ASeekOnRunsUnseenAndUnwaitedAndLandsAtTheFrameThatReachesIt) {
    PlayEngine& e = Make(WindowLike(), Recording());
    platform::Delay(2000);
    e.FrameEnded(1);
    EXPECT_EQ(fake.Elapsed(), 2000 * Ms);
    e.PlaybackKeyPressed(PlaybackKey::Forward, false);
    ASSERT_TRUE(e.Seeking());
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_FALSE(seeks[0].Landed);
    EXPECT_EQ(seeks[0].FromTime, 2000u);
    // Pauses take no real time while the seek runs; the frames that do not reach the target land nowhere.
    std::uint64_t frame = 1;
    while (e.Seeking()) {
        platform::Delay(700);
        e.FrameEnded(++frame);
    }
    EXPECT_EQ(fake.Elapsed(), 2000 * Ms);
    EXPECT_EQ(fake.landed, 1);
    ASSERT_EQ(seeks.size(), 2u);
    EXPECT_TRUE(seeks[1].Landed);
    EXPECT_EQ(seeks[1].ToTime, 12'500u);
    EXPECT_EQ(seeks[1].ToFrame, frame);
    EXPECT_EQ(e.Position(), 12'500u);
    // The recording's events up to there were all delivered, in order.
    EXPECT_EQ(delivered.size(), 12u);
    // Played on, in real time again.
    platform::Delay(500);
    EXPECT_EQ(fake.Elapsed(), 2500 * Ms);
}

TEST_F(Engine, ASeekBackRunsTheGameAgainOnlyWhereARestartIsAllowed) {
    const struct {
        std::string name;
        bool allowed;
        bool atOnce;
    } cases[] = {{"the window", true, true}, {"the page", true, false}, {"a run that writes a recording", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        seeks.clear();
        platform::ResetCrt();
        platform::AllowRestart(c.allowed);
        PlayRules rules = c.atOnce ? WindowLike() : PageLike();
        PlayEngine& e = Make(rules, Recording());
        platform::Delay(15'000);
        e.FrameEnded(1);
        bool restarted = false;
        try {
            e.PlaybackKeyPressed(PlaybackKey::Back, false);
            // The page's key handler cannot unwind the game: the run starts again at the next pause.
            if (c.allowed && !c.atOnce) {
                EXPECT_TRUE(e.Seeking());
            }
            platform::Delay(10);
        } catch (const platform::RestartRequest&) {
            restarted = true;
        }
        EXPECT_EQ(restarted, c.allowed);
        EXPECT_EQ(fake.refused, c.allowed ? 0 : 1);
        EXPECT_EQ(e.Seeking(), c.allowed);
        if (!c.allowed) continue;
        // The run from the start lands at the target, at 5 s; nothing of its way there took real time.
        platform::ResetCrt();
        e.FrameEnded(0);
        const std::uint64_t before = fake.Elapsed();
        std::uint64_t frame = 0;
        while (e.Seeking()) {
            platform::Delay(1000);
            e.FrameEnded(++frame);
        }
        EXPECT_EQ(fake.Elapsed(), before);
        EXPECT_EQ(e.Position(), 5000u);
        EXPECT_EQ(fake.landed, 1);
    }
}

TEST_F(Engine, APlaybacksLastPictureStaysUntilAKeyOrAClickOrAClose) {
    const struct {
        std::string name;
        bool playback;
        bool closedBefore;
        std::optional<std::uint64_t> dismissAtMs;  // the viewer's key or click, in real time
        std::optional<std::uint64_t> closeAtMs;    // the window closed, a signal
        std::uint64_t realMs;                      // how long the hold lasted
        std::vector<bool> told;
    } cases[] = {
        {"a key after three seconds", true, false, 3000, std::nullopt, 3000, {true, false}},
        {"a close before any key", true, false, 9000, 1200, 1200, {true, false}},
        {"a key at once", true, false, 0, std::nullopt, 0, {true, false}},
        {"a playback closed already", true, true, std::nullopt, std::nullopt, 0, {}},
        {"a live game", false, false, std::nullopt, std::nullopt, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        fake.playbackEndQuits = true;
        EventList recording{{100, EventKind::Key, 'k', 0}};
        PlayEngine& e = c.playback ? Make(WindowLike(), recording) : Make(WindowLike());
        if (c.playback) {
            // The recording played to its end: its last wait ends the run, and the loops stop waiting.
            e.WaitForInput(0);
            e.WaitForInput(100);
            ASSERT_TRUE(e.PlaybackEnded());
            ASSERT_TRUE(e.QuitRequested(100));
        }
        fake.quit = c.closedBefore;
        const std::uint64_t from = fake.Elapsed();
        bool heldMeanwhile = true;
        if (c.dismissAtMs) fake.At(*c.dismissAtMs + from / Ms, [&] {
            heldMeanwhile = heldMeanwhile && e.HoldingLastPicture();
            e.Dismiss();
        });
        if (c.closeAtMs) fake.At(*c.closeAtMs + from / Ms, [&] { fake.quit = true; });
        std::stable_sort(fake.script.begin(), fake.script.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        e.HoldLastPicture();
        EXPECT_EQ(fake.Elapsed() - from, c.realMs * Ms);
        EXPECT_EQ(fake.lastPictureHeld, c.told);
        EXPECT_TRUE(heldMeanwhile);
        EXPECT_FALSE(e.HoldingLastPicture());
    }
}

// The events of a list, for comparing.
std::vector<InputEvent> Events(const EventList& list) {
    return std::vector<InputEvent>(list.begin(), list.end());
}

TEST_F(Engine, TakingOverGoesLiveAtTheEndOfTheFrameUnderWayWithWhatThePlaybackGaveTheGame) {
    const struct {
        std::string name;
        bool paused;  // the viewer had paused the playback
    } cases[] = {{"playing", false}, {"paused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHost{};
        delivered.clear();
        lives.clear();
        platform::ResetCrt();
        PlayEngine& e = Make(WindowLike(), Recording());
        platform::Delay(2500);
        e.FrameEnded(1);
        if (c.paused) e.PlaybackKeyPressed(PlaybackKey::PauseResume, false);
        // T in the middle of the next frame's pause: the frame still ends as the recording has it.
        fake.At(fake.Elapsed() / Ms + 300, [&] { e.PlaybackKeyPressed(PlaybackKey::TakeOver, false); });
        platform::Delay(1000);
        ASSERT_TRUE(e.Playing());
        EXPECT_TRUE(e.GoingLive());
        e.FrameEnded(2);
        EXPECT_FALSE(e.Playing());
        EXPECT_EQ(fake.wentLive, 1);
        ASSERT_EQ(lives.size(), 1u);
        EXPECT_EQ(lives[0].Why, platform::LiveReason::TakenOver);
        EXPECT_EQ(lives[0].Frame, 2u);
        EXPECT_EQ(lives[0].Time, 3500u);
        // What the game was given: the recording's keys at 1 s, 2 s and 3 s, none after.
        EXPECT_EQ(Events(lives[0].Played), delivered);
        EXPECT_EQ(delivered.size(), 3u);
        // From here the player's input is the game's, stamped on the game's clock where the playback left it.
        const std::uint64_t before = fake.Elapsed();
        fake.At(before / Ms + 20, [this] { fake.Key('x'); });
        platform::Delay(55);
        EXPECT_EQ(fake.Elapsed() - before, 55 * Ms);
        ASSERT_EQ(delivered.size(), 4u);
        EXPECT_EQ(delivered[3].Time, 3520u);
        EXPECT_FALSE(e.QuitRequested(platform::GameTime()));
    }
}

TEST_F(Engine, AResumeRunsUnseenToItsTargetAndGoesLiveThereOrInAWaitWhenTheRecordingIsSpent) {
    // Played to 5.5 s: the frames of 700 ms land at the end of the eighth, 5.6 s.
    {
        PlayEngine& e = Make(WindowLike(), Recording());
        e.ResumeAt(5500);
        EXPECT_TRUE(e.GoingLive());
        std::uint64_t frame = 0;
        while (e.Playing()) {
            platform::Delay(700);
            e.FrameEnded(++frame);
        }
        EXPECT_EQ(fake.Elapsed(), 0u);
        EXPECT_EQ(frame, 8u);
        ASSERT_EQ(seeks.size(), 2u);
        EXPECT_TRUE(seeks[1].Landed);
        EXPECT_EQ(seeks[1].ToFrame, 8u);
        ASSERT_EQ(lives.size(), 1u);
        EXPECT_EQ(lives[0].Why, platform::LiveReason::Resumed);
        EXPECT_EQ(lives[0].Frame, 8u);
        EXPECT_EQ(lives[0].Time, 5600u);
        EXPECT_EQ(lives[0].Played.size(), 5u);
        // Live: a pause takes its real time.
        platform::Delay(100);
        EXPECT_EQ(fake.Elapsed(), 100 * Ms);
    }
    // A game left while it waited for input: the recording is spent before the target, and the wait is the
    // player's.
    fake = FakeHost{};
    seeks.clear();
    lives.clear();
    delivered.clear();
    platform::ResetCrt();
    PlayEngine& e = Make(WindowLike(), EventList{{100, EventKind::Key, 'k', 0}});
    e.ResumeAt(9000);
    // The wait ends as a host ends it; the player's key came in it.
    fake.At(40, [this] { fake.Key('y'); });
    fake.At(60, [this] { fake.quit = true; });
    EXPECT_EQ(e.WaitForInput(0), 100u);
    EXPECT_EQ(e.WaitForInput(100), 100u);
    EXPECT_FALSE(e.Playing());
    EXPECT_FALSE(e.PlaybackEnded());
    ASSERT_EQ(lives.size(), 1u);
    EXPECT_EQ(lives[0].Played.size(), 1u);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].Kind, EventKind::Key);
    EXPECT_EQ(delivered[1].A, 'y');
}

}  // namespace
