// SPDX-License-Identifier: MIT
#include "run/images/clip.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "run/files/plain_text.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// A screen that stood still longer than a day (a report left open overnight, a script's far-off last event)
// holds for a day in the clip: the rest would be only images that change nothing, some 130 of them a day in
// a GIF.
constexpr std::uint64_t MaxHoldSeconds = 24 * 60 * 60;

// What a clip that may not grow past its limit keeps free besides the file's end: room for one more image
// of a single screen pixel (at the largest scale, 8 x 16 file pixels), which holds the last image at a cut.
constexpr std::uint64_t CornerRoom = 64;

platform::DirtyRect OnScreen(const platform::Framebuffer& screen, platform::DirtyRect box) {
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, screen.Width - 1);
    box.y1 = std::min(box.y1, screen.Height - 1);
    return box;
}

}  // namespace

Clip::Clip(std::unique_ptr<ClipEncoder> encoder) : encoder_(std::move(encoder)) {
    // Each image is what really changed: the services find it at every present while the clip lives.
    platform::WantScreenChanges();
}

Clip::~Clip() {
    platform::StopWantingScreenChanges();
}

bool Clip::Open(const std::string& path, int scale, std::string& error, const ClipLimits& limits) {
    path_ = Printable(path, PathLimit);
    scale_ = std::max(scale, 1);
    limits_ = limits;
    return file_.Open(path, error);
}

// Every image starts at its present's time so rounded, so the holds together never drift from the game by
// more than half a unit.
std::uint64_t Clip::Ticks(std::uint64_t ms) const {
    const std::uint64_t perSecond = encoder_->TicksPerSecond();
    return ms / 1000 * perSecond + ((ms % 1000) * perSecond + 500) / 1000;
}

void Clip::Keep(const platform::Framebuffer& screen, const platform::DirtyRect& box, std::uint64_t time) {
    pending_ = box;
    pendingTime_ = time;
    // The screen goes on being drawn before the hold is known: the image keeps its pixels as shown.
    const auto span = static_cast<std::size_t>(box.x1 - box.x0 + 1);
    pendingPixels_.resize(span * static_cast<std::size_t>(box.y1 - box.y0 + 1));
    std::uint8_t* to = pendingPixels_.data();
    for (int y = box.y0; y <= box.y1; ++y, to += span) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.Width) +
                                static_cast<std::size_t>(box.x0);
        std::memcpy(to, screen.Pixels.data() + row, span);
    }
}

void Clip::OnPresent(const platform::Framebuffer& screen, const platform::ScreenChange& change,
                     std::uint64_t time) {
    if (failed_ || cut_ || !file_.IsOpen() || screen.Width <= 0 || screen.Height <= 0) return;
    if (!started_) {
        const ClipPixels size = ClipPixelSize(screen.Width, screen.Height, scale_);
        if (!encoder_->Start(file_, screen.Width * size.X, screen.Height * size.Y)) {
            failed_ = true;
            return;
        }
        started_ = true;
        width_ = screen.Width;
        height_ = screen.Height;
        // The first image is the whole screen, whatever was drawn: no viewer is left to guess the canvas.
        platform::DirtyRect whole;
        whole.AddRect(0, 0, screen.Width - 1, screen.Height - 1);
        Keep(screen, whole, time);
        return;
    }
    // The screen keeps its size for the whole run; a present of another size is none of this clip's.
    if (screen.Width != width_ || screen.Height != height_) return;
    WritePending(time);
    if (failed_ || cut_) return;
    platform::DirtyRect box = change.Differs;
    if (box.Empty()) {
        // A present that changed no pixel is still an image, so that every present is one: a single pixel
        // of what is already shown, at the corner of what was drawn.
        const platform::DirtyRect drawn = OnScreen(screen, change.Drawn);
        const int x = drawn.Empty() ? 0 : drawn.x0;
        const int y = drawn.Empty() ? 0 : drawn.y0;
        box.AddRect(x, y, x, y);
    }
    Keep(screen, box, time);
}

void Clip::WritePending(std::uint64_t until, std::uint64_t atLeast) {
    clipMs_ += until >= pendingTime_ ? until - pendingTime_ : 0;
    const std::uint64_t target = Ticks(clipMs_);
    const std::uint64_t hold = std::max(target - writtenTicks_, atLeast);
    writtenTicks_ = target;
    if (!Put(hold) && cut_) cutAt_ = pendingTime_;
}

bool Clip::Put(std::uint64_t hold) {
    const std::uint64_t most = encoder_->MaxDelay();
    hold = std::min(hold, MaxHoldSeconds * encoder_->TicksPerSecond());
    std::uint64_t now = std::min(hold, most);
    const ClipImage image{pending_.x0, pending_.y0, pending_.x1 - pending_.x0 + 1, pending_.y1 - pending_.y0 + 1,
                          pendingPixels_};
    if (!Place(image, now)) return false;
    // A hold past what one image can carry goes on in images of one pixel that change nothing.
    const ClipImage corner{image.X, image.Y, 1, 1, image.Pixels.first(1)};
    for (hold -= now; hold > 0; hold -= now) {
        now = std::min(hold, most);
        if (!Place(corner, now)) return false;
    }
    return true;
}

bool Clip::Place(const ClipImage& image, std::uint64_t delay) {
    std::uint64_t room = UINT64_MAX;
    if (limits_.MaxBytes != 0) {
        const std::uint64_t kept = encoder_->Bytes() + encoder_->EndBytes() + CornerRoom;
        room = limits_.MaxBytes > kept ? limits_.MaxBytes - kept : 0;
    }
    switch (encoder_->Put(image, ClipPixelSize(width_, height_, scale_), delay, room)) {
    case ClipEncoder::Placed::Written:
        wroteAny_ = true;
        lastX_ = image.X;
        lastY_ = image.Y;
        lastPixel_ = image.Pixels[0];
        return true;
    case ClipEncoder::Placed::NoRoom: CutHere(); return false;
    case ClipEncoder::Placed::Failed: failed_ = true; return false;
    }
    return false;
}

void Clip::CutHere() {
    cut_ = true;
    if (limits_.FinalHoldMs == 0 || !wroteAny_) return;
    const std::uint64_t hold = std::min(Ticks(limits_.FinalHoldMs), encoder_->MaxDelay());
    const std::uint8_t pixel[1] = {lastPixel_};
    const ClipImage corner{lastX_, lastY_, 1, 1, pixel};
    // The room was kept for it: only the file itself can refuse it now.
    if (encoder_->Put(corner, ClipPixelSize(width_, height_, scale_), hold, UINT64_MAX) != ClipEncoder::Placed::Written)
        failed_ = true;
}

bool Clip::Finish(std::uint64_t end, std::string& error) {
    if (!file_.IsOpen()) return true;
    const std::string format(encoder_->Format());
    if (!started_ && !failed_) {
        file_.Abandon();
        error = texts::Format(texts::Tr("%s: no screen was shown, so no %s was written"), {path_, format});
        return false;
    }
    // The last image is held at least the final hold, past the game's end if need be; a clip that was cut
    // has had its hold already.
    if (!failed_ && !cut_) WritePending(end, Ticks(limits_.FinalHoldMs));
    if (cut_ && !wroteAny_ && !failed_) {
        // A clip without a single image would show nothing at all.
        file_.Abandon();
        error = texts::Format(texts::Tr("%s: the first screen alone would pass --gif-max-bytes, so no %s was written"),
                              {path_, format});
        return false;
    }
    if (!failed_ && !encoder_->End()) failed_ = true;
    if (failed_ && !encoder_->WriteFailed()) {
        file_.Abandon();
        error = texts::Format(texts::Tr("%s: cannot write %s: %s"), {path_, format, encoder_->Why()});
        return false;
    }
    // A write that failed has its cause in the file, which Commit reports, removing what was written.
    return file_.Commit(error);
}

}  // namespace run
