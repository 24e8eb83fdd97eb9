// SPDX-License-Identifier: MIT
// The page's part of --help. The page starts the program itself, with the options its address asks for;
// the controls and the settings are the page's own, shown beside the picture.

#include "run/options/help_controls.hpp"

#include "texts/catalogue.hpp"

namespace run {

std::string HelpControls() {
    return std::string(texts::Tr("\n"
                                 "Controls: as the page shows them beside the picture; its settings stay in the "
                                 "browser.\n"));
}

}  // namespace run
