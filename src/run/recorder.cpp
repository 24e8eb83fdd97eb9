/*
 * Records a run as a script: Start writes the header and subscribes to delivered events, each
 * event becomes one line, and Finish ends the script and commits it. The text all goes through
 * Write, whose failed_ flag also holds back the commit.
 */
#include "run/recorder.hpp"

#include <cstdio>

#include "platform/delivery.hpp"
#include "platform/input_event.hpp"
#include "platform/quit.hpp"
#include "run/script.hpp"

namespace run {

bool Recorder::Open(const std::string& path, std::string& error) {
    return file_.Open(path, error);
}

void Recorder::Start(std::uint64_t seed, platform::Adapter adapter) {
    Write(FormatScriptHeader(seed, adapter));
    platform::SetDeliveryObserver([this](const platform::InputEvent& e) { Write(FormatEvent(e) + "\n"); });
}

void Recorder::Finish() {
    // The observer captures this, so it must not outlive the recorder; removed first, it cannot
    // add events after the trailer.
    platform::SetDeliveryObserver({});
    if (const auto at = platform::QuitTakenAt()) Write(FormatEvent({*at, platform::EventKind::Quit, 0, 0}) + "\n");
    Write(FormatScriptTrailer());
    std::string error;
    if (!failed_ && !file_.Commit(error)) std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
}

void Recorder::Write(const std::string& text) {
    if (!failed_ && !file_.Write(text)) {
        failed_ = true;
        std::fprintf(stderr, "vrtulnik: cannot write the recording; the game goes on without it\n");
    }
}

}  // namespace run
