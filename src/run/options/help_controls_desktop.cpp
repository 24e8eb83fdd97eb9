// SPDX-License-Identifier: MIT
// The desktop program's part of --help: the window's controls and the files it keeps.

#include "run/options/help_controls.hpp"

#include "texts/catalogue.hpp"

namespace run {

// Builds one string from five separately translated blocks, which HelpText appends between the
// option table and the exit codes. Two of the blocks, the T line and the games folder, open
// without a blank line because they continue the list of the block before them, so the order of
// the blocks matters.
std::string HelpControls() {
    // Adjacent literals join into one text per Tr call, and that whole English text is the
    // catalogue's key, so a change to one line changes the key of its entire block. The spaces are
    // typed by hand: a control's description starts after 22 characters, the HelpColumn of the
    // option table (two spaces, the five letters of mouse, then 15 spaces), and nothing here pads
    // it if a name grows.
    return std::string(texts::Tr("\n"
           "Controls:\n"
           "  mouse               the helicopter follows the pointer\n"
           "  left button         drop a bomb (it sinks ships)\n"
           "  right button        fire a shot (it brings down birds)\n"
           "  arrow keys          nudge the pointer by 10 pixels\n"
           "  a, A                faster\n"
           "  z, Z                slower\n"
           "  Esc                 end the game; then any key leaves the report\n"
           "  Alt+Enter, F11      fullscreen on and off\n"
           "  F12, PrintScreen    save a screenshot in the pictures folder (below)\n"
           "  Pause               hold the game, and go on (the game also waits while away)\n"
           "  Alt+Tab             release a captured pointer (a click takes it again)\n")) +
           std::string(texts::Tr("\n"
           "Playing a recording in the window (--script FILE without --headless):\n"
           "  Space               pause, and go on\n"
           "  +, -                faster, slower (1/4x to 16x)\n"
           "  Right, Left         10 s of the game on, back\n"
           "  PgUp, PgDn          60 s on, back\n"
           "  Home                the start\n")) +
           std::string(texts::Tr("  T                   take the game over: it goes on live from here\n")) +
           std::string(texts::Tr("\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/vrtulnik/settings (else ~/.config/vrtulnik/settings)\n"
           "          the window's settings that stay (scale, fullscreen, capture,\n"
           "          pause-when-away); the options win over it, and --headless,\n"
           "          --script and --no-config neither read nor write it\n"
           "  $XDG_PICTURES_DIR/Vrtulnik/ (else ~/Pictures/Vrtulnik/)\n"
           "          where the screenshot key saves vrtulnik-DATE-TIME.png\n")) +
           std::string(texts::Tr("  $XDG_STATE_HOME/vrtulnik/games/ (else ~/.local/state/vrtulnik/games/)\n"
           "          every game played in the window, kept as --record writes it,\n"
           "          named by its start (UTC): YYYY-MM-DD_HH-MM-SS.txt; beside it,\n"
           "          verdicts: what --scores found of each game's replay\n"));
}

}  // namespace run
