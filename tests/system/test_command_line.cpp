// SPDX-License-Identifier: MIT
#include "system/command_line.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The arguments reach the program byte for byte: a Czech name in UTF-8, an empty argument, spaces.
TEST(CommandLine, TheArgumentsAreTheBytesTheShellPassed) {
    std::string program = "vrtulnik";
    std::string trace = "--trace=stopa-\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD.jsonl";
    std::string empty;
    std::string spaced = "a b";
    char* argv[] = {program.data(), trace.data(), empty.data(), spaced.data(), nullptr};
    EXPECT_EQ(sys::CommandLineArguments(4, argv), (std::vector<std::string>{program, trace, empty, spaced}));
}

TEST(CommandLine, TheProgramsNameAloneIsOneArgument) {
    std::string program = "vrtulnik";
    char* argv[] = {program.data(), nullptr};
    EXPECT_EQ(sys::CommandLineArguments(1, argv), (std::vector<std::string>{"vrtulnik"}));
}

}  // namespace
