// SPDX-License-Identifier: MIT
#pragma once
// A clip of the run as an animated GIF: every present one image of what it changed, each held for the game
// time until the next, in the 16 default colours.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/painter/framebuffer.hpp"
#include "platform/present_watch.hpp"
#include "run/images/gif_encoder.hpp"
#include "run/files/output_file.hpp"

namespace run {

// The largest --gif-scale: an EGA screen is then 5120x5600, far below the format's 65535.
constexpr int MaxGifScale = 8;

// The GIF pixels one screen pixel becomes at scale: scale across, and down either the same or twice that,
// whichever makes the picture's width over height nearer 4:3, the shape every monitor of the day gave each
// mode. VGA's 640x480 is 4:3 as it is; EGA's 640x350 is 1.83 as it is and 0.91 with its rows doubled, the
// latter 0.42 from 1.33 against 0.50, so EGA's rows are doubled at every scale.
constexpr GifPixels GifPixelSize(int width, int height, int scale) {
    // |w/h - 4/3| against |w/2h - 4/3|, both times 6h: 2|3w - 4h| against |3w - 8h|.
    const auto distance = [](long long a) { return a < 0 ? -a : a; };
    const long long w = width;
    const long long h = height;
    const bool doubled = distance(3 * w - 8 * h) < 2 * distance(3 * w - 4 * h);
    return GifPixels{scale, doubled ? 2 * scale : scale};
}

// Watches the presents and writes them as they come; the file appears under its name only when Finish has
// written it whole.
class GifClip final : public platform::PresentWatcher {
public:
    GifClip() = default;
    GifClip(const GifClip&) = delete;
    GifClip& operator=(const GifClip&) = delete;

    // Starts the clip at path, each screen pixel a GifPixelSize block at scale (1 to MaxGifScale); false with
    // "PATH: why" when the file cannot be made, or the line to print when this build makes no GIF.
    bool Open(const std::string& path, int scale, std::string& error);
    // Writes the image before this one, now that its time is known, and keeps this one's change.
    void OnPresent(const platform::Framebuffer& screen, const platform::DirtyRect& changed,
                   std::uint64_t time) override;
    // Holds the last image until game time end and puts the file under its name; false with "PATH: why", and
    // then nothing is left under path (also when no screen was ever shown).
    bool Finish(std::uint64_t end, std::string& error);

private:
    // Writes the waiting image with the hold that brings the clip to game time until; a game time that went
    // back (the run started again) adds nothing.
    void WritePending(std::uint64_t until);
    // Writes one image of shown_; false once the file has failed.
    bool Put(const platform::DirtyRect& box, std::uint64_t hold);

    OutputFile file_;
    std::string path_;
    int scale_ = 1;
    GifEncoder encoder_;
    bool started_ = false;  // the first present has fixed the screen's size and begun the file
    bool failed_ = false;   // a write failed: nothing more is encoded, Finish reports it
    platform::Framebuffer shown_;  // the screen as the clip shows it after the waiting image
    platform::DirtyRect pending_;  // the waiting image's box of shown_
    std::uint64_t pendingTime_ = 0;
    std::uint64_t clipMs_ = 0;       // the clip's own time at the waiting image, in milliseconds
    std::uint64_t writtenCs_ = 0;    // the holds written so far, in hundredths of a second
};

}  // namespace run
