// SPDX-License-Identifier: MIT
#include "run/outputs/output.hpp"

#include <cerrno>
#include <cstdio>

#include "texts/catalogue.hpp"

namespace run {

// Notes an output's final failure, then tells the loss handler or, without one, stderr.
void Output::Lose(int code, const std::string& line, const std::string& what) {
    // 0 becomes EIO, since LostWith() takes 0 for no loss; set before the handler runs, which may
    // ask it.
    lostWith_ = code != 0 ? code : EIO;
    if (onLoss_) {
        onLoss_(*this, lostWith_, line, what);
        return;
    }
    std::fprintf(stderr, "%s\n", texts::Format(texts::Tr("vrtulnik: %s; the game goes on without %s"), {line, what}).c_str());
}

}  // namespace run
