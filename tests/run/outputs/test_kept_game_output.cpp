// SPDX-License-Identifier: MIT
// The kept game: a live game from its start, a playback from the moment it goes live, the note that says
// how, and the unfinished game a resume replaces.

#include "run/outputs/kept_game_output.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/hra.hpp"
#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/input_event.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/quit.hpp"
#include "run/recordings/script.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using platform::EventKind;

// The delivery observer, the CRT, the quit state and the mouse driver are reached through free
// functions, so they outlast the objects of a test. Clearing them before and after each test keeps
// one test's events and state out of the next.
class Kept : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        platform::SetDeliveryObserver({});
        platform::ResetCrt();
        platform::ResetQuit();
        platform::ResetMouseDriver();
    }
    // The files of the folder of kept games.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // A directory_iterator throws on a folder that does not exist, so a missing folder counts
        // as one without files.
        if (!std::filesystem::exists(folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        // Directory order is unspecified; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    RunBegins Begins() const {
        RunBegins begins{9, platform::Adapter::Vga, {}};
        begins.Origin.Host = "window";
        begins.Origin.Started = 1798708502;  // 2026-12-31 09:15:02 UTC
        return begins;
    }

    // Must stay declared before the folder, whose path is built from it. The folder itself is not
    // created here: the output has to make it.
    testsupport::TempDir dir;
    const std::string folder = dir / "state/vrtulnik/games";
    game::Hra hra;
};

TEST_F(Kept, ALiveGameIsKeptFromItsStartAsItsPartFileAndWholeUnderItsStartTimeAtTheEnd) {
    // The fields are the folder to keep in, whether the run is a playback, the name of what is
    // played, and the unfinished game to replace.
    KeptGameOutput kept(KeepRequest{folder, false, "", std::nullopt});
    EXPECT_FALSE(kept.LetsTimeGoBack());
    EXPECT_TRUE(kept.DescribesRun());
    kept.Begin(Begins());
    kept.OnStart(hra);
    EXPECT_EQ(Names(), std::vector<std::string>{"2026-12-31_09-15-02.txt.part"});
    // The event goes through the platform, not to the output directly, so this also tests that the
    // output listens from its start on.
    platform::DeliverEvent({120, EventKind::Move, 3, 4});
    kept.OnFrame(hra, 1);
    // Whole frames reach the file as they end: what a crash would leave.
    EXPECT_NE(testsupport::ReadWholeFile(folder + "/2026-12-31_09-15-02.txt.part").find("120 move 3 4\n"),
              std::string::npos);
    // Finish hands back the exit code it is given, 0 here and 1 in the next test, and the file
    // loses its .part ending.
    EXPECT_EQ(kept.Finish(0), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"2026-12-31_09-15-02.txt"});
    EXPECT_EQ(kept.KeptAs(), folder + "/2026-12-31_09-15-02.txt");
    const ScriptResult read = LoadScript(folder + "/2026-12-31_09-15-02.txt");
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Value.Seed, 9u);
    ASSERT_EQ(read.Value.Events.size(), 1u);
    EXPECT_EQ(read.Value.Events[0].Time, 120u);
}

TEST_F(Kept, AGameWhoseGraphicsNeverStartedLeavesNothing) {
    {
        // The inner scope destroys the output before the folder is looked at, so a file left by
        // its destructor would show too.
        KeptGameOutput kept(KeepRequest{folder, false, "", std::nullopt});
        kept.Begin(Begins());
        EXPECT_EQ(kept.Finish(1), 1);
        EXPECT_FALSE(kept.KeptAs());
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(Kept, APlaybackIsKeptOnlyOnceItGoesLiveWithWhatItPlayedAndTheNoteThatSaysHow) {
    const struct {
        std::string name;
        platform::LiveReason why;
        std::string note;
    } cases[] = {
        {"taken over", platform::LiveReason::TakenOver, "# taken-over: game.txt at 40\n"},
        {"resumed", platform::LiveReason::Resumed, "# resumed-at: 40\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Both cases have the same start time and so the same file name; the count of one file
        // below needs an empty folder.
        std::filesystem::remove_all(folder);
        KeptGameOutput kept(KeepRequest{folder, true, "game.txt", std::nullopt});
        // A playback may seek back until it goes live.
        EXPECT_TRUE(kept.LetsTimeGoBack());
        kept.Begin(Begins());
        kept.OnStart(hra);
        // The playback's own events are what the note hands over, not what the recorder heard.
        platform::DeliverEvent({100, EventKind::Move, 1, 1});
        kept.OnFrame(hra, 1);
        EXPECT_TRUE(Names().empty());
        platform::GoneLive note{c.why, 40, 2200, {}};
        note.Played.push_back({100, EventKind::Move, 1, 1});
        // This event was never delivered, so finding it in the file shows that the played events
        // come from the note.
        note.Played.push_back({2100, EventKind::Down, 1, 0});
        kept.OnGoneLive(note);
        ASSERT_EQ(Names().size(), 1u);
        platform::DeliverEvent({2300, EventKind::Up, 1, 0});
        kept.OnFrame(hra, 41);
        kept.Finish(0);
        ASSERT_TRUE(kept.KeptAs());
        const std::string text = testsupport::ReadWholeFile(*kept.KeptAs());
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        // The note is among the origin's lines, before the first event.
        EXPECT_LT(text.find(c.note), text.find("100 move 1 1\n"));
        const ScriptResult read = ParseScript(text, "kept");
        ASSERT_TRUE(read.Ok) << read.Error;
        // Two events from the note and the live one at 2300. The move at 100 was both delivered
        // and noted, so keeping both copies would give four.
        ASSERT_EQ(read.Value.Events.size(), 3u);
        EXPECT_EQ(read.Value.Events[1].Time, 2100u);
        EXPECT_EQ(read.Value.Events[2].Time, 2300u);
    }
}

TEST_F(Kept, AResumedGameReplacesTheUnfinishedOneOnlyWhenThatWasKeptInTheFolder) {
    const struct {
        std::string name;
        bool inFolder;
    } cases[] = {{"kept in the folder", true}, {"elsewhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The older date keeps this name apart from the new game's 2026-12-31_09-15-02, so the two
        // can't be confused.
        const std::string old = c.inFolder ? folder + "/2026-12-30_10-00-00.txt.part" : dir / "old.txt";
        testsupport::WriteWholeFile(old, "# vrtulnik recording\nseed 9\n");
        KeptGameOutput kept(KeepRequest{folder, true, "", old});
        kept.Begin(Begins());
        kept.OnStart(hra);
        kept.OnGoneLive({platform::LiveReason::Resumed, 3, 165, {}});
        kept.Finish(0);
        ASSERT_TRUE(kept.KeptAs());
        // In the folder the old file must be gone; elsewhere it must remain, though the request
        // named it in both cases.
        EXPECT_EQ(std::filesystem::exists(old), !c.inFolder);
    }
}

TEST_F(Kept, NoStateFolderIsOneWarningAndTheGameGoesOn) {
    KeptGameOutput kept(KeepRequest{std::nullopt, false, "", std::nullopt});
    // Capturing starts before Begin, so a warning repeated by any later call would add a second
    // line and fail the count.
    testing::internal::CaptureStderr();
    kept.Begin(Begins());
    kept.OnStart(hra);
    kept.OnFrame(hra, 1);
    // A game that can't be kept doesn't change the exit code.
    EXPECT_EQ(kept.Finish(0), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("keeping"), std::string::npos) << said;
    EXPECT_FALSE(kept.KeptAs());
}

}  // namespace
}  // namespace run
