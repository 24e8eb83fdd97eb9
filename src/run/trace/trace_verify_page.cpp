// SPDX-License-Identifier: MIT
// The page's verifier: the page never checks a run against an earlier trace (its tests hand the page's trace
// to the desktop's --verify), so --verify is refused before the game starts and the comparison's code stays
// out of the download.

#include "run/files/plain_text.hpp"
#include "run/trace/trace_verify.hpp"

namespace run {

TraceVerifier::~TraceVerifier() = default;

bool TraceVerifier::Open(const std::string& path, std::string& error) {
    error = Printable(path, PathLimit) + ": the page does not verify a trace (the desktop's vrtulnik does)";
    return false;
}

Verdict TraceVerifier::Check(std::string_view, std::string& message) {
    message.clear();
    return Verdict::Same;
}

Verdict TraceVerifier::CheckExit(int, bool, std::string& message) {
    message.clear();
    return Verdict::Same;
}

}  // namespace run
