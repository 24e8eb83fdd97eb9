// SPDX-License-Identifier: MIT
#include "run/outputs/make_outputs.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace run {
namespace {

// The line the check of names gives for options.
std::string Checked(const Options& options) {
    // The outputs are built and asked about their names but not opened, so a case can give one
    // path twice without a file being made. Accepted names give an empty string whatever error
    // holds, so a case with an empty Expected is one that must pass.
    RunOutputs outputs = MakeOutputs(options, platform::Adapter::Vga, {}, {});
    std::string error;
    return outputs.CheckNames(error) ? "" : error;
}

TEST(MakeOutputs, NamesTheFilesInputsFirstThenTraceRecordingScreenshotShotsAndClip) {
    testsupport::TempDir dir;
    const std::string same = dir / "same";
    const std::string script = dir / "script";
    // The script has to exist because two cases use it as an input. The stream is a temporary, so
    // the file is written and closed by the end of this statement.
    std::ofstream(script) << "# a script\n";
    // Starts each case from default Options and sets only the fields the case is about, so no case
    // sees what another one set.
    const auto with = [](auto set) {
        Options options;
        set(options);
        return options;
    };
    // A shared path is reported with the option that comes first in the fixed order named first,
    // so the expected text pins that order. With the trace and the clip both on same, the message
    // must start with --trace, although the assignment writes GifPath first.
    const struct {
        const char* Name;
        Options Given;
        std::string Expected;
    } cases[] = {
        {"the trace before the clip", with([&](Options& o) { o.TracePath = o.GifPath = same; }),
         "--trace " + same + " and --gif " + same + " are the same file"},
        {"the trace before the recording", with([&](Options& o) { o.TracePath = o.RecordPath = same; }),
         "--trace " + same + " and --record " + same + " are the same file"},
        {"the recording before the screenshot", with([&](Options& o) { o.ScreenshotPath = o.RecordPath = same; }),
         "--record " + same + " and --screenshot " + same + " are the same file"},
        {"the screenshot before the shots", with([&](Options& o) { o.ScreenshotPath = same, o.Shots = {{3, same}}; }),
         "--screenshot " + same + " and --shot 3:" + same + " are the same file"},
        {"the shots before the clip", with([&](Options& o) { o.Shots = {{9, same}}, o.GifPath = same; }),
         "--shot 9:" + same + " and --gif " + same + " are the same file"},
        {"the reference is an input", with([&](Options& o) { o.TracePath = o.VerifyPath = script; }),
         "--verify " + script + " and --trace " + script + " are the same file"},
        {"the run's own input before every output", with([&](Options& o) { o.ScriptPath = script, o.GifPath = script; }),
         "--script " + script + " and --gif " + script + " are the same file"},
        {"nothing shared", with([&](Options& o) { o.TracePath = dir / "t", o.ScreenshotPath = dir / "s", o.GifPath = dir / "g"; }), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Checked(c.Given), c.Expected);
    }
    // Looked at after all the cases: only the script made above is there, so neither building the
    // outputs nor checking their names left same, t, s or g behind.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"script"}) << "checking makes nothing";
}

TEST(MakeOutputs, ATraceToTheStandardOutputTakesItFromTheConsole) {
    Options options;
    options.TracePath = "-";
    RunOutputs outputs = MakeOutputs(options, platform::Adapter::Vga, {}, {});
    std::string error;
    // The names are checked first in both halves, and the question about the standard output comes
    // after a check that passed.
    ASSERT_TRUE(outputs.CheckNames(error)) << error;
    EXPECT_TRUE(outputs.WritesToStandardOutput());
    // The same Options are used again, so the "-" has to go first. Left in, it would make the
    // second answer true and hide what the screenshot alone gives.
    options.TracePath.reset();
    options.ScreenshotPath = "/dev/null";
    RunOutputs none = MakeOutputs(options, platform::Adapter::Vga, {}, {});
    ASSERT_TRUE(none.CheckNames(error)) << error;
    EXPECT_FALSE(none.WritesToStandardOutput());
}

TEST(MakeOutputs, ARecordingOrAClipForbidsSeekingBackAndOnlyTheRecordingDescribesTheRun) {
    Options options;
    // A game that is not kept: the kept game is a recording of its own (below).
    options.NoKeep = true;
    // The trace and the shot share one path here, which does not matter because this test does not
    // check names.
    options.TracePath = "/dev/null";
    options.Shots = {{1, "/dev/null"}};
    // The trace and the shot together still let time go back. The steps below change one option at
    // a time, so each new answer comes from that option alone.
    EXPECT_TRUE(MakeOutputs(options, platform::Adapter::Vga, {}, {}).LetTimeGoBack());
    options.GifPath = "/dev/null";
    EXPECT_FALSE(MakeOutputs(options, platform::Adapter::Vga, {}, {}).LetTimeGoBack());
    // The clip separates the two questions: it forbids seeking back and yet does not ask for a
    // description of the run.
    EXPECT_FALSE(MakeOutputs(options, platform::Adapter::Vga, {}, {}).DescribesRun());
    // Without this reset the clip would already forbid seeking back, and the next check would pass
    // without the recording having any part in it.
    options.GifPath.reset();
    options.RecordPath = "/dev/null";
    EXPECT_FALSE(MakeOutputs(options, platform::Adapter::Vga, {}, {}).LetTimeGoBack());
    EXPECT_TRUE(MakeOutputs(options, platform::Adapter::Vga, {}, {}).DescribesRun());
}

}  // namespace
}  // namespace run
