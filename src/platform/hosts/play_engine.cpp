// SPDX-License-Identifier: MIT
#include "platform/hosts/play_engine.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/delivery.hpp"
#include "platform/crt.hpp"

namespace platform {

namespace {
constexpr std::uint64_t NanosPerMs = 1'000'000;

InputEvent ButtonEvent(std::uint64_t stamp, ButtonChange change) {
    return {stamp, change.Down ? EventKind::Down : EventKind::Up, change.Button, 0};
}
}  // namespace

PlayEngine::PlayEngine(PlayHooks& host, PlayRules rules, std::optional<EventList> playback)
    : clock_(host), hooks_(host), rules_(rules), snapshots_(rules.SnapshotEveryMs) {
    // The test-only rate is kept to what a test may ask for: a rate of 0 would stop the game's clock.
    rate_ = static_cast<std::uint64_t>(std::clamp(rules_.ClockRate, 1, 64));
    if (playback) {
        playing_ = true;
        recording_ = std::move(*playback);
        feed_ = ScriptFeed(recording_);
        control_ = PlaybackControl(PlaybackControl::LengthOf(recording_));
    }
}

std::uint64_t PlayEngine::Now() {
    return clock_.Now() * rate_;
}

bool PlayEngine::WaitUntil(std::uint64_t deadline, std::uint64_t slice) {
    // The engine's deadline on the real clock, rounded up: a faster clock must not end a pause early.
    const std::uint64_t real = (deadline + rate_ - 1) / rate_;
    const std::uint64_t now = clock_.Now();
    const std::uint64_t cap = slice > UINT64_MAX - now ? UINT64_MAX : now + slice;
    return clock_.WaitUntil(std::min(real, cap));
}

std::uint64_t PlayEngine::Stamp() {
    return mode_ == Mode::LivePause ? StampAt(clock_.Now()) : stamp_;
}

std::uint64_t PlayEngine::StampAt(std::uint64_t at) {
    if (mode_ != Mode::LivePause) return stamp_;
    std::uint64_t t = at * rate_;
    // While the clock stands every event is stamped with the moment it began to stand.
    if (holdFrom_) t = std::min(t, *holdFrom_);
    const std::uint64_t resumed = t0_ + held_;
    const std::uint64_t elapsed = t > resumed ? (t - resumed) / NanosPerMs : 0;
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    return pauseStart_ + std::min<std::uint64_t>(elapsed, pauseMs_ - 1u);
}

bool PlayEngine::Button(ButtonChange change, bool held, std::uint64_t stamp) {
    if (!held) {
        DeliverEvent(ButtonEvent(stamp, change));
        return true;
    }
    clicks_.Arrive(change);
    return DeliverHeldClicks(stamp);
}

bool PlayEngine::DeliverHeldClicks(std::uint64_t stamp) {
    bool delivered = false;
    while (const auto change = clicks_.Next(frames_)) {
        DeliverEvent(ButtonEvent(stamp, *change));
        delivered = true;
    }
    return delivered;
}

void PlayEngine::Pause(std::uint64_t start, std::uint16_t ms) {
    StartResume();
    if (playing_)
        PlaybackPause(start, ms);
    else
        LivePause(start, ms);
    mode_ = Mode::Fixed;
    stamp_ = start + ms;
}

std::uint64_t PlayEngine::WaitForInput(std::uint64_t now) {
    mode_ = Mode::Fixed;
    stamp_ = now;
    StartResume();
    return playing_ ? PlaybackWait(now) : LiveWait(now);
}

std::optional<std::uint64_t> PlayEngine::HoldDue(std::optional<std::uint64_t> end) {
    if (!end && !rules_.HoldInWaits) return std::nullopt;
    const std::optional<std::uint64_t> since = hooks_.HeldSince();
    if (!since) return std::nullopt;
    const std::uint64_t at = *since * rate_;
    // Gone only after the pause had ended (its wake came late): the pause is over, and the next one stands
    // still from its start.
    if (end && at >= *end && !rules_.HoldPastPauseEnd) return std::nullopt;
    return at;
}

void PlayEngine::LivePause(std::uint64_t start, std::uint16_t ms) {
    mode_ = Mode::LivePause;
    pauseStart_ = start;
    pauseMs_ = ms;
    t0_ = Now();
    // The time the clock stood in this pause is no part of it: the pause goes on after it for what it had left.
    held_ = 0;
    holdFrom_.reset();
    const std::uint64_t span = ms * NanosPerMs;
    for (;;) {
        // Clicks held back since the last frame ended go first: they came before anything handled now.
        DeliverHeldClicks(Stamp());
        clock_.Pump();
        const std::uint64_t resumed = t0_ + held_;
        if (!hooks_.Quitting()) {
            if (const auto since = HoldDue(resumed + span)) held_ += Hold(std::max(resumed, *since), *since);
        }
        hooks_.Tick(Stamp());
        // Once a quit is asked the rest of the pause is not waited for: the frame loop ends at its next
        // test, and a long pace must not hold the program up.
        if (hooks_.Quitting()) return;
        const std::uint64_t deadline = t0_ + held_ + span;
        if (Now() >= deadline) break;
        WaitUntil(deadline, rules_.PauseSlice);
    }
    hooks_.PauseTimed(ms, (t0_ + held_) / rate_, clock_.Now());
}

std::uint64_t PlayEngine::Hold(std::uint64_t from, std::uint64_t since) {
    holdFrom_ = from;
    hooks_.HoldBegan();
    // Asleep in the event queue: no frame runs and nothing is presented until the player is back. The
    // machine's keys and a close are handled as ever.
    while (!hooks_.Quitting() && hooks_.HeldSince()) WaitUntil(Now() + rules_.HoldSlice * rate_, rules_.HoldSlice);
    const std::uint64_t back = Now();
    holdFrom_.reset();
    hooks_.HoldEnded(since / rate_, back / rate_);
    return back > from ? back - from : 0;
}

std::uint64_t PlayEngine::LiveWait(std::uint64_t now) {
    for (;;) {
        // No frame runs in this wait, so clicks held for one go now.
        bool delivered = false;
        while (const auto change = clicks_.NextAnyway(frames_)) {
            DeliverEvent(ButtonEvent(now, *change));
            delivered = true;
        }
        if (delivered && rules_.HeldClicksEndWait) return now;
        if (hooks_.Quitting()) return now;
        if (const auto since = HoldDue(std::nullopt)) {
            const std::uint64_t from = Now();
            Hold(from, *since);
            continue;
        }
        if (hooks_.Tick(now)) return now;
        if (WaitUntil(Now() + rules_.WaitSlice * rate_, rules_.WaitSlice)) return now;
    }
}

void PlayEngine::FrameEnded(std::uint64_t frame) {
    frames_ = frame;
    if (!playing_) return;
    // Frame 0 is a game run again from its start: a seek to the start lands there, before anything is drawn.
    position_ = GameTime();
    KeepFrameIfDue(frame);
    if (seekTo_ && position_ >= *seekTo_) {
        Land();
        // A seek made while paused stays paused on the very frame it landed on: the picture --shot writes
        // for that frame, before the next frame draws anything.
        stamp_ = position_;
        if (frame > 0 && control_.Paused()) HoldPlayback();
    }
    // An unseen run would tell where it stands at every second of game time it passes.
    if (!seekTo_) hooks_.ShowPlayback(false);
    // Between two frames, where the live game's pauses and waits take over from the playback's.
    if (liveAsked_ && !seekTo_ && !resumeTo_) GoLive();
}

bool PlayEngine::QuitRequested(std::uint64_t now) {
    return ended_ || (playing_ && feed_.QuitDue(now));
}

void PlayEngine::PlaybackPause(std::uint64_t start, std::uint16_t ms) {
    mode_ = Mode::Fixed;
    const std::uint64_t total = ms * NanosPerMs;
    // The game time this pause has let pass; it grows by the real time at the speed of the moment, and not
    // while the playback is paused. A late wake's overrun (up to MaxOwed) is the next pause's already.
    std::uint64_t done = std::min(total, owed_);
    owed_ -= done;
    std::uint64_t last = Now();
    const std::uint64_t t0 = last;
    bool timed = control_.SpeedStep() == 0;
    // Events are delivered by game time, so the speed changes when they arrive, never what the game sees.
    auto reached = [&] { return start + std::min<std::uint64_t>(done / NanosPerMs, ms - 1u); };
    for (;;) {
        stamp_ = reached();
        if (!seekTo_) clock_.Pump();
        RestartIfAsked();
        if (seekTo_) {
            // Unseen and unwaited, as on the virtual clock, up to the seek's target.
            feed_.DeliverDue(start + ms);
            position_ = start + ms;
            LookWhileSeeking();
            return;
        }
        if (control_.Paused() && !hooks_.Quitting()) {
            HoldPlayback();
            timed = false;
            last = Now();
            continue;
        }
        const std::uint64_t now = Now();
        const std::uint64_t passed = done + control_.GameSpan(now - last);
        if (passed > total) owed_ = std::min(passed - total, rules_.MaxOwed);
        done = std::min(total, passed);
        last = now;
        if (control_.SpeedStep() != 0) timed = false;
        feed_.DeliverDue(reached() + 1);
        position_ = reached();
        hooks_.ShowPlayback(false);
        if (hooks_.Quitting()) return;
        if (done >= total) break;
        stamp_ = reached();
        WaitUntil(now + control_.RealSpan(total - done), rules_.PlaybackSlice);
    }
    feed_.DeliverDue(start + ms);
    position_ = start + ms;
    // The timing log measures the pauses that should last their own length.
    if (timed) hooks_.PauseTimed(ms, t0 / rate_, clock_.Now());
}

std::uint64_t PlayEngine::PlaybackWait(std::uint64_t now) {
    if (feed_.Empty() && liveAsked_) {
        // Nothing is left to play: the player's input is what the game waits for.
        GoLive();
        return LiveWait(now);
    }
    if (feed_.Empty()) {
        ended_ = true;
        return now;
    }
    const std::uint64_t due = std::max(now, feed_.Next().Time);
    const std::uint64_t total = (due - now) * NanosPerMs;
    std::uint64_t done = 0;
    std::uint64_t last = Now();
    while (!seekTo_ && done < total) {
        if (hooks_.Quitting()) return now;
        if (control_.Paused()) {
            HoldPlayback();
            last = Now();
            continue;
        }
        stamp_ = now + done / NanosPerMs;
        WaitUntil(Now() + control_.RealSpan(total - done), rules_.PlaybackSlice);
        const std::uint64_t at = Now();
        done = std::min(total, done + control_.GameSpan(at - last));
        last = at;
        position_ = now + done / NanosPerMs;
        hooks_.ShowPlayback(false);
    }
    RestartIfAsked();
    if (seekTo_) LookWhileSeeking();
    while (!feed_.Empty() && feed_.Next().Time <= due) feed_.DeliverNext();
    position_ = due;
    // A seek to the report's time lands on the report.
    if (seekTo_ && due >= *seekTo_) Land();
    return due;
}

void PlayEngine::HoldLastPicture() {
    if (!playing_ || hooks_.Closed()) return;
    // A seek still under way at the end has nothing left to land on: the run it was part of is over.
    seekTo_.reset();
    nextLook_.reset();
    dismissed_ = false;
    holdingLast_ = true;
    hooks_.LastPictureHeld(true);
    // Asleep in the event queue, as while the viewer has the playback paused: the window's own keys and a
    // close are handled as ever, and any other key or a click ends the hold.
    while (!dismissed_ && !hooks_.Closed()) WaitUntil(Now() + rules_.HoldSlice * rate_, rules_.HoldSlice);
    holdingLast_ = false;
    hooks_.LastPictureHeld(false);
}

void PlayEngine::HoldPlayback() {
    owed_ = 0;
    hooks_.ShowPlayback(true);
    // A seek runs unseen to its target even from a pause, and is paused again once it lands there.
    while (control_.Paused() && !seekTo_ && !hooks_.Quitting()) WaitUntil(Now() + rules_.HoldSlice * rate_, rules_.HoldSlice);
    hooks_.ShowPlayback(true);
}

void PlayEngine::PlaybackKeyPressed(PlaybackKey key, bool repeat) {
    if (key == PlaybackKey::TakeOver) {
        if (repeat || hooks_.Quitting() || holdingLast_ || liveAsked_) return;
        // The frame under way ends as the recording has it, and the game goes on live from its end; a
        // paused playback runs on for that frame.
        liveAsked_ = LiveReason::TakenOver;
        if (control_.Paused()) control_.TogglePause();
        hooks_.ShowPlayback(true);
        return;
    }
    // An arrow held down seeks on and on; Space and the speed keys act once a press.
    if (repeat && !PlaybackControl::RepeatsWhileHeld(key)) return;
    // Once the run is over nothing is left to pause or seek: its outputs are finished.
    if (hooks_.Quitting() || holdingLast_) return;
    // Seeks during a seek go on from where it goes.
    const PlaybackAction action = control_.Press(key, seekTo_.value_or(position_));
    if (action.What == PlaybackAction::Kind::Seek)
        Seek(action.Target);
    else
        hooks_.ShowPlayback(true);
}

void PlayEngine::SeekTo(std::uint64_t target) {
    if (holdingLast_) return;
    target = std::min(target, control_.Length());
    if (target != seekTo_.value_or(position_)) Seek(target);
}

void PlayEngine::TogglePlaybackPause() {
    control_.TogglePause();
    hooks_.ShowPlayback(true);
}

void PlayEngine::Seek(std::uint64_t target) {
    const bool back = target < position_;
    if (back && !RestartAllowed()) {
        hooks_.SeekBackRefused();
        return;
    }
    if (!seekTo_) {
        seek_ = SeekNote{false, frames_, position_, 0, 0};
        NoteSeek(seek_);
    }
    seekTo_ = target;
    if (!rules_.LookAtSeekStart) nextLook_ = clock_.Now() + rules_.SeekLookEvery;
    if (!back && !JumpFor(target)) return;
    restartAsked_ = true;
    if (rules_.RestartAtOnce) RestartIfAsked();
}

void PlayEngine::RestartIfAsked() {
    if (!restartAsked_) return;
    restartAsked_ = false;
    // The seek's target may have moved since it was asked (a key held down): the kept frame end is chosen
    // for where it goes now. A seek on that has no kept frame end ahead any more just runs on.
    const std::uint64_t target = seekTo_.value_or(0);
    const KeptFrame* kept = MachineSnapshotsBuilt ? snapshots_.Before(target) : nullptr;
    if (kept && target > position_ && kept->Machine.Time <= position_) return;
    if (kept) {
        // The machine goes back (or on) to that frame's end, and the recording's events on from there: the
        // feed holds the same events, only its place changes.
        feed_.GoOnFrom(kept->Feed);
        frames_ = kept->Machine.Frame;
        position_ = kept->Machine.Time;
        stamp_ = position_;
        owed_ = 0;
        RequestRestart(&kept->Machine);
    }
    // The game cannot run backwards: it runs again from its start, unseen, as a fresh process would run it,
    // and the recording is played again from its first event.
    feed_ = ScriptFeed(recording_);
    frames_ = 0;
    position_ = 0;
    RequestRestart();
}

void PlayEngine::KeepFrameIfDue(std::uint64_t frame) {
    // A playback whose seeks cannot go back (an output written as it goes) keeps nothing: it only seeks on,
    // where a frame end kept ahead of it never exists.
    if (!MachineSnapshotsBuilt || !playing_ || frame == 0 || !RestartAllowed() || !CanKeepMachine() ||
        !snapshots_.Due(position_))
        return;
    snapshots_.Keep({KeepMachine(frame), feed_.Where()});
}

const KeptFrame* PlayEngine::JumpFor(std::uint64_t target) const {
    if (!MachineSnapshotsBuilt) return nullptr;
    const KeptFrame* kept = snapshots_.Before(target);
    return kept && kept->Machine.Time > position_ ? kept : nullptr;
}

void PlayEngine::LookWhileSeeking() {
    const std::uint64_t now = clock_.Now();
    if (nextLook_ && now < *nextLook_) return;
    nextLook_ = now + rules_.SeekLookEvery;
    stamp_ = position_;
    hooks_.LookWhileSeeking();
    RestartIfAsked();
}

void PlayEngine::Land() {
    seekTo_.reset();
    nextLook_.reset();
    owed_ = 0;
    position_ = GameTime();
    seek_.Landed = true;
    seek_.ToFrame = frames_;
    seek_.ToTime = position_;
    hooks_.Landed();
    NoteSeek(seek_);
    hooks_.ShowPlayback(true);
}

void PlayEngine::ResumeAt(std::uint64_t target) {
    if (!playing_) return;
    liveAsked_ = LiveReason::Resumed;
    resumeTo_ = target;
}

void PlayEngine::StartResume() {
    if (!resumeTo_) return;
    const std::uint64_t target = *resumeTo_;
    resumeTo_.reset();
    // Told as a seek, so that the outputs know the frames run unseen; a game left at its very start has
    // nothing to run.
    if (target > position_) Seek(target);
}

void PlayEngine::GoLive() {
    // A resume's run may reach a wait with its recording spent before its target: the seek lands there.
    if (seekTo_) Land();
    GoneLive note;
    note.Why = liveAsked_.value_or(LiveReason::TakenOver);
    note.Frame = frames_;
    note.Time = GameTime();
    note.Played = feed_.Handed();
    liveAsked_.reset();
    playing_ = false;
    mode_ = Mode::Fixed;
    owed_ = 0;
    hooks_.WentLive();
    NoteGoneLive(note);
}

}  // namespace platform
