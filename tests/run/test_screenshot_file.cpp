/*
 * Checks that screenshots get names made from the local time and that a name already taken is
 * skipped, not overwritten. SaveScreenshot tries attempt 1, 2 and so on for the same second until
 * a name is free, then writes the PNG and returns its path. The tests pass the time in, so several
 * saves fall in one second without any waiting. A failed save returns no path, sets the error and
 * leaves no file.
 */
#include "run/screenshot_file.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/png.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using namespace platform;

using Names = std::vector<std::string>;

// Takes calendar values as people write them and shifts them to the tm convention, with years from
// 1900 and months from 0: January 2024 becomes 124 and 0. The fields not set here stay zero.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Builds the expected name through the machine's own time zone, so the tests hold wherever they
// run.
std::string LocalName(std::time_t now, int attempt) {
    std::tm local{};
    localtime_r(&now, &local);
    return ScreenshotName(local, attempt);
}

// Draws one pixel per column along a diagonal that wraps at the bottom, so x = 500 lands on row
// 20. Screens of different colours therefore differ in 640 places, and the last pixel is marked to
// show that the end of the picture survives.
Framebuffer Screen(std::uint8_t colour) {
    Framebuffer screen;
    screen.Resize(640, 480);
    for (int x = 0; x < 640; ++x) screen.Set(x, x % 480, colour);
    screen.Set(639, 479, 14);
    return screen;
}

// Reads in binary so the bytes compare exactly; a file that cannot be opened gives an empty
// string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScreenshotFile, NameIsTheLocalTimeWithACounterFromTheSecondAttempt) {
    struct Case {
        std::tm When;
        int Attempt;
        std::string Expected;
    };
    // Attempt 1 has no suffix, later ones append their number without padding, while date and time
    // parts are padded to two digits.
    const std::vector<Case> cases = {
        {At(2024, 1, 5, 3, 4, 5), 1, "vrtulnik-20240105-030405.png"},
        {At(2024, 1, 5, 3, 4, 5), 2, "vrtulnik-20240105-030405-2.png"},
        {At(2024, 1, 5, 3, 4, 5), 12, "vrtulnik-20240105-030405-12.png"},
        {At(1999, 12, 31, 23, 59, 59), 1, "vrtulnik-19991231-235959.png"},
        {At(2100, 10, 10, 10, 10, 0), 3, "vrtulnik-21001010-101000-3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(ScreenshotName(c.When, c.Attempt), c.Expected);
    }
}

TEST(ScreenshotFile, SavesInTheSameSecondNeverOverwriteAndEachHoldsTheScreen) {
    testsupport::TempDir dir;
    const std::time_t now = 1700000000;
    // The first choice of name is occupied by a foreign file, so the three saves have to take
    // attempts 2, 3 and 4.
    const std::string taken = LocalName(now, 1);
    {
        std::ofstream(dir / taken) << "not ours";
    }
    std::vector<std::string> written;
    for (std::uint8_t colour : {std::uint8_t{2}, std::uint8_t{12}, std::uint8_t{1}}) {
        std::string error;
        const std::optional<std::string> path = SaveScreenshot(dir.Path(), Screen(colour), now, error);
        ASSERT_TRUE(path.has_value()) << error;
        written.push_back(*path);
        Framebuffer back;
        ASSERT_TRUE(ReadPngIndices(*path, back, error)) << error;
        EXPECT_EQ(back.Pixels, Screen(colour).Pixels);
    }
    EXPECT_EQ(written, (Names{dir / LocalName(now, 2), dir / LocalName(now, 3), dir / LocalName(now, 4)}));
    EXPECT_EQ(Contents(dir / taken), "not ours");
    // The foreign file and three screenshots, with no temporary among them.
    EXPECT_EQ(dir.Names().size(), 4u);
}

TEST(ScreenshotFile, AFailedSaveSaysWhereAndLeavesNoFileBehind) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(SaveScreenshot(dir / "missing", Screen(2), 1700000000, error).has_value());
    // Stops at the fixed part of the name, since the digits after it depend on the time zone.
    EXPECT_NE(error.find(dir / "missing/vrtulnik-"), std::string::npos) << error;

    // A screen that cannot be encoded: the name taken for it is given back.
    error.clear();
    EXPECT_FALSE(SaveScreenshot(dir.Path(), Framebuffer{}, 1700000000, error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Names(), Names{});
}

}  // namespace
}  // namespace run
