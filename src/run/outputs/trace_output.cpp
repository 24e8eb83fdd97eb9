// SPDX-License-Identifier: MIT
#include "run/outputs/trace_output.hpp"

#include <cstdio>

#include "game/hra.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "run/files/plain_text.hpp"
#include "run/trace/screen_hash.hpp"
#include "run/trace/trace.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {
std::string ScreenHex() {
    return HashHex(ScreenHash(platform::Screen()));
}

void Complain(const std::string& line) {
    std::fprintf(stderr, "vrtulnik: %s\n", line.c_str());
}
}  // namespace

TraceOutput::TraceOutput(platform::Adapter adapter, std::optional<std::string> tracePath,
                         std::optional<std::string> verifyPath, const platform::EventList& script)
    : adapter_(adapter), traceGiven_(std::move(tracePath)), verifyPath_(std::move(verifyPath)) {
    // "-" is the standard output, which the console line then leaves to the trace.
    if (traceGiven_) tracePath_ = *traceGiven_ == "-" ? std::string("/dev/stdout") : *traceGiven_;
    for (const platform::InputEvent e : script)
        if (e.Kind == platform::EventKind::Quit) {
            scriptQuitAt_ = e.Time;
            break;
        }
}

void TraceOutput::NameFiles(std::vector<NamedFile>& inputs, std::vector<NamedFile>& outputs) const {
    if (verifyPath_) inputs.push_back({"--verify", *verifyPath_, *verifyPath_, FileUse::Input});
    if (tracePath_) outputs.push_back({"--trace", *traceGiven_, *tracePath_, FileUse::Output});
}

bool TraceOutput::ReadInputs(std::string& error) {
    if (!verifyPath_) return true;
    verifier_ = std::make_unique<TraceVerifier>();
    return verifier_->Open(*verifyPath_, error);
}

bool TraceOutput::Open(std::string& error) {
    if (!tracePath_) return true;
    traceShown_ = Printable(*tracePath_, PathLimit);
    trace_ = std::make_unique<OutputFile>();
    return trace_->Open(*tracePath_, error);
}

void TraceOutput::Emit(const std::string& record) {
    if (watcher_) watcher_(record);
    if (trace_ && !traceFailed_ && !trace_->Write(record + "\n")) {
        traceFailed_ = true;
        // With a trace to verify against, the run still has its verdict to give: only the file is gone.
        if (verifier_)
            Complain(texts::Format(texts::Tr("%s: cannot write the trace; the game goes on without it"), {traceShown_}));
        else
            Lose(trace_->FailureCode(), texts::Format(texts::Tr("%s: cannot write the trace"), {traceShown_}),
                 std::string(texts::Tr("it")));
    }
    if (verifier_ && verifying_ == Verifying::Going) {
        std::string message;
        Judge(verifier_->Check(record, message), message);
        // The replay has gone its own way, or there is nothing left to hold it to: no point in playing it out.
        if (verifying_ != Verifying::Going) platform::RequestQuit();
    }
}

void TraceOutput::Judge(Verdict verdict, const std::string& message) {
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

bool TraceOutput::QuitWasScripted() const {
    // A scripted quit is taken at the first test at or after its time; a quit taken earlier (the end of
    // --frames, a signal to this run) is not the script's.
    const std::optional<std::uint64_t> taken = platform::QuitTakenAt();
    return scriptQuitAt_ && taken && *taken >= *scriptQuitAt_ && platform::QuitSignal() == 0;
}

void TraceOutput::OnStart(const game::Hra& hra) {
    // A game run again from its start by a seek is the same run: its trace has one start.
    if (!started_) Emit(StartRecord(hra, adapter_, platform::SeedInUse()));
    started_ = true;
}

void TraceOutput::OnFrame(const game::Hra& hra, std::uint64_t frame) {
    if (!seeking_) Emit(FrameRecord(hra, frame, platform::GameTime(), ScreenHex()));
}

void TraceOutput::OnReport(const game::Hra& hra) {
    if (!seeking_) Emit(ReportRecord(hra, ScreenHex()));
}

void TraceOutput::OnSeek(const platform::SeekNote& note) {
    seeking_ = !note.Landed;
    if (note.Landed) Emit(SeekRecord(note.FromFrame, note.FromTime, note.ToFrame, note.ToTime));
}

int TraceOutput::Finish(int code) {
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
            Complain(texts::Format(texts::Tr("%s: cannot write the trace"), {traceShown_}));
        }
    }
    return code;
}

}  // namespace run
