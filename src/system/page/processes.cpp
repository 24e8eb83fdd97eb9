// SPDX-License-Identifier: MIT
#include "system/processes.hpp"

namespace sys {

// A browser's page (and a program under Node) is one process, which starts no other.
bool CanRunCopies() {
    return false;
}

void RunCopies(std::span<ProgramCopy> copies, std::size_t,
               const std::function<void(std::size_t, std::string_view)>&) {
    for (ProgramCopy& copy : copies) copy.Started = false;
}

std::size_t CoreCount() {
    return 1;
}

}  // namespace sys
