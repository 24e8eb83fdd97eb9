// SPDX-License-Identifier: MIT
#include "run/outputs/run_observer.hpp"

#include <cstdio>

#include "game/hra.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "run/files/plain_text.hpp"
#include "run/images/png.hpp"
#include "run/trace/screen_hash.hpp"
#include "run/trace/trace.hpp"

namespace run {

namespace {
std::string ScreenHex() {
    return HashHex(ScreenHash(platform::Screen()));
}

void Complain(const std::string& line) {
    std::fprintf(stderr, "vrtulnik: %s\n", line.c_str());
}
}  // namespace

bool RunObserver::OpenTrace(const std::string& path, std::string& error) {
    tracePath_ = Printable(path, PathLimit);
    trace_ = std::make_unique<OutputFile>();
    return trace_->Open(path, error);
}

bool RunObserver::OpenVerify(const std::string& path, std::string& error) {
    verifier_ = std::make_unique<TraceVerifier>();
    return verifier_->Open(path, error);
}

void RunObserver::SetScript(const platform::EventList& events) {
    for (const platform::InputEvent e : events)
        if (e.Kind == platform::EventKind::Quit) {
            scriptQuitAt_ = e.Time;
            return;
        }
}

void RunObserver::Emit(const std::string& record) {
    if (watcher_) watcher_(record);
    if (trace_ && !traceFailed_ && !trace_->Write(record + "\n")) {
        traceFailed_ = true;
        Complain(tracePath_ + ": cannot write the trace; the game goes on without it");
    }
    if (verifier_ && verifying_ == Verifying::Going) {
        std::string message;
        Judge(verifier_->Check(record, message), message);
        // The replay has gone its own way, or there is nothing left to hold it to: no point in playing it out.
        if (verifying_ != Verifying::Going) platform::RequestQuit();
    }
}

void RunObserver::Judge(Verdict verdict, const std::string& message) {
    switch (verdict) {
    case Verdict::Same: return;
    case Verdict::Differs:
        verifying_ = Verifying::Differs;
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    case Verdict::Unreadable:
        verifying_ = Verifying::Unreadable;
        Complain(message);
        return;
    }
}

bool RunObserver::QuitWasScripted() const {
    // A scripted quit is taken at the first test at or after its time; a quit taken earlier (the end of
    // --frames, a signal to this run) is not the script's.
    const std::optional<std::uint64_t> taken = platform::QuitTakenAt();
    return scriptQuitAt_ && taken && *taken >= *scriptQuitAt_ && platform::QuitSignal() == 0;
}

void RunObserver::Screenshot(const std::string& path) {
    std::string error;
    if (!WritePng(path, platform::Screen(), error)) Complain(error);
}

void RunObserver::OnStart(const game::Hra& hra) {
    // A game run again from its start by a seek is the same run: its trace has one start.
    if (WantsRecords() && !started_) Emit(StartRecord(hra, adapter_, platform::SeedInUse()));
    started_ = true;
}

void RunObserver::OnFrame(const game::Hra& hra, std::uint64_t frame) {
    if (WantsRecords() && !seeking_) Emit(FrameRecord(hra, frame, platform::GameTime(), ScreenHex()));
    const auto [first, last] = shots_.equal_range(frame);
    for (auto it = first; it != last; ++it) Screenshot(it->second);
}

void RunObserver::OnReport(const game::Hra& hra) {
    if (WantsRecords() && !seeking_) Emit(ReportRecord(hra, ScreenHex()));
}

void RunObserver::OnSeek(const platform::SeekNote& note) {
    seeking_ = !note.Landed;
    if (note.Landed && WantsRecords()) Emit(SeekRecord(note.FromFrame, note.FromTime, note.ToFrame, note.ToTime));
}

void RunObserver::OnReportDone(const game::Hra&) {
    if (screenshot_) Screenshot(*screenshot_);
}

int RunObserver::Finish(int code) {
    if (verifier_ && verifying_ == Verifying::Going) {
        std::string message;
        Judge(verifier_->CheckExit(code, QuitWasScripted(), message), message);
    }
    if (verifying_ == Verifying::Differs) code = 3;
    if (verifying_ == Verifying::Unreadable) code = 2;
    if (trace_) {
        std::string error;
        if (!traceFailed_ && trace_->Write(ExitRecord(code) + "\n")) {
            if (!trace_->Commit(error)) Complain(error);
        } else if (!traceFailed_) {
            Complain(tracePath_ + ": cannot write the trace");
        }
    }
    // A shot the game never reached would otherwise go missing without a word.
    const std::uint64_t last = platform::FramesRun();
    for (auto it = shots_.upper_bound(last); it != shots_.end(); ++it)
        Complain(Printable(it->second, PathLimit) + ": the game ended at frame " + std::to_string(last) +
                 ", before frame " + std::to_string(it->first));
    return code;
}

}  // namespace run
