// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/program_exit.hpp"
#include "support/game_fixture.hpp"

namespace {

// Checks what StartUp sets up: the playing field for each adapter, the counters, the first picture
// and the console lines, and how it stops when graphics cannot start. The fixture starts no game
// by itself, so each test chooses its adapter or breaks something first. The two failure tests
// prepare the platform by hand, call StartUp directly and take the exit code from the ProgramExit
// it throws.
class StartUp : public testsupport::GameTest {};

TEST_F(StartUp, PlayFieldOnBothAdapters) {
    // The columns depend on each other. For VGA, fieldBottom is 479 - 50 = 429, shipSpan 429 - 350
    // - 6 = 73, birdSpan 350 - 56 = 294 and heliMaxY 350 - 6 = 344; the EGA row follows the same
    // sums.
    const struct {
        platform::Adapter adapter;
        std::int16_t maxY, fieldBottom, seaTop, shipSpan, birdSpan, heliMaxY;
    } cases[] = {
        {platform::Adapter::Vga, 479, 429, 350, 73, 294, 344},
        {platform::Adapter::Ega, 349, 299, 246, 47, 190, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::AdapterName(c.adapter));
        // The first case has no game to tear down yet.
        if (started) hra().TearDownGame();
        StartGame(c.adapter);
        EXPECT_EQ(platform::GetMaxX(), 639);
        EXPECT_EQ(platform::GetMaxY(), c.maxY);
        EXPECT_EQ(hra().FieldTop, 50);
        EXPECT_EQ(hra().FieldBottom, c.fieldBottom);
        EXPECT_EQ(hra().SeaTop, c.seaTop);
        EXPECT_EQ(hra().ShipSpan, c.shipSpan);
        EXPECT_EQ(hra().BirdTop, 56);
        EXPECT_EQ(hra().BirdSpan, c.birdSpan);
        EXPECT_EQ(hra().HeliMinY, 59);
        EXPECT_EQ(hra().HeliMaxY, c.heliMaxY);
        EXPECT_EQ(hra().FrameDelay, 55);
        EXPECT_EQ(hra().HitCount, 0);
        EXPECT_EQ(hra().HitsShown, -1);
        EXPECT_EQ(hra().EnemyCount + hra().ShotCount + hra().EnemyRate + hra().ShotRate, 0);
        EXPECT_EQ(hra().SavedPattern, (platform::FillPatternType{255, 255, 255, 255, 255, 255, 255, 255}));
        EXPECT_EQ(console, (std::vector<std::string>{"External graphics driver registered."}));
        // The lines pile up over both starts, and each start must add exactly one.
        console.clear();
    }
}

TEST_F(StartUp, ScreenHoldsOnlyTheHelpLine) {
    StartGame(platform::Adapter::Ega);
    // A copy, because the expected picture is drawn over the live screen next.
    const platform::Framebuffer drawn = platform::Screen();
    platform::ClearDevice();
    platform::SetColor(15);
    platform::OutTextXY(0, 339, "[a], [A] Zrychli    [z], [Z] Zpomal   [Esc] Konec");
    EXPECT_TRUE(drawn.Pixels == platform::Screen().Pixels);
    // Equal pictures could both be blank, so the lit pixels are counted and must lie in the text's
    // eight rows, 339 to 346.
    int lit = 0;
    for (int y = 0; y < drawn.Height; ++y)
        for (int x = 0; x < drawn.Width; ++x)
            if (drawn.At(x, y) != 0) {
                ++lit;
                EXPECT_EQ(drawn.At(x, y), 15);
                EXPECT_GE(y, 339);
                EXPECT_LE(y, 346);
            }
    EXPECT_GT(lit, 100);
}

TEST_F(StartUp, FailedRegistrationIsReportedAndTheGraphicsStopFollows) {
    static const std::uint8_t broken[] = {1, 2, 3};
    platform::ResetGraph();
    platform::ResetCrt();
    platform::SetHost(&host);
    platform::SetConsoleSink([this](std::string_view s) { console.emplace_back(s); });
    hra().DriverImage = broken;
    // Stays -1 if StartUp returns without throwing, which then fails the check for 1.
    int code = -1;
    try {
        hra().StartUp();
    } catch (const platform::ProgramExit& e) {
        code = e.Code;
    }
    // Put back before the checks, since a failing ASSERT leaves the test at once.
    hra().DriverImage = platform::EgaVgaDriverImage();
    EXPECT_EQ(code, 1);
    ASSERT_EQ(console.size(), 2u);
    // A failed registration is only reported; the program ends at the graphics error after it.
    EXPECT_EQ(console[0], "Error registering external graphics driver." +
                              platform::GraphErrorMsg(platform::grInvalidDriver));
    EXPECT_EQ(console[1], "BGI Error: Graphics not initialized (use InitGraph)");
}

TEST_F(StartUp, NoDisplayStopsAtClearDevice) {
    platform::ResetGraph();
    platform::ResetCrt();
    // Must be set before StartUp, which is when the host is asked to open.
    host.OpenResult = false;
    platform::SetHost(&host);
    platform::SetConsoleSink([this](std::string_view s) { console.emplace_back(s); });
    int code = -1;
    try {
        hra().StartUp();
    } catch (const platform::ProgramExit& e) {
        code = e.Code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console, (std::vector<std::string>{"External graphics driver registered.",
                                                 "BGI Error: Graphics not initialized (use InitGraph)"}));
}

}  // namespace
