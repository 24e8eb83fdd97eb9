// SPDX-License-Identifier: MIT
#include "run/recordings/recorder.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/delivery.hpp"
#include "platform/input_event.hpp"
#include "platform/quit.hpp"
#include "run/files/plain_text.hpp"
#include "run/recordings/script.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {
// The recorders that hear the delivered events: --record and the kept game may record one run together, and
// the delivery has one observer, which hands every event to each of them.
std::vector<Recorder*> listening;

void Listen(Recorder* recorder, bool on) {
    std::erase(listening, recorder);
    if (on) listening.push_back(recorder);
    if (listening.empty()) {
        platform::SetDeliveryObserver({});
        return;
    }
    platform::SetDeliveryObserver([](const platform::InputEvent& e) {
        const std::string line = FormatEvent(e) + "\n";
        for (Recorder* r : listening) r->Heard(line);
    });
}
}  // namespace

Recorder::~Recorder() {
    if (std::find(listening.begin(), listening.end(), this) != listening.end()) Listen(this, false);
}

bool Recorder::Open(const std::string& path, std::string& error, Arrival arrival) {
    if (!file_.Open(path, error, arrival)) return false;
    // The player may want the game a crash cut short: it is kept, and this says where.
    if (!file_.KeptAside().empty())
        std::fprintf(stderr, "%s\n",
                     texts::Format(texts::Tr("vrtulnik: a recording cut short was there; it is kept as %s"),
                                   {Printable(file_.KeptAside(), PathLimit)})
                         .c_str());
    return true;
}

void Recorder::Start(std::uint64_t seed, platform::Adapter adapter, const RecordingOrigin& origin,
                     const platform::EventList& before) {
    pending_ = FormatScriptHeader(seed, adapter) + FormatOriginComments(origin, VRTULNIK_VERSION);
    for (const platform::InputEvent e : before) pending_ += FormatEvent(e) + "\n";
    Drain();
    // The events wait for their frame's end, so that the file only ever holds whole frames: a recording cut
    // there replays those frames exactly.
    Listen(this, true);
}

void Recorder::FrameEnded() {
    Drain();
}

bool Recorder::Finish(int exitCode) {
    Listen(this, false);
    if (const auto at = platform::QuitTakenAt())
        pending_ += FormatEvent({*at, platform::EventKind::Quit, 0, 0}) + "\n";
    // Before the trailer, which stays the last line: a recording without it was cut short.
    pending_ += FormatEndComments(report_, exitCode);
    Write(pending_);
    pending_.clear();
    Write(FormatScriptTrailer());
    std::string error;
    if (failed_) return false;
    if (!file_.Commit(error)) {
        std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
        return false;
    }
    return true;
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
