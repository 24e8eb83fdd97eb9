// SPDX-License-Identifier: MIT
#include "run/images/gif_clip.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "run/files/plain_text.hpp"

namespace run {

namespace {

// A screen that stood still longer than this (a report left open overnight, a script's far-off last event)
// holds for a day in the clip: the rest would be only images that change nothing, some 130 of them a day.
constexpr std::uint64_t MaxHold = 24 * 60 * 60 * 100;

// Game time in hundredths of a second, rounded to the nearest: every image's start is its present's time so
// rounded, so the holds together never drift from the game by more than half a hundredth.
std::uint64_t Centiseconds(std::uint64_t ms) {
    return ms / 10 + (ms % 10 >= 5 ? 1 : 0);
}

platform::DirtyRect OnScreen(const platform::Framebuffer& screen, platform::DirtyRect box) {
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, screen.Width - 1);
    box.y1 = std::min(box.y1, screen.Height - 1);
    return box;
}

// The box of the pixels inside box that differ between screen and shown: a present's box bounds what was
// drawn, and much of that is drawn again as it was (the field's lines every frame). Empty when nothing differs.
platform::DirtyRect Differing(const platform::Framebuffer& screen, const platform::Framebuffer& shown,
                              const platform::DirtyRect& box) {
    platform::DirtyRect found;
    const auto width = static_cast<std::size_t>(screen.Width);
    const auto span = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    for (int y = box.y0; y <= box.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(box.x0);
        const std::uint8_t* now = screen.Pixels.data() + row;
        const std::uint8_t* was = shown.Pixels.data() + row;
        if (std::memcmp(now, was, span) == 0) continue;
        std::size_t first = 0;
        while (now[first] == was[first]) ++first;
        std::size_t last = span - 1;
        while (now[last] == was[last]) --last;
        found.AddRect(box.x0 + static_cast<int>(first), y, box.x0 + static_cast<int>(last), y);
    }
    return found;
}

void CopyBox(const platform::Framebuffer& from, platform::Framebuffer& to, const platform::DirtyRect& box) {
    const auto width = static_cast<std::size_t>(from.Width);
    const auto span = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    for (int y = box.y0; y <= box.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(box.x0);
        std::memcpy(to.Pixels.data() + row, from.Pixels.data() + row, span);
    }
}

}  // namespace

bool GifClip::Open(const std::string& path, int scale, std::string& error) {
    if (!GifEncoder::Available()) {
        error = "--gif: this build writes no GIF clips (it has no GIF library)";
        return false;
    }
    path_ = Printable(path, PathLimit);
    scale_ = std::clamp(scale, 1, MaxGifScale);
    return file_.Open(path, error);
}

void GifClip::OnPresent(const platform::Framebuffer& screen, const platform::DirtyRect& changed,
                        std::uint64_t time) {
    if (failed_ || !file_.IsOpen() || screen.Width <= 0 || screen.Height <= 0) return;
    if (!started_) {
        const GifPixels size = GifPixelSize(screen.Width, screen.Height, scale_);
        if (!encoder_.Start(file_, screen.Width * size.X, screen.Height * size.Y)) {
            failed_ = true;
            return;
        }
        started_ = true;
        shown_.Width = screen.Width;
        shown_.Height = screen.Height;
        shown_.Pixels = screen.Pixels;
        // The first image is the whole screen, whatever was drawn: no viewer is left to guess the canvas.
        pending_ = platform::DirtyRect{};
        pending_.AddRect(0, 0, screen.Width - 1, screen.Height - 1);
        pendingTime_ = time;
        return;
    }
    // The screen keeps its size for the whole run; a present of another size is none of this clip's.
    if (screen.Width != shown_.Width || screen.Height != shown_.Height) return;
    WritePending(time);
    if (failed_) return;
    const platform::DirtyRect box = OnScreen(screen, changed);
    platform::DirtyRect differing = box.Empty() ? box : Differing(screen, shown_, box);
    if (differing.Empty()) {
        // A present that changed no pixel is still an image, so that every present is one: a single pixel
        // of what is already shown.
        differing = platform::DirtyRect{};
        const int x = box.Empty() ? 0 : box.x0;
        const int y = box.Empty() ? 0 : box.y0;
        differing.AddRect(x, y, x, y);
    } else {
        CopyBox(screen, shown_, differing);
    }
    pending_ = differing;
    pendingTime_ = time;
}

void GifClip::WritePending(std::uint64_t until) {
    clipMs_ += until >= pendingTime_ ? until - pendingTime_ : 0;
    const std::uint64_t target = Centiseconds(clipMs_);
    const std::uint64_t hold = target - writtenCs_;
    writtenCs_ = target;
    Put(pending_, hold);
}

bool GifClip::Put(const platform::DirtyRect& box, std::uint64_t hold) {
    const GifPixels size = GifPixelSize(shown_.Width, shown_.Height, scale_);
    hold = std::min(hold, MaxHold);
    std::uint64_t now = std::min(hold, MaxGifDelay);
    if (!encoder_.Put(shown_, box, size, static_cast<std::uint16_t>(now))) {
        failed_ = true;
        return false;
    }
    // A hold past what one image can carry goes on in images of one pixel that change nothing.
    platform::DirtyRect corner;
    corner.AddRect(box.x0, box.y0, box.x0, box.y0);
    for (hold -= now; hold > 0; hold -= now) {
        now = std::min(hold, MaxGifDelay);
        if (!encoder_.Put(shown_, corner, size, static_cast<std::uint16_t>(now))) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

bool GifClip::Finish(std::uint64_t end, std::string& error) {
    if (!file_.IsOpen()) return true;
    if (!started_ && !failed_) {
        file_.Abandon();
        error = path_ + ": no screen was shown, so no GIF was written";
        return false;
    }
    if (!failed_) WritePending(end);
    if (!failed_ && !encoder_.End()) failed_ = true;
    if (failed_ && !encoder_.WriteFailed()) {
        file_.Abandon();
        error = path_ + ": cannot write GIF: " + encoder_.Why();
        return false;
    }
    // A write that failed has its cause in the file, which Commit reports, removing what was written.
    return file_.Commit(error);
}

}  // namespace run
