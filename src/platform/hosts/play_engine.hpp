// SPDX-License-Identifier: MIT
#pragma once
// Game time on a real clock, for every host that plays in real time: the live game's pauses and waits,
// with the clock standing while the player is away and quick clicks held for a frame, and a recording's
// playback (its pause, speeds, seeks on and back, and the landing of a seek). A host gives it a clock and a
// few hooks; what is left to the host is translating its platform's events and presenting frames.

#include <cstdint>
#include <optional>

#include "platform/event_list.hpp"
#include "platform/hosts/click_holder.hpp"
#include "platform/hosts/playback_control.hpp"
#include "platform/hosts/script_feed.hpp"
#include "platform/hosts/snapshot_store.hpp"
#include "platform/live_play.hpp"
#include "platform/restart.hpp"

namespace platform {

// The real clock a host plays on, with its platform's events. Times are nanoseconds from any fixed origin.
class PlayClock {
public:
    virtual ~PlayClock() = default;
    // The real time now.
    virtual std::uint64_t Now() = 0;
    // Waits for the platform's events until real time deadline at the latest (or less, as the platform
    // sleeps), handling those that come; true when one of them reached the game.
    virtual bool WaitUntil(std::uint64_t deadline) = 0;
    // Handles the platform's events that are pending now.
    virtual void Pump() = 0;
};

// What the engine asks of its host: the clock, and a few hooks; real times are the clock's.
class PlayHooks : public PlayClock {
public:
    // True once the loops must stop waiting (a closed window, a lost display, a signal, a playback's end).
    virtual bool Quitting() { return false; }
    // True once the program is to end now: a closed window, a lost display, a signal (a playback that has
    // played everything is no such end).
    virtual bool Closed() { return Quitting(); }
    // A playback's last picture is held from now on (began), or no more.
    virtual void LastPictureHeld(bool began) { (void)began; }
    // The real time since which the player's absence or pause holds the live game's clock, or nothing.
    virtual std::optional<std::uint64_t> HeldSince() { return std::nullopt; }
    // The live game's clock has begun to stand.
    virtual void HoldBegan() {}
    // The live game's clock goes on at real time back; it stood for the player since since (HeldSince).
    virtual void HoldEnded(std::uint64_t since, std::uint64_t back) { (void)since, (void)back; }
    // The host's own business between two waits, stamp the game time now; true when it gave the game input.
    virtual bool Tick(std::uint64_t stamp) { (void)stamp; return false; }
    // Where a playback stands has changed: told at once when now, else as often as the host likes.
    virtual void ShowPlayback(bool now) { (void)now; }
    // A seek has landed: the whole picture as the frame left it is shown.
    virtual void Landed() {}
    // During a seek's unseen run, now and then: the host lets its platform answer.
    virtual void LookWhileSeeking() {}
    // A seek back was asked for while the run may not start again.
    virtual void SeekBackRefused() {}
    // A pause of ms that was to last its own length ran from real time begin to end.
    virtual void PauseTimed(std::uint16_t ms, std::uint64_t begin, std::uint64_t end) { (void)ms, (void)begin, (void)end; }
    // The playback has become a live game (a take-over, a resume): from now on the player's input is the game's.
    virtual void WentLive() {}
};

// How a host's engine waits, and the few points where hosts differ. Spans are real nanoseconds.
struct PlayRules {
    std::uint64_t PauseSlice = 20'000'000;     // the longest single wait in a live pause
    std::uint64_t PlaybackSlice = 20'000'000;  // the longest single wait in a playback's pause or wait
    std::uint64_t HoldSlice = 250'000'000;  // the longest single wait while the clock stands
    std::uint64_t WaitSlice = 20'000'000;   // the longest single wait for input
    std::uint64_t SeekLookEvery = 50'000'000;  // how often a seek's unseen run lets the platform answer
    bool LookAtSeekStart = true;    // the first look of a seek at once (else SeekLookEvery after each seek key)
    std::uint64_t MaxOwed = 0;      // the most game time a playback pause's late wake carries into the next
    bool RestartAtOnce = true;      // a seek back starts the run again from the key's handler itself
    bool HoldPastPauseEnd = true;   // a hold noticed after the pause's end still holds that pause
    bool HoldInWaits = true;        // the player's absence holds a wait for input too
    bool HeldClicksEndWait = false; // clicks given out in a wait for input end it
    int ClockRate = 1;              // test-only: the real clock runs this many times faster for the game
    // The game time between two frame ends a playback keeps for its seeks (tests keep them closer).
    std::uint64_t SnapshotEveryMs = SnapshotStore::DefaultSpacing;
};

class PlayEngine {
public:
    // The engine of a host with its clock and hooks; with a playback, the recording it plays (real input
    // then only works the machine's keys).
    PlayEngine(PlayHooks& host, PlayRules rules, std::optional<EventList> playback);

    // Host::Pause: ms of game time from start, in real time (at a playback's speed).
    void Pause(std::uint64_t start, std::uint16_t ms);
    // Host::WaitForInput: until input came (a playback: until its next event is due); the game time after.
    std::uint64_t WaitForInput(std::uint64_t now);
    // Host::FrameEnded's part: counts the frames for the held clicks; a seek lands at a frame's end.
    void FrameEnded(std::uint64_t frame);
    // True once a playback has played everything or its scripted quit is due by game time now.
    bool QuitRequested(std::uint64_t now);

    // The game time for an event that arrives now, in the pause or wait going on.
    std::uint64_t Stamp();
    // The game time for an event that arrived at real time at in the pause going on (never before its start).
    std::uint64_t StampAt(std::uint64_t at);
    // True while a live pause goes on (not a wait, not a playback).
    bool InPause() const { return mode_ == Mode::LivePause; }

    // A button change of the player, stamped stamp: at once, or behind the click holder when held; true when
    // a change went to the game.
    bool Button(ButtonChange change, bool held, std::uint64_t stamp);
    // Gives the game the held changes that may go now, stamped stamp; true when one went.
    bool DeliverHeldClicks(std::uint64_t stamp);
    // Forgets every held click (a fresh screen).
    void ForgetClicks() { clicks_ = ClickHolder{}; }

    // True when the engine plays a recording.
    bool Playing() const { return playing_; }
    // True while a seek runs unseen to its target: nothing is presented.
    bool Seeking() const { return seekTo_.has_value(); }
    // True while the viewer holds the playback (a seek runs even from a pause).
    bool PlaybackHeld() const { return playing_ && control_.Paused() && !seekTo_; }
    // The game time the playback stands at, as shown.
    std::uint64_t Position() const { return position_; }
    // The viewer's pause, speed and the playback's length, for the host's title or controls.
    const PlaybackControl& Control() const { return control_; }
    // A playback key of the viewer; a repeat is a key held down, which only the seeks follow.
    void PlaybackKeyPressed(PlaybackKey key, bool repeat);
    // A seek to game time target, kept to the recording; nothing when the playback is there already. It
    // runs unseen from the last frame end kept before the target when there is one past where the playback
    // stands (else on from there, or from the start when the target is behind), so its cost does not grow
    // with the recording; it lands on the frame a fresh run gives.
    void SeekTo(std::uint64_t target);
    // The Pause key of a host that has one, in a playback.
    void TogglePlaybackPause();
    // True once the playback has handed out all its events and its last wait ended the run.
    bool PlaybackEnded() const { return ended_; }
    // A game left unfinished: the playback runs unseen to game time target from its first pause or wait on,
    // The frame ends a playback has kept so far, from which a seek goes on (see SeekTo).
    // True while the playback is to go live (a take-over asked for, a resume under way).
    // and the game goes on live from the first frame end at or after it (or from a wait once the recording
    // is spent).
    bool GoingLive() const { return liveAsked_.has_value(); }
    const SnapshotStore& Snapshots() const { return snapshots_; }
    void ResumeAt(std::uint64_t target);

    // The run is over, every output complete: a playback's last picture (its report) stays until the
    // viewer's key or click (Dismiss) or a close; a live game ends at once.
    void HoldLastPicture();
    // The viewer's key or click while the last picture is held: the hold ends.
    void Dismiss() { dismissed_ = true; }
    // True while HoldLastPicture holds the last picture.
    bool HoldingLastPicture() const { return holdingLast_; }

private:
    enum class Mode : std::uint8_t { Fixed, LivePause };

    // The engine's time: the clock's, ClockRate times faster.
    std::uint64_t Now();
    // Waits until engine time deadline, or slice of real time at most; true when input reached the game.
    bool WaitUntil(std::uint64_t deadline, std::uint64_t slice);
    void LivePause(std::uint64_t start, std::uint16_t ms);
    std::uint64_t LiveWait(std::uint64_t now);
    // Stands the live clock from engine time from while the player is away; the engine time it stood.
    std::uint64_t Hold(std::uint64_t from, std::uint64_t since);
    // The live clock's hold, if the player holds it now, in a pause that would end at end (none: a wait).
    std::optional<std::uint64_t> HoldDue(std::optional<std::uint64_t> end);
    void PlaybackPause(std::uint64_t start, std::uint16_t ms);
    std::uint64_t PlaybackWait(std::uint64_t now);
    // Asleep while the viewer has the playback paused, until a key goes on or seeks.
    void HoldPlayback();
    void Seek(std::uint64_t target);
    // A seek back asked for (or on, to a kept frame end ahead): the game runs again from its start or from
    // the kept frame end (does not return then).
    void RestartIfAsked();
    // A playback keeps the machine at this frame's end when one is due.
    void KeepFrameIfDue(std::uint64_t frame);
    // The kept frame end a seek to target goes on from, if it is ahead of where the playback stands.
    const KeptFrame* JumpFor(std::uint64_t target) const;
    void LookWhileSeeking();
    void Land();
    // Starts the unseen run of a resume, once the game has begun.
    void StartResume();
    // The playback ends here, at a frame's end or in a wait, and the game goes on live.
    void GoLive();

    PlayClock& clock_;
    PlayHooks& hooks_;  // the same host as clock_
    PlayRules rules_;
    std::uint64_t rate_ = 1;
    // The stamp of Fixed mode; the live pause's start, length, real start, the time held and, while held,
    // the engine time from which the clock stands.
    Mode mode_ = Mode::Fixed;
    std::uint64_t stamp_ = 0;
    std::uint64_t pauseStart_ = 0;
    std::uint16_t pauseMs_ = 0;
    std::uint64_t t0_ = 0;
    std::uint64_t held_ = 0;
    std::optional<std::uint64_t> holdFrom_;
    ClickHolder clicks_;
    std::uint64_t frames_ = 0;
    // The playback: its recording kept whole for a seek back, its events still to come, the viewer's
    // controls, where it stands, and while a seek runs unseen, the game time it runs to and where it began.
    bool playing_ = false;
    EventList recording_;
    ScriptFeed feed_;
    PlaybackControl control_;
    std::uint64_t position_ = 0;
    std::optional<std::uint64_t> seekTo_;
    SeekNote seek_;
    bool restartAsked_ = false;
    SnapshotStore snapshots_;
    std::optional<std::uint64_t> nextLook_;  // the clock's real time
    // Game time, in nanoseconds, that the last pause's late wake let pass beyond its end.
    std::uint64_t owed_ = 0;
    bool ended_ = false;
    // A take-over or a resume asked for, and the game time a resume's unseen run goes to.
    std::optional<LiveReason> liveAsked_;
    std::optional<std::uint64_t> resumeTo_;
    // The last picture's hold, and whether the viewer has ended it.
    bool holdingLast_ = false;
    bool dismissed_ = false;
};

}  // namespace platform
