// SPDX-License-Identifier: MIT
#include "run/images/gif_encoder.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/painter/palette.hpp"
#include "platform/painter/screen_changes.hpp"
#include "run/images/clip.hpp"
#include "support/gif_reader.hpp"
#include "support/giflib_encoder.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace run {
namespace {

using platform::DirtyRect;
using platform::Framebuffer;
using testsupport::ReadGif;

// The GIF encoder of this build, which has one.
std::unique_ptr<ClipEncoder> Gif() {
    std::string why;
    std::unique_ptr<ClipEncoder> encoder = MakeGifEncoder(why);
    EXPECT_NE(encoder, nullptr) << why;
    return encoder;
}

// Hands a screen to a clip as the services present it: drawn, narrowed to what differs since the last present.
class Presenter {
public:
    // Nothing presented yet: the first present is all new.
    Presenter() { finder_.Forget(); }
    void Present(Clip& clip, const Framebuffer& screen, const DirtyRect& drawn, std::uint64_t time) {
        platform::ScreenChange change;
        change.Drawn = drawn;
        change.Tiles = finder_.Find(screen, drawn);
        change.Differs = finder_.Differing();
        clip.OnPresent(screen, change, time);
    }

private:
    platform::ChangeFinder finder_;
};

DirtyRect Box(int x0, int y0, int x1, int y1) {
    DirtyRect box;
    box.AddRect(x0, y0, x1, y1);
    return box;
}

// A screen whose pixels tell rows, columns and colours apart.
Framebuffer Pattern(int width, int height) {
    Framebuffer screen;
    screen.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.Pixels[static_cast<std::size_t>(y * width + x)] =
            static_cast<std::uint8_t>((x / 3 + y * 7) & 15);
    return screen;
}

// The holds of a clip presented at times and ended at end, with a final hold of holdMs.
std::vector<int> HeldFor(const std::vector<std::uint64_t>& times, std::uint64_t end, std::uint64_t holdMs,
                         const std::string& path) {
    Framebuffer screen = Pattern(16, 12);
    Clip clip(Gif());
    Presenter presenter;
    std::string error;
    EXPECT_TRUE(clip.Open(path, 1, error, ClipLimits{holdMs, 0})) << error;
    for (std::uint64_t t : times) {
        // Each present changes one pixel, so that none is merged with another.
        screen.Pixels[0] = static_cast<std::uint8_t>((screen.Pixels[0] + 1) & 15);
        presenter.Present(clip, screen, Box(0, 0, 0, 0), t);
    }
    EXPECT_TRUE(clip.Finish(end, error)) << error;
    const testsupport::DecodedGif gif = ReadGif(path);
    EXPECT_TRUE(gif.Ok) << gif.Error;
    std::vector<int> holds;
    for (const auto& image : gif.Images) holds.push_back(image.Delay);
    return holds;
}

// Presents the same screen at each of times and ends the clip at end, with no final hold; the holds the
// file gives.
std::vector<int> Holds(const std::vector<std::uint64_t>& times, std::uint64_t end, const std::string& path) {
    return HeldFor(times, end, 0, path);
}

// A clip of frames screens of width x height, each changing a few boxes of the last, made by encoder at
// scale; the file's bytes.
std::string ClipBytes(std::unique_ptr<ClipEncoder> encoder, int width, int height, int scale, int frames,
                      const std::string& path) {
    Clip clip(std::move(encoder));
    Presenter presenter;
    std::string error;
    EXPECT_TRUE(clip.Open(path, scale, error)) << error;
    Framebuffer screen = Pattern(width, height);
    // A fixed generator of boxes and colours: noise, stripes and flat areas, so that the table fills and
    // clears within one image and strings of every length are found.
    std::uint32_t state = 12345;
    const auto next = [&](std::uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    for (int f = 0; f < frames; ++f) {
        const int x0 = static_cast<int>(next(static_cast<std::uint32_t>(width)));
        const int y0 = static_cast<int>(next(static_cast<std::uint32_t>(height)));
        const int x1 = std::min(width - 1, x0 + static_cast<int>(next(static_cast<std::uint32_t>(width))));
        const int y1 = std::min(height - 1, y0 + static_cast<int>(next(40)));
        const std::uint32_t kind = next(3);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                screen.Pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(
                    kind == 0 ? next(16) : kind == 1 ? (x / 5 + f) & 15 : static_cast<int>(f & 15));
        presenter.Present(clip, screen, Box(x0, y0, x1, y1), static_cast<std::uint64_t>(f) * 55);
    }
    EXPECT_TRUE(clip.Finish(static_cast<std::uint64_t>(frames) * 55 + 700, error)) << error;
    return testsupport::ReadWholeFile(path);
}

TEST(GifWriter, WritesGiflibsBytesImageForImage) {
    testsupport::TempDir dir;
    const struct {
        int Width, Height, Scale, Frames;
    } cases[] = {{640, 480, 1, 40}, {640, 350, 1, 20}, {64, 35, 3, 30}, {200, 120, 2, 25}, {7, 5, 8, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " at " + std::to_string(c.Scale));
        const std::string ours = ClipBytes(Gif(), c.Width, c.Height, c.Scale, c.Frames, dir / "ours.gif");
        const std::string theirs = ClipBytes(std::make_unique<testsupport::GiflibEncoder>(), c.Width, c.Height,
                                             c.Scale, c.Frames, dir / "giflib.gif");
        ASSERT_GT(ours.size(), 800u);
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs) << "first difference at byte "
                                    << std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end()).first -
                                           ours.begin();
    }
}

TEST(ClipPixelSize, RowsAreDoubledWhereThatIsNearerFourToThree) {
    const struct {
        int Width, Height, Scale;
        ClipPixels Expected;
    } cases[] = {
        {640, 480, 1, {1, 1}}, {640, 480, 3, {3, 3}}, {640, 480, MaxGifScale, {8, 8}},
        {640, 350, 1, {1, 2}}, {640, 350, 2, {2, 4}}, {640, 350, MaxGifScale, {8, 16}},
        {100, 100, 1, {1, 1}}, {1000, 300, 2, {2, 4}}, {320, 200, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " at " + std::to_string(c.Scale));
        EXPECT_EQ(ClipPixelSize(c.Width, c.Height, c.Scale), c.Expected);
    }
}

TEST(GifClip, EachImageStartsAtItsPresentsTimeRoundedSoTheHoldsNeverDrift) {
    testsupport::TempDir dir;
    const struct {
        const char* Name;
        std::vector<std::uint64_t> Times;
        std::uint64_t End;
        std::vector<int> Expected;
    } cases[] = {
        // Frames of 55 ms: 5.5 hundredths each, carried as 6, 5, 6, 5 ...
        {"frame pauses", {0, 55, 110, 165, 220}, 275, {6, 5, 6, 5, 6}},
        // Presents at one time (a pause of 0) keep their hold of 0.
        {"same time", {0, 113, 113, 113}, 200, {11, 0, 0, 9}},
        // A millisecond apart: one hundredth every tenth image, not 0 for all.
        {"milliseconds", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15,
         {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // The last image is held until the end; an end at its present holds it for 0.
        {"end at the last present", {0, 400}, 400, {40, 0}},
        // A game time that goes back (the run started again) adds nothing.
        {"time goes back", {0, 1000, 500, 800}, 900, {100, 0, 30, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<int> holds = Holds(c.Times, c.End, dir / "clip.gif");
        EXPECT_EQ(holds, c.Expected);
    }
}

TEST(GifClip, AHoldLongerThanOneImageCarriesGoesOnInImagesThatChangeNothing) {
    testsupport::TempDir dir;
    // 700 s: 65535 hundredths in the image, the rest in one more.
    EXPECT_EQ(Holds({0}, 700'000, dir / "clip.gif"), (std::vector<int>{65535, 4465}));
    // Three days stand still for one day, and no more images than that takes.
    const std::vector<int> days = Holds({0, 10}, 10 + 3ull * 24 * 3600 * 1000, dir / "clip.gif");
    EXPECT_EQ(days.size(), 1u + 132u);
    EXPECT_EQ(std::accumulate(days.begin() + 1, days.end(), 0LL), 24LL * 3600 * 100);
    EXPECT_EQ(days.front(), 1);
}

TEST(GifClip, OnlyThePixelsThatChangedAreStoredAndEveryFrameShowsItsScreen) {
    testsupport::TempDir dir;
    for (const auto& [width, height] : {std::pair{40, 30}, {64, 35}}) {
        for (int scale : {1, 3}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(scale));
            const ClipPixels size = ClipPixelSize(width, height, scale);
            const std::string path = dir / "clip.gif";
            Clip clip(Gif());
            Presenter presenter;
            std::string error;
            ASSERT_TRUE(clip.Open(path, scale, error)) << error;
            Framebuffer screen = Pattern(width, height);
            std::vector<Framebuffer> shown;
            // The first present's box is small, yet its image is the whole screen.
            presenter.Present(clip, screen, Box(1, 1, 2, 2), 0);
            shown.push_back(screen);
            // A box drawn over in the same colours but for a few pixels inside it.
            screen.Pixels[static_cast<std::size_t>(6 * width + 12)] ^= 5;
            screen.Pixels[static_cast<std::size_t>(7 * width + 14)] ^= 9;
            presenter.Present(clip, screen, Box(10, 5, 20, 8), 55);
            shown.push_back(screen);
            // Nothing at all changed: a one-pixel image at the box's corner.
            presenter.Present(clip, screen, Box(3, 4, 30, 20), 110);
            shown.push_back(screen);
            // The screen's far corner, the right and bottom edges included.
            screen.Pixels.back() ^= 1;
            presenter.Present(clip, screen, Box(width - 5, height - 3, width - 1, height - 1), 165);
            shown.push_back(screen);
            ASSERT_TRUE(clip.Finish(200, error)) << error;

            std::vector<long> differing;
            const testsupport::DecodedGif gif = ReadGif(path, [&](std::size_t i, const std::vector<std::uint8_t>& c) {
                differing.push_back(testsupport::DifferingPixels(c, width * size.X, shown.at(i), size.X, size.Y));
            });
            ASSERT_TRUE(gif.Ok) << gif.Error;
            EXPECT_EQ(gif.Width, width * size.X);
            EXPECT_EQ(gif.Height, height * size.Y);
            EXPECT_EQ(differing, (std::vector<long>{0, 0, 0, 0}));
            ASSERT_EQ(gif.Images.size(), 4u);
            const auto place = [&](int x0, int y0, int x1, int y1) {
                return std::vector<int>{x0 * size.X, y0 * size.Y, (x1 - x0 + 1) * size.X, (y1 - y0 + 1) * size.Y};
            };
            const auto of = [](const testsupport::GifImageInfo& i) {
                return std::vector<int>{i.Left, i.Top, i.Width, i.Height};
            };
            EXPECT_EQ(of(gif.Images[0]), place(0, 0, width - 1, height - 1));
            EXPECT_EQ(of(gif.Images[1]), place(12, 6, 14, 7));
            EXPECT_EQ(of(gif.Images[2]), place(3, 4, 3, 4));
            EXPECT_EQ(of(gif.Images[3]), place(width - 1, height - 1, width - 1, height - 1));
        }
    }
}

TEST(GifClip, IsAGif89aInTheSixteenColoursThatLoopsAndLeavesEachImageInPlace) {
    testsupport::TempDir dir;
    const std::string path = dir / "clip.gif";
    Clip clip(Gif());
    Presenter presenter;
    std::string error;
    ASSERT_TRUE(clip.Open(path, 1, error)) << error;
    Framebuffer screen = Pattern(20, 10);
    presenter.Present(clip, screen, Box(0, 0, 19, 9), 0);
    screen.Pixels[3] ^= 2;
    presenter.Present(clip, screen, Box(3, 0, 3, 0), 30);
    const std::vector<std::string> before = dir.Names();
    EXPECT_EQ(std::count(before.begin(), before.end(), "clip.gif"), 0) << "the file appears only when it is whole";
    ASSERT_TRUE(clip.Finish(60, error)) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.gif"});
    const testsupport::DecodedGif gif = ReadGif(path);
    ASSERT_TRUE(gif.Ok) << gif.Error;
    EXPECT_EQ(gif.Version, "GIF89a");
    EXPECT_EQ(gif.Palette, std::vector<std::uint32_t>(platform::DefaultPalette.begin(), platform::DefaultPalette.end()));
    EXPECT_EQ(gif.LoopCount, 0) << "played for ever";
    for (const auto& image : gif.Images) {
        EXPECT_EQ(image.Disposal, DISPOSE_DO_NOT);
        EXPECT_EQ(image.Transparent, NO_TRANSPARENT_COLOR);
        EXPECT_FALSE(image.LocalPalette);
    }
}

TEST(GifClip, ARunThatShowedNothingOrCannotBeWrittenLeavesNoFile) {
    testsupport::TempDir dir;
    std::string error;
    {
        Clip clip(Gif());
        ASSERT_TRUE(clip.Open(dir / "none.gif", 1, error)) << error;
        EXPECT_FALSE(clip.Finish(100, error));
        EXPECT_NE(error.find("none.gif: no screen was shown"), std::string::npos) << error;
    }
    {
        // A clip dropped without its end (the program stopped early) leaves nothing either.
        Clip clip(Gif());
        Presenter presenter;
        ASSERT_TRUE(clip.Open(dir / "dropped.gif", 1, error)) << error;
        presenter.Present(clip, Pattern(8, 8), Box(0, 0, 7, 7), 0);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
    {
        Clip clip(Gif());
        EXPECT_FALSE(clip.Open(dir.Path(), 1, error)) << "a directory is no output";
        EXPECT_NE(error.find(dir.Path()), std::string::npos) << error;
    }
    {
        // A full disk: the run goes on, and the end reports the file's own failure.
        Clip clip(Gif());
        Presenter presenter;
        ASSERT_TRUE(clip.Open("/dev/full", 2, error)) << error;
        Framebuffer screen = Pattern(200, 100);
        for (std::uint64_t t = 0; t < 20; ++t) {
            screen.Pixels[t] ^= 1;
            presenter.Present(clip, screen, Box(0, 0, 199, 99), t * 55);
        }
        error.clear();
        EXPECT_FALSE(clip.Finish(2000, error));
        EXPECT_NE(error.find("/dev/full: cannot write"), std::string::npos) << error;
    }
}

TEST(GifClip, TheLastImageIsHeldAtLeastTheFinalHoldAndTheOthersKeepTheirGameTime) {
    testsupport::TempDir dir;
    const struct {
        const char* Name;
        std::vector<std::uint64_t> Times;
        std::uint64_t End, HoldMs;
        std::vector<int> Expected;
    } cases[] = {
        {"no final hold: the game time exactly", {0, 55, 110}, 150, 0, {6, 5, 4}},
        {"a report shown for 0.04 s stays 3 s", {0, 55, 110}, 150, 3000, {6, 5, 300}},
        {"an end at the last present", {0, 400}, 400, 3000, {40, 300}},
        {"a last image longer than the hold keeps its own", {0, 55}, 5055, 3000, {6, 500}},
        {"hundredths of a second", {0}, 10, 1250, {125}},
        {"the longest hold one image carries", {0}, 10, 655350, {65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeldFor(c.Times, c.End, c.HoldMs, dir / "clip.gif"), c.Expected);
    }
}

TEST(GifClip, AClipAtItsLimitEndsAsAWholeGifWithTheImagesThatFitAndTheFinalHold) {
    testsupport::TempDir dir;
    const int width = 120, height = 90;
    for (const std::uint64_t limit : {std::uint64_t{6000}, std::uint64_t{20000}}) {
        SCOPED_TRACE(limit);
        const std::string path = dir / "clip.gif";
        Clip clip(Gif());
        Presenter presenter;
        std::string error;
        ASSERT_TRUE(clip.Open(path, 2, error, ClipLimits{3000, limit})) << error;
        Framebuffer screen = Pattern(width, height);
        std::vector<Framebuffer> shown;
        std::uint32_t state = 99;
        for (int f = 0; f < 200 && !clip.Cut(); ++f) {
            // Boxes of noise, so that each image costs some hundreds of bytes.
            const int x0 = f * 7 % (width - 20), y0 = f * 5 % (height - 10);
            for (int y = y0; y < y0 + 10; ++y)
                for (int x = x0; x < x0 + 20; ++x) {
                    state = state * 1103515245u + 12345u;
                    screen.Pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(state >> 20 & 15);
                }
            presenter.Present(clip, screen, Box(x0, y0, x0 + 19, y0 + 9), static_cast<std::uint64_t>(f) * 55);
            shown.push_back(screen);
        }
        ASSERT_TRUE(clip.Cut()) << "the limit is reached";
        const std::uint64_t cutAt = clip.CutAt();
        EXPECT_TRUE(clip.Finish(100000, error)) << error;
        const std::string bytes = testsupport::ReadWholeFile(path);
        EXPECT_LE(bytes.size(), limit);
        EXPECT_GT(bytes.size(), limit - 600) << "it stops at the image that does not fit, not before";
        EXPECT_EQ(bytes.back(), ';') << "the file's end is written";

        std::vector<std::vector<std::uint8_t>> canvases;
        const testsupport::DecodedGif gif =
            ReadGif(path, [&](std::size_t, const std::vector<std::uint8_t>& c) { canvases.push_back(c); });
        ASSERT_TRUE(gif.Ok) << gif.Error;
        ASSERT_GE(gif.Images.size(), 2u);
        const std::size_t kept = gif.Images.size() - 1;  // the images of presents, then the hold
        // The hold is one pixel that shows the last screen in the clip again.
        std::vector<long> differing;
        for (std::size_t i = 0; i < canvases.size(); ++i)
            differing.push_back(testsupport::DifferingPixels(canvases[i], width * 2, shown.at(std::min(i, kept - 1)), 2, 2));
        EXPECT_EQ(differing, std::vector<long>(gif.Images.size(), 0));
        EXPECT_EQ(cutAt, kept * 55) << "the first present left out";
        EXPECT_EQ(gif.Images.back().Delay, 300);
        EXPECT_EQ(gif.Images.back().Width * gif.Images.back().Height, 4) << "one screen pixel at scale 2";
        for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(gif.Images[i].Delay, i % 2 == 0 ? 6 : 5) << i;
    }
    {
        // A first screen larger than the limit: no clip at all rather than one that shows nothing.
        Clip clip(Gif());
        Presenter presenter;
        std::string error;
        ASSERT_TRUE(clip.Open(dir / "none.gif", 2, error, ClipLimits{3000, 1500})) << error;
        presenter.Present(clip, Pattern(width, height), Box(0, 0, width - 1, height - 1), 0);
        presenter.Present(clip, Pattern(width, height), Box(0, 0, 0, 0), 55);
        EXPECT_FALSE(clip.Finish(100, error));
        EXPECT_NE(error.find("none.gif: the first screen alone would pass --gif-max-bytes"), std::string::npos) << error;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.gif"});
    }
}

}  // namespace
}  // namespace run
