// SPDX-License-Identifier: MIT
#include "run/outputs/clip_output.hpp"

#include <cstdio>
#include <utility>

#include "platform/crt.hpp"
#include "run/files/plain_text.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// "1:23.456" of game time.
std::string GameTimeText(std::uint64_t ms) {
    std::string millis = std::to_string(ms % 1000);
    // The remainder has one to three digits, so the count of zeros cannot go below 0: 7 ms gives
    // "007". For 83456 ms the remainder is "456" and the 83 seconds left make "1:23.456".
    millis.insert(0, 3 - millis.size(), '0');
    const std::uint64_t seconds = ms / 1000;
    // Minutes are not folded into hours: 3600000 ms reads "60:00.000".
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60) +
           "." + millis;
}

}  // namespace

// The members are built in the order the class declares them, so path_ and progress_ must read
// given_, which is set before them; the parameter path has been moved from by then.
ClipOutput::ClipOutput(std::string option, std::string path, const ClipRequest& request,
                       std::unique_ptr<ClipEncoder> encoder)
    : option_(std::move(option)),
      given_(std::move(path)),
      // "-" is the standard output, as for the trace: the clip's bytes go there as they are made.
      path_(given_ == "-" ? std::string("/dev/stdout") : given_),
      request_(request),
      clip_(std::move(encoder)),
      progress_(Printable(given_, PathLimit)) {}

void ClipOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({option_, given_, path_, FileUse::Output});
}

bool ClipOutput::Open(std::string& error) {
    return clip_.Open(path_, request_.Scale, error, request_.Limits);
}

void ClipOutput::OnPresent(const platform::Framebuffer& screen, const platform::ScreenChange& change,
                           std::uint64_t time) {
    // The clip takes the present first, so that the failure, the cut and the byte count asked for
    // below already include it.
    clip_.OnPresent(screen, change, time);
    if (clip_.Failed() && !lost_) {
        // Said once, when it happens: a headless run whose every output has gone ends here.
        lost_ = true;
        // The progress line has no line end, so a message printed without erasing it would run on
        // from it.
        progress_.Erase();
        Lose(clip_.FailureCode(), texts::Format(texts::Tr("%s: cannot write the clip"), {Printable(given_, PathLimit)}),
             std::string(texts::Tr("it")));
        return;
    }
    if (lost_) return;
    if (clip_.Cut() && !cutSaid_) {
        cutSaid_ = true;
        progress_.Erase();
        const std::string line = texts::Format(
            texts::Tr("vrtulnik: %s: the clip reached --gif-max-bytes (%s bytes) at %s of game; it ends there"),
            {Printable(given_, PathLimit), std::to_string(request_.Limits.MaxBytes), GameTimeText(clip_.CutAt())});
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // After the cut nothing redraws the line erased above.
    if (!clip_.Cut()) progress_.Update({time, request_.Length, clip_.Bytes()});
}

// The run's code passes through unchanged even when finishing the clip fails; that failure shows
// only on stderr.
int ClipOutput::Finish(int code) {
    progress_.Erase();
    std::string error;
    // A clip already lost has said so; Finish only removes what it wrote.
    if (!clip_.Finish(platform::GameTime(), error) && !lost_) std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    return code;
}

RefusedClip::RefusedClip(std::string option, std::string path, std::string refusal)
    : option_(std::move(option)), path_(std::move(path)), refusal_(std::move(refusal)) {}

void RefusedClip::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({option_, path_, path_, FileUse::Output});
}

bool RefusedClip::Open(std::string& error) {
    // The refusal was worded at construction; no file is touched here.
    error = refusal_;
    return false;
}

}  // namespace run
