// SPDX-License-Identifier: MIT
// Clips of whole games: played here on the headless machine, where every present can be held against its
// image, and by the real program, whose clip is held against its trace and its PNG screenshots.

#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "objects/bod.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/painter/palette.hpp"
#include "platform/present_watch.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"
#include "run/images/clip.hpp"
#include "run/images/gif_encoder.hpp"
#include "run/images/png.hpp"
#include "run/trace/screen_hash.hpp"
#include "run/recordings/script.hpp"
#include "support/gif_reader.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using platform::Framebuffer;
using testsupport::DecodedGif;
using testsupport::ReadGif;

const std::vector<std::uint32_t> Colours(platform::DefaultPalette.begin(), platform::DefaultPalette.end());

// Keeps the hash of each screen presented and its time: a watcher beside the clip.
class Tee final : public platform::PresentWatcher {
public:
    // One entry goes into each list, so the same index in Hashes and Times means the same present.
    // The whole screen is hashed, whatever the change says.
    void OnPresent(const Framebuffer& screen, const platform::ScreenChange&, std::uint64_t time) override {
        Hashes.push_back(ScreenHash(screen));
        Times.push_back(time);
    }
    std::vector<std::uint64_t> Hashes;
    std::vector<std::uint64_t> Times;
};

// The screen a canvas shows, each block of size one screen pixel; nothing where a block is not of one colour.
std::optional<Framebuffer> Unscaled(const std::vector<std::uint8_t>& canvas, int width, int height, ClipPixels size) {
    Framebuffer screen;
    screen.Resize(width / size.X, height / size.Y);
    for (int y = 0; y < screen.Height; ++y)
        for (int x = 0; x < screen.Width; ++x)
            screen.Pixels[static_cast<std::size_t>(y * screen.Width + x)] =
                canvas[static_cast<std::size_t>(y * size.Y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x * size.X)];
    // Only the top left pixel of each block was sampled above. Comparing the whole canvas with the
    // rebuilt screen finds any block that holds a second colour.
    if (testsupport::DifferingPixels(canvas, width, screen, size.X, size.Y) != 0) return std::nullopt;
    return screen;
}

// The game of the golden script name, played for frames frames with a clip at scale, as the program plays it.
void PlayGolden(const std::string& name, std::uint64_t frames, Clip& clip, Tee& tee) {
    // A failed ASSERT returns from this function only. The caller goes on, but its own check that
    // the tee saw more than 60 presents then stops the test.
    const ScriptResult loaded = LoadScript(std::string(VRTULNIK_TEST_DIR) + "/golden/" + name);
    ASSERT_TRUE(loaded.Ok) << loaded.Error;
    // Graphics, console, quit and mouse state belong to the process and not to a game, so they are
    // reset before each case plays.
    platform::ResetGraph();
    platform::ResetCrt();
    platform::ResetQuit();
    platform::ResetMouseDriver();
    // A local that the platform will hold by pointer, so SetHost(nullptr) has to come before this
    // function returns.
    platform::HeadlessHost host(loaded.Value.Events, true);
    platform::SetHost(&host);
    platform::SetMachineAdapter(loaded.Value.ScriptAdapter.value_or(platform::Adapter::Vga));
    // The script's own seed, so that the game plays the same way on each run.
    platform::SetFixedSeed(loaded.Value.Seed);
    platform::SetFrameLimit(frames);
    platform::SetConsoleSink([](std::string_view) {});
    input::StartMysModule();
    objects::StartBodModule();
    platform::AddPresentWatcher(&tee);
    platform::AddPresentWatcher(&clip);
    // The game may leave by throwing ProgramExit. It is caught here so that the clip is still
    // finished and the settings below are put back.
    try {
        game::Game().Run(nullptr);
    } catch (const platform::ProgramExit&) {
    }
    // Both watchers belong to the caller and are registered by pointer, so they are taken off
    // here. The clip is off before Finish, so no present can reach a finished clip.
    platform::RemovePresentWatcher(&clip);
    platform::RemovePresentWatcher(&tee);
    input::RemoveHandler();
    std::string error;
    // Ends the clip at the current game time; the caller reads GameTime again after the return and
    // expects this same end.
    EXPECT_TRUE(clip.Finish(platform::GameTime(), error)) << error;
    // The limit, seed, console sink and host are global, and left in place they would reach into
    // the next game played in this process.
    platform::SetFrameLimit(std::nullopt);
    platform::SetFixedSeed(std::nullopt);
    platform::SetConsoleSink({});
    platform::SetHost(nullptr);
}

TEST(GifGame, EveryPresentIsOneImageThatShowsItsScreenHeldUntilTheNext) {
    const struct {
        const char* Script;
        int Scale;
    } cases[] = {{"bombing_vga.script", 1}, {"keys_ega.script", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        testsupport::TempDir dir;
        std::string why;
        Clip clip(MakeGifEncoder(why));
        std::string error;
        ASSERT_TRUE(clip.Open(dir / "game.gif", c.Scale, error)) << error;
        Tee tee;
        PlayGolden(c.Script, 60, clip, tee);
        const std::uint64_t end = platform::GameTime();
        // With 60 frames played, more than 60 presents are needed; this also keeps the comparisons
        // below from passing on empty lists.
        ASSERT_GT(tee.Hashes.size(), 60u);

        std::vector<std::uint64_t> hashes;
        std::size_t blurred = 0;
        // The screen's height is still that of the game just played, so the EGA script gets its
        // own pixel shape.
        const ClipPixels size = ClipPixelSize(640, platform::Screen().Height, c.Scale);
        DecodedGif gif = ReadGif(dir / "game.gif", [&](std::size_t, const std::vector<std::uint8_t>& canvas) {
            const std::optional<Framebuffer> screen =
                Unscaled(canvas, 640 * size.X, platform::Screen().Height * size.Y, size);
            if (!screen) ++blurred;
            // A blurred image still adds an entry, 0, so the later hashes keep their places
            // against the tee's.
            hashes.push_back(screen ? ScreenHash(*screen) : 0);
        });
        ASSERT_TRUE(gif.Ok) << gif.Error;
        EXPECT_EQ(blurred, 0u) << "every screen pixel is a whole block";
        EXPECT_EQ(hashes, tee.Hashes) << "one image a present, each the screen as presented";
        // Each image starts at its present's time in hundredths, and the last holds until the end.
        std::uint64_t start = 0;
        // The lists were compared with EXPECT, which does not stop the test, so their lengths may
        // differ here and both are checked.
        for (std::size_t i = 0; i < gif.Images.size() && i < tee.Times.size(); ++i) {
            // start is the sum of the delays before this image. The present's time is rounded from
            // milliseconds to the nearest hundredth, with halves going up: 54 gives 5 and 55 gives
            // 6.
            EXPECT_EQ(start, (tee.Times[i] + 5) / 10) << "image " << i;
            start += static_cast<std::uint64_t>(gif.Images[i].Delay);
        }
        EXPECT_EQ(start, (end + 5) / 10);
    }
}

// The trace's frame records: their times, and whether frame 1 launched anything.
struct TraceTimes {
    // In milliseconds, in the order of the trace. The end of one frame is used as the start of the
    // next.
    std::vector<std::uint64_t> FrameEnds;
    bool FirstFrameQuiet = false;
};

TraceTimes ReadTrace(const std::string& path) {
    TraceTimes out;
    std::stringstream in(testsupport::ReadWholeFile(path));
    // Group 1 is the frame number and group 2 the time. The pattern needs event, frame and time to
    // stand next to each other in this order.
    const std::regex time("\"event\":\"frame\",\"frame\":([0-9]+),\"time\":([0-9]+),");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // Records of other events do not match and are passed over.
        if (!std::regex_search(line, m, time)) continue;
        out.FrameEnds.push_back(std::stoull(m[2]));
        // Stays false when the trace has no frame 1. Otherwise the enemy count has to be 0 and all
        // five lists empty, written in exactly this order.
        if (m[1] == "1")
            out.FirstFrameQuiet = line.find("\"EnemyCount\":0,") != std::string::npos &&
                                  line.find("\"Bombs\":[],\"Shots\":[],\"Ships\":[],\"Rockets\":[],\"Birds\":[]") !=
                                      std::string::npos;
    }
    return out;
}

Framebuffer ReadPng(const std::string& path) {
    Framebuffer screen;
    std::string error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a screen.
    EXPECT_TRUE(ReadPngIndices(path, screen, error)) << error;
    return screen;
}

TEST(GifProgram, AHeadlessClipHoldsTheGameTimeAndBeginsAndEndsWithTheScreenshots) {
    const struct {
        const char* Adapter;
        int Scale;
        int Width, Height;
    } cases[] = {{"vga", 1, 640, 480}, {"ega", 2, 1280, 1400}, {"vga", 3, 1920, 1440}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Adapter) + " at " + std::to_string(c.Scale));
        testsupport::TempDir dir;
        const std::uint64_t frames = 40;
        // The hold of 0 matters: a final hold would add to the sum of the delays, which is
        // compared with the game time below. The two PNG files, after frame 1 and at the end, are
        // what the first and last images are held against.
        const auto r = testsupport::RunProgram({"--headless", "--seed", "3", "--adapter", c.Adapter, "--frames",
                                                std::to_string(frames), "--gif", dir / "game.gif", "--gif-scale",
                                                std::to_string(c.Scale), "--gif-hold", "0", "--shot", "1:" + (dir / "first.png"),
                                                "--screenshot", dir / "last.png", "--trace", dir / "trace.jsonl"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        const TraceTimes trace = ReadTrace(dir / "trace.jsonl");
        ASSERT_EQ(trace.FrameEnds.size(), frames);
        // Frame 1 launches nothing, so all it draws is drawn before its first pause: the first present
        // shows the screen as it ends the frame.
        ASSERT_TRUE(trace.FirstFrameQuiet) << "the seed no longer gives a quiet first frame";

        std::vector<std::uint8_t> first;
        std::vector<std::uint8_t> last;
        const DecodedGif gif = ReadGif(dir / "game.gif", [&](std::size_t i, const std::vector<std::uint8_t>& canvas) {
            // Only the first canvas is kept as first; last is overwritten with each image and ends
            // as the final one.
            if (i == 0) first = canvas;
            last = canvas;
        });
        ASSERT_TRUE(gif.Ok) << gif.Error;
        EXPECT_EQ(gif.Width, c.Width);
        EXPECT_EQ(gif.Height, c.Height);
        EXPECT_EQ(gif.Palette, Colours);
        // At least the first pause of every frame presents (the field's lines are drawn anew), then the report.
        ASSERT_GE(gif.Images.size(), frames + 1);
        std::vector<std::uint64_t> starts;
        std::uint64_t held = 0;
        for (const auto& image : gif.Images) {
            starts.push_back(held);
            // Delays are in hundredths, so the total times 10 is in milliseconds. Rounding to the
            // nearest hundredth moves the end by at most 5 ms, which is the tolerance used below.
            held += static_cast<std::uint64_t>(image.Delay);
        }
        // A headless run with nothing left to deliver ends at its last frame's end.
        EXPECT_LE(std::llabs(static_cast<long long>(held * 10) - static_cast<long long>(trace.FrameEnds.back())), 5);
        std::vector<std::uint64_t> frameStarts{0};
        // The last frame's end starts no further frame, so it is left out: 40 ends give 39 starts
        // and the 0 put in first. Each is rounded as the clip rounds its presents.
        for (std::size_t n = 0; n + 1 < trace.FrameEnds.size(); ++n) frameStarts.push_back((trace.FrameEnds[n] + 5) / 10);
        for (std::uint64_t t : frameStarts)
            EXPECT_NE(std::find(starts.begin(), starts.end(), t), starts.end()) << "no image starts at " << t;
        // The last image starts where the clip ends, so with a hold of 0 it takes no time of its
        // own.
        EXPECT_EQ(starts.back(), (trace.FrameEnds.back() + 5) / 10) << "the report is the last image";

        // Found from the expected height and the adapter's rows: 1400 / 350 = 4 down for EGA at
        // scale 2, 1440 / 480 = 3 for VGA at scale 3. The std::string makes the comparison one of
        // text and not of pointers.
        const ClipPixels size{c.Scale, c.Height / (c.Adapter == std::string("ega") ? 350 : 480)};
        EXPECT_EQ(testsupport::DifferingPixels(first, gif.Width, ReadPng(dir / "first.png"), size.X, size.Y), 0);
        EXPECT_EQ(testsupport::DifferingPixels(last, gif.Width, ReadPng(dir / "last.png"), size.X, size.Y), 0);
    }
}

TEST(GifProgram, BadClipOptionsStopBeforeAnythingStartsAndLeaveNothing) {
    testsupport::TempDir dir;
    // The input for the row where clip and script are the same file. It also has to be the only
    // name in the directory after each run.
    testsupport::WriteFile(dir / "s.txt", "seed 4\n0 move 1 2\n");
    const struct {
        std::vector<std::string> Args;
        const char* Names;
    } cases[] = {
        {{"--gif-scale", "0", "--gif", dir / "a.gif"}, "--gif-scale"},
        {{"--gif-scale", "9", "--gif", dir / "a.gif"}, "--gif-scale"},
        {{"--gif-scale", "x", "--gif", dir / "a.gif"}, "--gif-scale"},
        {{"--gif-scale", "2"}, "--gif-scale needs --gif"},
        {{"--gif"}, "--gif needs a value"},
        {{"--gif", dir / "a.gif", "--gif", dir / "b.gif"}, "--gif given twice"},
        {{"--gif", dir / "s.txt", "--script", dir / "s.txt"}, "the same file"},
        {{"--gif", dir / "missing/a.gif"}, "missing/a.gif"},
        {{"--gif-hold", "1.555", "--gif", dir / "a.gif"}, "--gif-hold: '1.555' is not seconds"},
        {{"--gif-hold", "655.36", "--gif", dir / "a.gif"}, "--gif-hold: '655.36' is not seconds"},
        {{"--gif-hold", "-1", "--gif", dir / "a.gif"}, "--gif-hold"},
        {{"--gif-hold", "2."}, "--gif-hold: '2.' is not seconds"},
        {{"--gif-hold", "2"}, "--gif-hold needs --gif"},
        {{"--gif-max-bytes", "4095", "--gif", dir / "a.gif"}, "--gif-max-bytes: '4095' is not a whole number from 4096"},
        {{"--gif-max-bytes", "5000"}, "--gif-max-bytes needs --gif"},
        {{"--gif", "-", "--trace", "-"}, "--trace - and --gif - would both write to the standard output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names);
        std::vector<std::string> args{"--headless", "--frames", "2"};
        // The row's arguments go last, so that a lone --gif has nothing after it to be taken as
        // its value.
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto r = testsupport::RunProgram(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(c.Names), std::string::npos) << r.Err;
        // Exactly one line is allowed, so one mistake may not bring a second message with it.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        // The directory is shared by all the rows, so a file left by one run would fail this check
        // at once.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"s.txt"});
    }
}

TEST(GifProgram, AClipThatCannotBeWrittenIsReportedAndTheGameStillEnds) {
    // On Linux /dev/full can be opened but each write to it fails for want of space, so the error
    // comes up while writing and not at the start.
    const auto r = testsupport::RunProgram({"--headless", "--seed", "3", "--frames", "20", "--gif", "/dev/full"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Err.find("vrtulnik: /dev/full: cannot write"), std::string::npos) << r.Err;
    // The failure is told once, not again for each later image.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
}

TEST(GifProgram, TheStandardOutputGetsTheClipTheFileWouldHaveAndALimitEndsItWithOneLine) {
    testsupport::TempDir dir;
    // The seed and frame count are fixed, so the three runs play the same game and their clips can
    // be compared.
    const std::vector<std::string> game{"--headless", "--seed", "3", "--frames", "300"};
    std::vector<std::string> toFile = game;
    toFile.insert(toFile.end(), {"--gif", dir / "game.gif"});
    const auto file = testsupport::RunProgram(toFile);
    ASSERT_EQ(file.ExitCode, 0) << file.Err;
    std::vector<std::string> toOut = game;
    toOut.insert(toOut.end(), {"--gif", "-"});
    const auto out = testsupport::RunProgram(toOut);
    EXPECT_EQ(out.ExitCode, 0) << out.Err;
    EXPECT_EQ(out.Err, "External graphics driver registered.\n") << "the console's line goes to standard error";
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary files when they differ.
    EXPECT_TRUE(out.Out == testsupport::ReadWholeFile(dir / "game.gif")) << "the console's line stays out of it";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"game.gif"}) << "no file named -";

    const std::uint64_t limit = 20000;
    std::vector<std::string> cut = game;
    cut.insert(cut.end(), {"--gif", dir / "cut.gif", "--gif-max-bytes", std::to_string(limit)});
    const auto r = testsupport::RunProgram(cut);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    // The time is matched by its form only, as minutes, seconds and milliseconds, so the test does
    // not fix the moment at which the limit is reached.
    const std::regex said("vrtulnik: .*cut.gif: the clip reached --gif-max-bytes \\(20000 bytes\\) at "
                          "0:[0-9][0-9]\\.[0-9]{3} of game; it ends there\n");
    EXPECT_TRUE(std::regex_match(r.Err, said)) << r.Err;
    const std::string bytes = testsupport::ReadWholeFile(dir / "cut.gif");
    // The limit is for the whole file. The clip is then decoded, which shows that it was properly
    // ended within the limit and not just cut off.
    EXPECT_LE(bytes.size(), limit);
    const DecodedGif gif = ReadGif(dir / "cut.gif");
    ASSERT_TRUE(gif.Ok) << gif.Error;
    const DecodedGif whole = ReadGif(dir / "game.gif");
    ASSERT_TRUE(whole.Ok) << whole.Error;
    EXPECT_GE(whole.Images.back().Delay, 300) << "the report is held 3 s unless --gif-hold says otherwise";
    // An ASSERT, because a clip with as many images as the whole one would mean that the limit
    // never took effect.
    ASSERT_LT(gif.Images.size(), whole.Images.size());
    // In hundredths, so 3 s: the final hold is kept even when the limit ends the clip early.
    EXPECT_EQ(gif.Images.back().Delay, 300) << "the final hold";
}

}  // namespace
}  // namespace run
