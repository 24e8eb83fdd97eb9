// SPDX-License-Identifier: MIT
#include "platform/program_exit.hpp"

namespace platform {

void ExitProgram(int code) {
    throw ProgramExit{code};
}

}  // namespace platform
