// SPDX-License-Identifier: MIT
#include "run/outputs/output.hpp"

#include <cerrno>
#include <cstdio>

namespace run {

void Output::Lose(int code, const std::string& line, const std::string& what) {
    lostWith_ = code != 0 ? code : EIO;
    if (onLoss_) {
        onLoss_(*this, lostWith_, line, what);
        return;
    }
    std::fprintf(stderr, "vrtulnik: %s; the game goes on without %s\n", line.c_str(), what.c_str());
}

}  // namespace run
