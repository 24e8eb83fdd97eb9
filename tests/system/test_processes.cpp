// SPDX-License-Identifier: MIT
// Copies of the running program started side by side: here the test program itself, whose disabled child
// tests below are what each copy runs.

#include "system/processes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Set only while a test here runs copies: the child tests act only for it.
constexpr const char* ChildVariable = "VRTULNIK_TEST_PROCESS_CHILD";

// A line the copy prints, and a long run of output that takes the pipe many reads.
std::string Marker(const std::string& name) {
    return "child " + name + " was here\n";
}

bool AsChild() {
    return std::getenv(ChildVariable) != nullptr;
}

TEST(Processes, DISABLED_ChildEndsWithThree) {
    if (!AsChild()) GTEST_SKIP() << "a copy's part, run by the tests below";
    std::fputs(Marker("three").c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(3);
}

TEST(Processes, DISABLED_ChildSaysMuch) {
    if (!AsChild()) GTEST_SKIP() << "a copy's part, run by the tests below";
    const std::string block(1 << 20, 'x');
    std::fputs(Marker("much").c_str(), stdout);
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::fputs("\nend\n", stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

sys::ProgramCopy Child(const std::string& test) {
    sys::ProgramCopy copy;
    copy.Args = {"--gtest_also_run_disabled_tests", "--gtest_filter=Processes.DISABLED_" + test};
    return copy;
}

TEST(Processes, EachCopysOutputAndExitCodeAreItsOwn) {
    ASSERT_TRUE(sys::CanRunCopies());
    setenv(ChildVariable, "1", 1);
    std::vector<sys::ProgramCopy> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(Child("ChildEndsWithThree"));
        copies.push_back(Child("ChildSaysMuch"));
    }
    std::vector<std::string> heard(copies.size());
    sys::RunCopies(copies, 2, [&](std::size_t copy, std::string_view text) { heard.at(copy).append(text); });
    unsetenv(ChildVariable);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        const sys::ProgramCopy& copy = copies[i];
        EXPECT_TRUE(copy.Started);
        EXPECT_EQ(heard[i], copy.Output) << "what was heard as it came is the whole output";
        if (i % 2 == 0) {
            EXPECT_EQ(copy.Code, 3);
            EXPECT_NE(copy.Output.find(Marker("three")), std::string::npos) << copy.Output;
            EXPECT_EQ(copy.Output.find(Marker("much")), std::string::npos);
        } else {
            EXPECT_EQ(copy.Code, 0);
            const std::size_t at = copy.Output.find(Marker("much"));
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(copy.Output.substr(at + Marker("much").size(), (1 << 20) + 5), std::string(1 << 20, 'x') + "\nend\n");
            EXPECT_EQ(copy.Output.find(Marker("three")), std::string::npos);
        }
    }
}

TEST(Processes, NothingToRunReturnsAtOnceAndThereIsACore) {
    std::vector<sys::ProgramCopy> none;
    bool told = false;
    sys::RunCopies(none, 4, [&](std::size_t, std::string_view) { told = true; });
    EXPECT_FALSE(told);
    EXPECT_GE(sys::CoreCount(), 1u);
}

}  // namespace
