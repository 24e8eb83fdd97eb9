// SPDX-License-Identifier: MIT
#include "run/outputs/clip_progress.hpp"

#include <cstdio>
#include <utility>

#include "system/standard_streams.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// The first line waits this long, so that a short clip shows none; then each waits the interval.
constexpr auto FirstAfter = std::chrono::milliseconds(500);
constexpr auto Interval = std::chrono::milliseconds(250);

// "1:23" or "1:02:03" of game time.
std::string GameClock(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    const auto two = [](std::uint64_t n) {
        std::string text = std::to_string(n);
        if (n < 10) text.insert(text.begin(), '0');
        return text;
    };
    if (seconds >= 3600)
        return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

std::string Mebibytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

}  // namespace

std::string ClipProgressLine(const std::string& name, const ClipStanding& standing) {
    std::string line = name + ": ";
    if (standing.Length > 0) {
        // A seek or the report's last frames may run past the recording's last event: never over 100 %.
        const std::uint64_t at = standing.GameTime < standing.Length ? standing.GameTime : standing.Length;
        line += texts::Format(texts::Tr("%s %% of %s of game"),
                              {std::to_string(at * 100 / standing.Length), GameClock(standing.Length)});
    } else {
        line += texts::Format(texts::Tr("%s of game"), {GameClock(standing.GameTime)});
    }
    return line + ", " + Mebibytes(standing.Bytes);
}

ClipProgress::ClipProgress(std::string name)
    : name_(std::move(name)), terminal_(sys::IsTerminal(2)), started_(Clock::now()), next_(started_ + FirstAfter) {}

ClipProgress::~ClipProgress() {
    Erase();
}

void ClipProgress::Update(const ClipStanding& standing) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    next_ = now + Interval;
    // The line is written over the last one from its start and what was longer is cleared after it.
    const std::string line = "\rvrtulnik: " + ClipProgressLine(name_, standing) + "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ClipProgress::Erase() {
    if (!shown_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace run
