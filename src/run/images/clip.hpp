// SPDX-License-Identifier: MIT
#pragma once
// A clip of the run: every present one image of what it changed, each held for the game time until the
// next. Where, what and how long are worked out here for every format; the file is its encoder's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/painter/framebuffer.hpp"
#include "platform/present_watch.hpp"
#include "run/files/output_file.hpp"
#include "run/images/clip_encoder.hpp"

namespace run {

// The file pixels one screen pixel becomes at scale: scale across, and down either the same or twice that,
// whichever makes the picture's width over height nearer 4:3, the shape every monitor of the day gave each
// mode. VGA's 640x480 is 4:3 as it is; EGA's 640x350 is 1.83 as it is and 0.91 with its rows doubled, the
// latter 0.42 from 1.33 against 0.50, so EGA's rows are doubled at every scale.
constexpr ClipPixels ClipPixelSize(int width, int height, int scale) {
    // |w/h - 4/3| against |w/2h - 4/3|, both times 6h: 2|3w - 4h| against |3w - 8h|.
    const auto distance = [](long long a) { return a < 0 ? -a : a; };
    const long long w = width;
    const long long h = height;
    const bool doubled = distance(3 * w - 8 * h) < 2 * distance(3 * w - 4 * h);
    return ClipPixels{scale, doubled ? 2 * scale : scale};
}

// Watches the presents and hands them to its encoder as they come, each once its hold is known; the file
// appears under its name only when Finish has written it whole.
class Clip final : public platform::PresentWatcher {
public:
    // A clip in encoder's format (never null).
    explicit Clip(std::unique_ptr<ClipEncoder> encoder);
    // Asks no more for the changes.
    ~Clip() override;
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // Starts the clip at path, each screen pixel a ClipPixelSize block at scale (at least 1); false with
    // "PATH: why" when the file cannot be made.
    bool Open(const std::string& path, int scale, std::string& error);
    // Writes the image before this one, now that its time is known, and keeps this one's change.
    void OnPresent(const platform::Framebuffer& screen, const platform::ScreenChange& change,
                   std::uint64_t time) override;
    // Holds the last image until game time end and puts the file under its name; false with "PATH: why", and
    // then nothing is left under path (also when no screen was ever shown).
    bool Finish(std::uint64_t end, std::string& error);

private:
    // Keeps box of screen (inclusive, on the screen) as the waiting image.
    void Keep(const platform::Framebuffer& screen, const platform::DirtyRect& box, std::uint64_t time);
    // Writes the waiting image with the hold that brings the clip to game time until; a game time that went
    // back (the run started again) adds nothing.
    void WritePending(std::uint64_t until);
    // Writes the waiting image held for hold units; false once the file has failed.
    bool Put(std::uint64_t hold);
    // Game time in the encoder's units, rounded to the nearest.
    std::uint64_t Ticks(std::uint64_t ms) const;

    OutputFile file_;
    std::string path_;
    int scale_ = 1;
    std::unique_ptr<ClipEncoder> encoder_;
    bool started_ = false;  // the first present has fixed the screen's size and begun the file
    bool failed_ = false;   // a write failed: nothing more is encoded, Finish reports it
    int width_ = 0;         // the screen's size, which it keeps for the whole clip
    int height_ = 0;
    platform::DirtyRect pending_;             // the waiting image's box of the screen
    std::vector<std::uint8_t> pendingPixels_;  // and its pixels as they were shown
    std::uint64_t pendingTime_ = 0;
    std::uint64_t clipMs_ = 0;       // the clip's own time at the waiting image, in milliseconds
    std::uint64_t writtenTicks_ = 0;  // the holds written so far, in the encoder's units
};

}  // namespace run
