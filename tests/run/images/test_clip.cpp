// SPDX-License-Identifier: MIT
// The clip's images and holds, whatever the format: an encoder that keeps what it is handed stands in for
// the file format.
#include "run/images/clip.hpp"

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace run {
namespace {

using platform::DirtyRect;
using platform::Framebuffer;
using platform::ScreenChange;

// One image as the encoder was handed it.
struct Put {
    // In screen pixels, before any scaling: at scale 2 a 64 by 35 screen is still logged as 64 by
    // 35.
    int X, Y, W, H;
    // A copy, so a test may draw over its screen after the present and still check what the image
    // held.
    std::vector<std::uint8_t> Pixels;
    // How many clip pixels one screen pixel covers, across and down.
    ClipPixels Size;
    // In the encoder's own ticks, not in milliseconds.
    std::uint64_t Delay;
};

// What the fake encoder was asked to do, kept past the clip.
struct Log {
    // The size given to Start, already scaled, unlike the sizes in Puts.
    int Width = 0;
    int Height = 0;
    std::vector<Put> Puts;
    bool Ended = false;
};

// The clip owns the encoder, but the encoder writes into a Log it holds by reference. The tests
// therefore declare the Log before the Clip, so that it is destroyed after it.
class FakeEncoder final : public ClipEncoder {
public:
    FakeEncoder(Log& log, std::uint64_t perSecond, std::uint64_t maxDelay)
        : log_(log), perSecond_(perSecond), maxDelay_(maxDelay) {}
    // The Put that fails (counted from 0), or none; a Start that fails.
    int FailPut = -1;
    // Like FailPut, this has to be set before the encoder is moved into a Clip.
    bool FailStart = false;

    std::string_view Format() const override { return "FAKE"; }
    std::uint64_t TicksPerSecond() const override { return perSecond_; }
    std::uint64_t MaxDelay() const override { return maxDelay_; }
    // The size is logged even when the start is to fail; the file is written to only when it is
    // not.
    bool Start(OutputFile& file, int width, int height) override {
        log_.Width = width;
        log_.Height = height;
        return !FailStart && file.Write("start\n");
    }
    // Each image takes 10 bytes and one for each of its pixels; the end takes 1.
    Placed Put(const ClipImage& image, ClipPixels size, std::uint64_t delay, std::uint64_t room) override {
        // Splitting a long hold into several images is the clip's work, so no delay handed over
        // may pass the maximum.
        EXPECT_LE(delay, maxDelay_);
        EXPECT_EQ(image.Pixels.size(), static_cast<std::size_t>(image.W * image.H));
        // Only written images are logged, so the size of Puts is the index of this one. The
        // default of -1 matches no size.
        if (static_cast<int>(log_.Puts.size()) == FailPut) return Placed::Failed;
        const std::uint64_t cost = 10 + image.Pixels.size();
        // Refused before anything changes, so bytes_ and the log count only what was written.
        if (cost > room) return Placed::NoRoom;
        bytes_ += cost;
        log_.Puts.push_back({image.X, image.Y, image.W, image.H, {image.Pixels.begin(), image.Pixels.end()}, size, delay});
        return Placed::Written;
    }
    bool End() override {
        log_.Ended = true;
        // The same 1 byte that EndBytes announces, so room kept free for the end is exactly what
        // the end takes.
        bytes_ += 1;
        return true;
    }
    std::uint64_t Bytes() const override { return bytes_; }
    std::uint64_t EndBytes() const override { return 1; }
    // The text the failure test expects to find after "cannot write FAKE: ".
    const std::string& Why() const override { return why_; }
    // The failures asked for with FailStart and FailPut are the encoder's own, so this stays false
    // for them too.
    bool WriteFailed() const override { return false; }

private:
    Log& log_;
    std::uint64_t perSecond_;
    std::uint64_t maxDelay_;
    std::string why_ = "the fake gave up";
    std::uint64_t bytes_ = 0;
};

// Both corners belong to the box: Box(12, 6, 14, 7) is 3 wide and 2 high.
DirtyRect Box(int x0, int y0, int x1, int y1) {
    DirtyRect box;
    box.AddRect(x0, y0, x1, y1);
    return box;
}

// A change as the services hand it: drawn, and the box of what differs (empty for none).
ScreenChange Change(const DirtyRect& drawn, const DirtyRect& differs) {
    ScreenChange change;
    change.Drawn = drawn;
    change.Differs = differs;
    return change;
}

Framebuffer Pattern(int width, int height) {
    Framebuffer screen;
    screen.Resize(width, height);
    // The mask keeps each pixel within 0 to 15. The i / 7 term shifts the pattern as it goes on; i
    // * 5 alone repeats every 16 pixels, which would make all rows of a 64-wide screen alike.
    for (std::size_t i = 0; i < screen.Pixels.size(); ++i) screen.Pixels[i] = static_cast<std::uint8_t>((i * 5 + i / 7) & 15);
    return screen;
}

// The delays of a clip whose screen is presented at each of times (one pixel changed each) and ends at end.
std::vector<std::uint64_t> Delays(std::uint64_t perSecond, std::uint64_t maxDelay, const std::vector<std::uint64_t>& times,
                                  std::uint64_t end) {
    testsupport::TempDir dir;
    Log log;
    Clip clip(std::make_unique<FakeEncoder>(log, perSecond, maxDelay));
    std::string error;
    EXPECT_TRUE(clip.Open(dir / "clip", 1, error)) << error;
    const Framebuffer screen = Pattern(8, 4);
    for (const std::uint64_t t : times) clip.OnPresent(screen, Change(Box(1, 1, 1, 1), Box(1, 1, 1, 1)), t);
    EXPECT_TRUE(clip.Finish(end, error)) << error;
    EXPECT_TRUE(log.Ended);
    std::vector<std::uint64_t> delays;
    for (const auto& put : log.Puts) delays.push_back(put.Delay);
    return delays;
}

TEST(Clip, EachImageStartsAtItsPresentsTimeInTheEncodersUnitsRoundedSoTheHoldsNeverDrift) {
    // Each present's time is rounded to a tick, and a delay is the difference of two such ticks.
    // In hundredths, 0, 55, 110, 165, 220 and 275 ms fall on 0, 6, 11, 17, 22 and 28, which gives
    // 6, 5, 6, 5, 6. Where time goes back from 1000 to 500 the hold is 0, and counting goes on
    // from 500: 800 is 30 ticks later.
    const struct {
        const char* Name;
        std::uint64_t PerSecond;
        std::vector<std::uint64_t> Times;
        std::uint64_t End;
        std::vector<std::uint64_t> Expected;
    } cases[] = {
        {"milliseconds: the game's own times", 1000, {0, 55, 110, 110}, 300, {55, 55, 0, 190}},
        {"hundredths: 5.5 each, carried as 6, 5, 6, 5", 100, {0, 55, 110, 165, 220}, 275, {6, 5, 6, 5, 6}},
        {"thirds of a second", 3, {0, 500, 1000, 1100}, 1500, {2, 1, 0, 2}},
        {"a game time that goes back adds nothing", 100, {0, 1000, 500, 800}, 900, {100, 0, 30, 10}},
        {"an end at the last present holds it for nothing", 1000, {0, 400}, 400, {400, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A longest delay of 1,000,000 ticks is far past these holds, so none is split.
        EXPECT_EQ(Delays(c.PerSecond, 1'000'000, c.Times, c.End), c.Expected);
    }
}

TEST(Clip, AHoldPastTheLongestDelayGoesOnInOnePixelImagesAndStopsAtADay) {
    EXPECT_EQ(Delays(1000, 60'000, {0}, 150'000), (std::vector<std::uint64_t>{60'000, 60'000, 30'000}));
    // Three days stand still for one.
    const std::vector<std::uint64_t> days = Delays(10, 100'000, {0, 100}, 100 + 3ull * 24 * 3600 * 1000);
    // The first present is held for 100 ms, which is 1 tick at 10 a second.
    EXPECT_EQ(days.front(), 1u);
    EXPECT_EQ(std::accumulate(days.begin() + 1, days.end(), std::uint64_t{0}), 24u * 3600 * 10);
    // A day is 864,000 ticks; at 100,000 to an image that takes 8 full ones and a ninth for the
    // rest.
    EXPECT_EQ(days.size(), 1u + 9u);
}

TEST(Clip, TheFirstImageIsTheWholeScreenThenWhatDifferedAsItWasShown) {
    testsupport::TempDir dir;
    Log log;
    // A longest delay of 500 is chosen so that the last hold, 200 to 900, needs a second image.
    Clip clip(std::make_unique<FakeEncoder>(log, 1000, 500));
    std::string error;
    ASSERT_TRUE(clip.Open(dir / "clip", 2, error)) << error;
    Framebuffer screen = Pattern(64, 35);
    const std::vector<std::uint8_t> first = screen.Pixels;
    // However little was drawn, the first image is the whole screen.
    clip.OnPresent(screen, Change(Box(1, 1, 2, 2), Box(1, 1, 1, 1)), 0);
    // Pixels are stored row by row, so this is x 12, y 6, and the next line is x 14, y 7: opposite
    // corners of the box that differs.
    screen.Pixels[static_cast<std::size_t>(6 * 64 + 12)] = 9;
    screen.Pixels[static_cast<std::size_t>(7 * 64 + 14)] = 9;
    clip.OnPresent(screen, Change(Box(10, 5, 20, 8), Box(12, 6, 14, 7)), 100);
    // The 3 by 2 box read row by row. It has to be taken here, before the pixel at (12, 6) is
    // drawn over with 3.
    const std::vector<std::uint8_t> second = {9, screen.At(13, 6), screen.At(14, 6), screen.At(12, 7), screen.At(13, 7), 9};
    // Drawn over before the next present: the image keeps what was shown.
    screen.Pixels[static_cast<std::size_t>(6 * 64 + 12)] = 3;
    // Nothing differed: one pixel, at the corner of what was drawn.
    clip.OnPresent(screen, Change(Box(30, 20, 40, 30), DirtyRect{}), 200);
    // A hold longer than one image: the rest in a pixel of the same image's corner.
    ASSERT_TRUE(clip.Finish(900, error)) << error;

    EXPECT_EQ(log.Width, 128);
    EXPECT_EQ(log.Height, 140) << "EGA's shape: the rows doubled";
    ASSERT_EQ(log.Puts.size(), 4u);
    const auto place = [](const Put& p) { return std::vector<int>{p.X, p.Y, p.W, p.H}; };
    EXPECT_EQ(place(log.Puts[0]), (std::vector<int>{0, 0, 64, 35}));
    EXPECT_EQ(log.Puts[0].Pixels, first);
    // Scale 2 gives 2 across, and the doubled rows give 4 down: 64 * 2 = 128 and 35 * 4 = 140.
    EXPECT_EQ(log.Puts[0].Size, (ClipPixels{2, 4}));
    EXPECT_EQ(place(log.Puts[1]), (std::vector<int>{12, 6, 3, 2}));
    EXPECT_EQ(log.Puts[1].Pixels, second);
    EXPECT_EQ(place(log.Puts[2]), (std::vector<int>{30, 20, 1, 1}));
    EXPECT_EQ(log.Puts[2].Pixels, std::vector<std::uint8_t>{screen.At(30, 20)});
    EXPECT_EQ(place(log.Puts[3]), (std::vector<int>{30, 20, 1, 1}));
    // Only the sum is checked, so the clip is free to choose how it divides the 700 ticks between
    // the two images.
    EXPECT_EQ(log.Puts[2].Delay + log.Puts[3].Delay, 700u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip"});
}

TEST(Clip, APresentOfAnotherSizeIsNoneOfTheClips) {
    testsupport::TempDir dir;
    Log log;
    Clip clip(std::make_unique<FakeEncoder>(log, 1000, 5000));
    std::string error;
    ASSERT_TRUE(clip.Open(dir / "clip", 1, error)) << error;
    clip.OnPresent(Pattern(16, 8), Change(Box(0, 0, 15, 7), Box(0, 0, 15, 7)), 0);
    clip.OnPresent(Pattern(8, 8), Change(Box(0, 0, 7, 7), Box(0, 0, 7, 7)), 10);
    ASSERT_TRUE(clip.Finish(20, error)) << error;
    ASSERT_EQ(log.Puts.size(), 1u);
    EXPECT_EQ(log.Puts[0].W, 16);
    // The present at 10 is ignored and does not end the first image, which is held from 0 to 20.
    EXPECT_EQ(log.Puts[0].Delay, 20u);
}

TEST(Clip, AClipThatShowedNothingOrWhoseEncoderFailedLeavesNoFileAndSaysWhy) {
    const struct {
        const char* Name;
        int Presents;
        bool FailStart;
        int FailPut;
        const char* Expected;
    } cases[] = {
        {"no present", 0, false, -1, "clip: no screen was shown, so no FAKE was written"},
        {"the start fails", 3, true, -1, "clip: cannot write FAKE: the fake gave up"},
        {"an image fails", 3, false, 1, "clip: cannot write FAKE: the fake gave up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::TempDir dir;
        Log log;
        auto encoder = std::make_unique<FakeEncoder>(log, 1000, 5000);
        encoder->FailStart = c.FailStart;
        encoder->FailPut = c.FailPut;
        Clip clip(std::move(encoder));
        std::string error;
        // Opening succeeds even in the row whose start fails, so that failure has to come out of
        // Finish.
        ASSERT_TRUE(clip.Open(dir / "clip", 1, error)) << error;
        const Framebuffer screen = Pattern(8, 8);
        for (int i = 0; i < c.Presents; ++i)
            clip.OnPresent(screen, Change(Box(0, 0, 0, 0), Box(0, 0, 0, 0)), static_cast<std::uint64_t>(i) * 10);
        EXPECT_FALSE(clip.Finish(100, error));
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
        // The clip was opened in this directory, so an empty listing means a failed Finish leaves
        // neither a result nor a partial file.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{});
        EXPECT_FALSE(log.Ended) << "nothing more is handed to an encoder that failed";
    }
}

}  // namespace
}  // namespace run
