// SPDX-License-Identifier: MIT
#include "run/recordings/recorder.hpp"

#include <cstdio>

#include "platform/delivery.hpp"
#include "platform/input_event.hpp"
#include "platform/quit.hpp"
#include "run/files/plain_text.hpp"
#include "run/recordings/script.hpp"
#include "texts/catalogue.hpp"

namespace run {

bool Recorder::Open(const std::string& path, std::string& error) {
    if (!file_.Open(path, error, Arrival::AsItGoes)) return false;
    // The player may want the game a crash cut short: it is kept, and this says where.
    if (!file_.KeptAside().empty())
        std::fprintf(stderr, "%s\n",
                     texts::Format(texts::Tr("vrtulnik: a recording cut short was there; it is kept as %s"),
                                   {Printable(file_.KeptAside(), PathLimit)})
                         .c_str());
    return true;
}

void Recorder::Start(std::uint64_t seed, platform::Adapter adapter, const RecordingOrigin& origin) {
    pending_ = FormatScriptHeader(seed, adapter) + FormatOriginComments(origin, VRTULNIK_VERSION);
    Drain();
    // The events wait for their frame's end, so that the file only ever holds whole frames: a recording cut
    // there replays those frames exactly.
    platform::SetDeliveryObserver([this](const platform::InputEvent& e) { pending_ += FormatEvent(e) + "\n"; });
}

void Recorder::FrameEnded() {
    Drain();
}

void Recorder::Finish(int exitCode) {
    platform::SetDeliveryObserver({});
    if (const auto at = platform::QuitTakenAt())
        pending_ += FormatEvent({*at, platform::EventKind::Quit, 0, 0}) + "\n";
    // Before the trailer, which stays the last line: a recording without it was cut short.
    pending_ += FormatEndComments(report_, exitCode);
    Write(pending_);
    pending_.clear();
    Write(FormatScriptTrailer());
    std::string error;
    if (!failed_ && !file_.Commit(error)) std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
}

void Recorder::Drain() {
    // A frame without input has nothing to make whole on disk.
    if (pending_.empty()) return;
    Write(pending_);
    pending_.clear();
    if (!failed_ && !file_.Flush()) Failed();
}

void Recorder::Write(const std::string& text) {
    if (!failed_ && !file_.Write(text)) Failed();
}

void Recorder::Failed() {
    failed_ = true;
    if (onFailure_) {
        onFailure_(file_.FailureCode(), file_.Failure());
        return;
    }
    std::fprintf(stderr, "%s\n",
                 texts::Format(texts::Tr("vrtulnik: %s; the game goes on without the recording"), {file_.Failure()})
                     .c_str());
}

}  // namespace run
