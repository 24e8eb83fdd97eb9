/*
 * Turns the moments of a game into text records and passes them to a watcher, a trace file and a
 * verifier, and writes PNG screenshots of chosen frames. The start, frame and report handlers
 * build a record and hand it to Emit; Finish adds the exit record and settles the exit code. Two
 * failure flags, shared by Emit and Finish, silence a trace or verifier after its first failure. A
 * trace or verifier must be set up before the game starts, as a watcher alone causes no records.
 */
#include "run/run_observer.hpp"

#include <cstdio>

#include "game/hra.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "run/png.hpp"
#include "run/screen_hash.hpp"
#include "run/trace.hpp"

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
    tracePath_ = path;
    trace_ = std::make_unique<OutputFile>();
    return trace_->Open(path, error);
}

bool RunObserver::LoadVerify(const std::string& path, std::string& error) {
    verifier_ = std::make_unique<TraceVerifier>();
    return verifier_->Load(path, error);
}

void RunObserver::Emit(const std::string& record) {
    if (watcher_) watcher_(record);
    // The flag is tested before Write, so after one failed write the file is left alone and the
    // complaint comes once.
    if (trace_ && !traceFailed_ && !trace_->Write(record + "\n")) {
        traceFailed_ = true;
        Complain(tracePath_ + ": cannot write the trace; the game goes on without it");
    }
    if (verifier_ && !verifyFailed_) {
        std::string message;
        if (!verifier_->Check(record, message)) {
            verifyFailed_ = true;
            std::fprintf(stderr, "%s\n", message.c_str());
            // The replay has gone its own way; there is no point in playing it out.
            platform::RequestQuit();
        }
    }
}

void RunObserver::Screenshot(const std::string& path) {
    std::string error;
    if (!WritePng(path, platform::Screen(), error)) Complain(error);
}

void RunObserver::OnStart(const game::Hra& hra) {
    if (WantsRecords()) Emit(StartRecord(hra, adapter_, platform::SeedInUse()));
}

void RunObserver::OnFrame(const game::Hra& hra, std::uint32_t frame) {
    if (WantsRecords()) Emit(FrameRecord(hra, frame, platform::GameTime(), ScreenHex()));
    const auto [first, last] = shots_.equal_range(frame);
    for (auto it = first; it != last; ++it) Screenshot(it->second);
}

void RunObserver::OnReport(const game::Hra& hra) {
    if (WantsRecords()) Emit(ReportRecord(hra, ScreenHex()));
}

void RunObserver::OnReportDone(const game::Hra&) {
    if (screenshot_) Screenshot(*screenshot_);
}

int RunObserver::Finish(int code) {
    if (verifier_ && !verifyFailed_) {
        std::string message;
        // CheckEnd runs only after the exit record matched, so message holds the first difference.
        if (verifier_->Check(ExitRecord(code), message) && !verifier_->CheckEnd(message)) verifyFailed_ = true;
        if (verifier_->Failed() || verifyFailed_) {
            verifyFailed_ = true;
            std::fprintf(stderr, "%s\n", message.c_str());
        }
    }
    // Set after the verifier saw the run's own code, and before the trace's exit record is
    // written, which therefore says 3.
    if (verifyFailed_) code = 3;
    if (trace_) {
        std::string error;
        if (!traceFailed_ && trace_->Write(ExitRecord(code) + "\n")) {
            if (!trace_->Commit(error)) Complain(error);
        } else if (!traceFailed_) {
            Complain(tracePath_ + ": cannot write the trace");
        }
    }
    return code;
}

}  // namespace run
