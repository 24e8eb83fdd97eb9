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

// What a clip keeps to besides the game: how long its last image stays, and how large its file may grow.
struct ClipLimits {
    std::uint64_t FinalHoldMs = 0;  // the last image is held at least this long; 0 keeps the game time exactly
    std::uint64_t MaxBytes = 0;     // the file ends, whole, before it would pass this size; 0 for no limit
};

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
    bool Open(const std::string& path, int scale, std::string& error, const ClipLimits& limits = {});
    // Writes the image before this one, now that its time is known, and keeps this one's change.
    void OnPresent(const platform::Framebuffer& screen, const platform::ScreenChange& change,
                   std::uint64_t time) override;
    // Holds the last image until game time end (and at least the final hold) and puts the file under its
    // name; false with "PATH: why", and then nothing is left under path (also when no screen was ever shown,
    // or the first would not fit the limit).
    bool Finish(std::uint64_t end, std::string& error);
    // The bytes the file holds so far.
    std::uint64_t Bytes() const { return encoder_->Bytes(); }
    // Whether a write of the file has failed: nothing more is encoded, and Finish reports it.
    bool Failed() const { return failed_; }
    // The code (errno) of the file's first failed write, or 0 when the encoder failed on its own.
    int FailureCode() const { return file_.FailureCode(); }
    // Whether the file reached MaxBytes: the images after that moment are not in it.
    bool Cut() const { return cut_; }
    // The game time of the first image that did not fit, once Cut.
    std::uint64_t CutAt() const { return cutAt_; }

private:
    // Keeps box of screen (inclusive, on the screen) as the waiting image.
    void Keep(const platform::Framebuffer& screen, const platform::DirtyRect& box, std::uint64_t time);
    // Writes the waiting image with the hold that brings the clip to game time until, and at least atLeast
    // units; a game time that went back (the run started again) adds nothing.
    void WritePending(std::uint64_t until, std::uint64_t atLeast = 0);
    // Writes the waiting image held for hold units; false once the file has failed or is full.
    bool Put(std::uint64_t hold);
    // Hands one image to the encoder within what MaxBytes leaves; false once the file has failed or is full.
    bool Place(const ClipImage& image, std::uint64_t delay);
    // Ends the clip before an image that did not fit: the image last written is held once more for the
    // final hold, by one of its own pixels, which changes nothing.
    void CutHere();
    // Game time in the encoder's units, rounded to the nearest.
    std::uint64_t Ticks(std::uint64_t ms) const;

    OutputFile file_;
    std::string path_;
    int scale_ = 1;
    std::unique_ptr<ClipEncoder> encoder_;
    bool started_ = false;  // the first present has fixed the screen's size and begun the file
    bool failed_ = false;   // a write failed: nothing more is encoded, Finish reports it
    bool cut_ = false;      // the file is as large as it may grow: nothing more is encoded, Finish ends it
    ClipLimits limits_;
    std::uint64_t cutAt_ = 0;
    // The top-left pixel of the image last written, as it stands on the canvas: an image of it alone
    // changes nothing, and carries the final hold of a clip that was cut.
    int lastX_ = 0;
    int lastY_ = 0;
    std::uint8_t lastPixel_ = 0;
    bool wroteAny_ = false;
    int width_ = 0;         // the screen's size, which it keeps for the whole clip
    int height_ = 0;
    platform::DirtyRect pending_;             // the waiting image's box of the screen
    std::vector<std::uint8_t> pendingPixels_;  // and its pixels as they were shown
    std::uint64_t pendingTime_ = 0;
    std::uint64_t clipMs_ = 0;       // the clip's own time at the waiting image, in milliseconds
    std::uint64_t writtenTicks_ = 0;  // the holds written so far, in the encoder's units
};

}  // namespace run
