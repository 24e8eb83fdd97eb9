// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "platform/crt.hpp"
#include "platform/painter/font8x8.hpp"
#include "platform/graph.hpp"
#include "platform/host.hpp"
#include "platform/program_exit.hpp"
#include "platform/wrap16.hpp"

namespace {

using platform::Adapter;
using platform::Wrap16;

// A display that opens or not as the test says, and counts what it is asked.
class TestHost : public platform::Host {
public:
    bool OpenResult = true;
    std::vector<Adapter> Opened;
    int Closed = 0;

    // The adapter is noted before the answer is given, so a refused opening is counted too.
    bool Open(Adapter adapter) override {
        Opened.push_back(adapter);
        return OpenResult;
    }
    void Close() override { ++Closed; }
    void Present(const platform::Framebuffer&, const platform::ScreenChange&) override {}
    void Pause(std::uint64_t, std::uint16_t) override {}
    std::uint64_t WaitForInput(std::uint64_t now) override { return now; }
    void WarpPointer(std::uint16_t, std::uint16_t) override {}
    bool QuitRequested(std::uint64_t) override { return false; }
    std::uint64_t TimeOfDayMs() const override { return 0; }
};

// Both ends belong to the box, so its width is x1 - x0 + 1 and its height y1 - y0 + 1.
struct Box {
    int x0, y0, x1, y1;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
}

// The box of all pixels of the colour; x0 > x1 when there are none.
Box BoxOf(std::uint8_t color) {
    const platform::Framebuffer& s = platform::Screen();
    // Starting inside out lets the first match set all four sides. On a 640x480 screen without the
    // colour the result stays {640, 480, -1, -1}.
    Box b{s.Width, s.Height, -1, -1};
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            if (s.At(x, y) == color) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Counts over the whole framebuffer in screen terms, whatever viewport is set.
int Count(std::uint8_t color) {
    const auto& p = platform::Screen().Pixels;
    return static_cast<int>(std::count(p.begin(), p.end(), color));
}

// Writes the framebuffer directly, so neither the viewport nor the fill pattern nor the current
// position plays a part.
void FillScreen(std::uint8_t color) {
    auto& p = platform::Screen().Pixels;
    std::fill(p.begin(), p.end(), color);
}

class Graph : public ::testing::Test {
protected:
    // The graphics state is global and outlives a test, so it is reset before this test's host and
    // console sink are attached.
    void SetUp() override {
        platform::ResetGraph();
        platform::SetHost(&host);
        platform::SetConsoleSink([this](std::string_view s) { console.emplace_back(s); });
    }
    // The sink captures this fixture and the host is one of its members, so both are detached
    // before the fixture is destroyed.
    void TearDown() override {
        platform::SetConsoleSink({});
        platform::SetHost(nullptr);
        platform::ResetGraph();
    }
    // Brings graphics up in the order the calls depend on: the machine's adapter before detection,
    // and the driver image before InitGraph. A failing ASSERT here returns from Start alone, so
    // the calling test would still go on.
    void Start(Adapter adapter = Adapter::Vga) {
        platform::SetMachineAdapter(adapter);
        ASSERT_GE(platform::RegisterBGIdriver(platform::EgaVgaDriverImage()), 0);
        std::int16_t driver = platform::Detect;
        std::int16_t mode = 0;
        platform::DetectGraph(driver, mode);
        platform::InitGraph(driver, mode, "");
        ASSERT_TRUE(platform::GraphicsActive());
    }
    // The exit code the call ends the program with, or -1 when it returns.
    static int ExitCodeOf(const std::function<void()>& call) {
        // The stop arrives as a ProgramExit exception, which lets a test go on after it. Any other
        // exception passes through and fails the test.
        try {
            call();
        } catch (const platform::ProgramExit& e) {
            return e.Code;
        }
        return -1;
    }

    TestHost host;
    // One entry for each call of the sink, so a test can check how many lines were written as well
    // as their text.
    std::vector<std::string> console;
};

// ---------------------------------------------------------------------------
// Start-up and the error stop

TEST_F(Graph, DrawingBeforeInitGraphStopsTheProgramWithItsLine) {
    const platform::FillPatternType solid{255, 255, 255, 255, 255, 255, 255, 255};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"ClearDevice", [] { platform::ClearDevice(); }},
        {"GetMaxColor", [] { platform::GetMaxColor(); }},
        {"SetColor", [] { platform::SetColor(14); }},
        {"Line", [] { platform::Line(0, 0, 10, 10); }},
        {"Rectangle", [] { platform::Rectangle(0, 0, 10, 10); }},
        {"Ellipse", [] { platform::Ellipse(50, 50, 0, 360, 10, 5); }},
        {"MoveTo", [] { platform::MoveTo(1, 1); }},
        {"OutText", [] { platform::OutText("x"); }},
        {"OutTextXY", [] { platform::OutTextXY(0, 0, "x"); }},
        {"ClearViewPort", [] { platform::ClearViewPort(); }},
        {"SetFillPattern", [&] { platform::SetFillPattern(solid, 1); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Cleared for each operation, so the comparison below demands exactly one line from this
        // call and not a leftover of the one before.
        console.clear();
        EXPECT_EQ(ExitCodeOf(call), 1);
        EXPECT_EQ(console, std::vector<std::string>{"BGI Error: Graphics not initialized (use InitGraph)"});
    }
    // A failed InitGraph leaves the stop in force.
    std::int16_t driver = platform::VGA, mode = platform::VGAHi;
    // No driver image was registered in this test, so this call cannot succeed.
    platform::InitGraph(driver, mode, "");
    EXPECT_EQ(ExitCodeOf([] { platform::ClearDevice(); }), 1);
}

TEST_F(Graph, OtherOperationsBeforeInitGraphDoNothing) {
    platform::FillPatternType pattern{};
    // All the calls share one guarded run. If one of them stopped the program, the rest would be
    // skipped and the code would no longer be -1.
    const int code = ExitCodeOf([&] {
        platform::PutPixel(1, 1, 3);
        platform::SetViewPort(0, 0, 10, 10, true);
        platform::FloodFill(0, 0, 15);
        platform::GetFillPattern(pattern);
        platform::CloseGraph();
        EXPECT_EQ(platform::GetPixel(1, 1), 0);
        EXPECT_EQ(platform::GetMaxX(), 0);
        EXPECT_EQ(platform::GetBkColor(), 0);
    });
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(console.empty());
    EXPECT_TRUE(platform::Screen().Pixels.empty());
    // CloseGraph was among the calls above, and without an open display it must not reach the
    // host.
    EXPECT_EQ(host.Closed, 0);
}

TEST_F(Graph, RegistrationChecksTheDriverImage) {
    const auto good = platform::EgaVgaDriverImage();
    EXPECT_GE(platform::RegisterBGIdriver(good), 0);
    EXPECT_EQ(platform::GraphResult(), platform::grOk);

    // Starts with an empty image and one that lacks its last byte; the loop adds copies of the
    // right length with one altered byte each.
    std::vector<std::vector<std::uint8_t>> bad{{}, {good.begin(), good.end() - 1}};
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> altered(good.begin(), good.end());
        // Flipping one bit always gives a different byte, whatever the image holds there.
        altered[i] = static_cast<std::uint8_t>(altered[i] ^ 0x20);
        // The last byte is the minor version, which any value may have.
        if (i + 1 < good.size()) bad.push_back(altered);
    }
    for (const auto& image : bad) {
        SCOPED_TRACE(image.size());
        platform::ResetGraph();
        EXPECT_EQ(platform::RegisterBGIdriver(image), platform::grInvalidDriver);
        EXPECT_EQ(platform::GraphResult(), platform::grInvalidDriver);
        // Reading the result also clears it, so a second read reports no error. A test that needs
        // the code twice has to keep it.
        EXPECT_EQ(platform::GraphResult(), platform::grOk);
        // Nothing was registered: InitGraph finds no driver.
        std::int16_t driver = platform::VGA, mode = platform::VGAHi;
        platform::InitGraph(driver, mode, "");
        EXPECT_EQ(platform::GraphResult(), platform::grFileNotFound);
    }
}

TEST_F(Graph, EachResultCodeHasItsOwnMessage) {
    const std::int16_t codes[] = {platform::grOk,           platform::grNoInitGraph,   platform::grNotDetected,
                                  platform::grFileNotFound, platform::grInvalidDriver, platform::grNoLoadMem,
                                  platform::grError};
    std::vector<std::string> texts;
    for (const std::int16_t code : codes) texts.push_back(platform::GraphErrorMsg(code));
    EXPECT_EQ(texts[0], "No error");
    EXPECT_NE(texts[4].find("EGAVGA.BGI"), std::string::npos);
    // Sorting brings equal messages side by side for adjacent_find. It must come after the checks
    // by index, since it loses the order of the codes.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
    for (const auto& t : texts) EXPECT_FALSE(t.empty());
}

TEST_F(Graph, InitGraphFailures) {
    const struct {
        const char* what;
        bool registered;
        bool hostOpens;
        Adapter machine;
        std::int16_t driver;
        std::int16_t expected;
        // Whether the failure comes after the display was asked to open. A missing driver or an
        // unsuitable adapter must be noticed before the host is touched.
        bool asksHost;
    } cases[] = {
        {"no driver registered", false, true, Adapter::Vga, platform::Detect, platform::grFileNotFound, false},
        {"another adapter's driver", true, true, Adapter::Vga, 1, platform::grFileNotFound, false},
        {"no display", true, false, Adapter::Vga, platform::Detect, platform::grNotDetected, true},
        {"VGA asked of an EGA", true, true, Adapter::Ega, platform::VGA, platform::grNotDetected, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ResetGraph();
        // Assigning a fresh value empties the record but keeps the object's address, so the
        // pointer given to SetHost in SetUp remains valid. ResetGraph leaves that host attached.
        host = TestHost{};
        host.OpenResult = c.hostOpens;
        platform::SetMachineAdapter(c.machine);
        if (c.registered) platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
        // InitGraph writes to both arguments, so it gets copies and the table keeps its values.
        std::int16_t driver = c.driver, mode = 0;
        platform::InitGraph(driver, mode, "");
        EXPECT_EQ(platform::GraphResult(), c.expected);
        // On failure the error code also comes back in the driver argument, which therefore has to
        // be set again before another attempt.
        EXPECT_EQ(driver, c.expected);
        EXPECT_FALSE(platform::GraphicsActive());
        EXPECT_EQ(host.Opened.size(), c.asksHost ? 1u : 0u);
    }
    // Without any host the display cannot open either.
    platform::ResetGraph();
    platform::SetHost(nullptr);
    platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
    std::int16_t driver = platform::Detect, mode = 0;
    platform::InitGraph(driver, mode, "");
    // A missing host and a host that refuses to open give the same code.
    EXPECT_EQ(platform::GraphResult(), platform::grNotDetected);
}

TEST_F(Graph, ScreenSizeFollowsTheAdapter) {
    const struct {
        Adapter machine;
        std::int16_t forced;  // Detect, or a driver asked for by number
        std::int16_t driver, mode, maxY;
        Adapter opened;
    } cases[] = {
        {Adapter::Vga, platform::Detect, platform::VGA, platform::VGAHi, 479, Adapter::Vga},
        {Adapter::Ega, platform::Detect, platform::EGA, platform::EGAHi, 349, Adapter::Ega},
        {Adapter::Vga, platform::EGA, platform::EGA, platform::EGAHi, 349, Adapter::Ega},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::AdapterName(c.opened));
        platform::ResetGraph();
        host = TestHost{};
        platform::SetMachineAdapter(c.machine);
        std::int16_t driver = 0, mode = 0;
        platform::DetectGraph(driver, mode);
        // Detection reports the machine's own adapter, even in the case that later forces another
        // driver, and it works before any driver is registered.
        EXPECT_EQ(driver, c.machine == Adapter::Vga ? platform::VGA : platform::EGA);
        platform::RegisterBGIdriver(platform::EgaVgaDriverImage());
        // Replaces what was detected. In the last case a VGA machine is asked for the EGA driver,
        // and the display must open as an EGA with 350 rows.
        driver = c.forced;
        platform::InitGraph(driver, mode, "");
        EXPECT_EQ(platform::GraphResult(), platform::grOk);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(host.Opened, std::vector<Adapter>{c.opened});
        EXPECT_EQ(platform::GetMaxX(), 639);
        EXPECT_EQ(platform::GetMaxY(), c.maxY);
        EXPECT_EQ(platform::Screen().Width, 640);
        EXPECT_EQ(platform::Screen().Height, c.maxY + 1);
    }
}

TEST_F(Graph, SettingsAfterInitGraph) {
    Start();
    EXPECT_EQ(platform::GetColor(), 15);
    EXPECT_EQ(platform::GetMaxColor(), 15);
    EXPECT_EQ(platform::GetBkColor(), 0);
    EXPECT_EQ(platform::GetX(), 0);
    EXPECT_EQ(platform::GetY(), 0);
    platform::FillPatternType pattern{};
    platform::GetFillPattern(pattern);
    EXPECT_EQ(pattern, (platform::FillPatternType{255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(Count(0), 640 * 480);
    // The viewport is the whole screen, clipped at its edges; the fill is solid white.
    platform::Line(-10, 479, 700, 479);
    platform::Line(639, -10, 639, 500);
    // The row has 640 pixels and the column 480, but they share the corner (639, 479), so the
    // column adds 479.
    EXPECT_EQ(Count(15), 640 + 479);
    // The two white lines are the border and the fill is white too, so filling the black rest
    // turns every pixel white.
    platform::FloodFill(0, 0, 15);
    EXPECT_EQ(Count(15), 640 * 480);
}

TEST_F(Graph, CloseGraphClosesTheDisplayAndKeepsTheLastScreen) {
    Start();
    platform::Line(0, 0, 9, 0);
    platform::CloseGraph();
    EXPECT_EQ(host.Closed, 1);
    EXPECT_FALSE(platform::GraphicsActive());
    EXPECT_EQ(Count(15), 10);
    // Closing puts the stop for drawing without graphics back in force, although the picture can
    // still be read.
    EXPECT_EQ(ExitCodeOf([] { platform::Line(0, 0, 1, 1); }), 1);
    platform::ResetGraph();
    EXPECT_TRUE(platform::Screen().Pixels.empty());
    std::int16_t driver = platform::Detect, mode = 0;
    platform::InitGraph(driver, mode, "");
    // ResetGraph also forgets the registered driver, so InitGraph fails until an image is
    // registered again.
    EXPECT_EQ(platform::GraphResult(), platform::grFileNotFound);
}

// ---------------------------------------------------------------------------
// The game's figures

struct Figure {
    const char* name;
    // Draws around the given point in whatever colour is current. The caller sets the colour,
    // which is how one function both shows and erases a figure.
    std::function<void(std::int16_t, std::int16_t)> draw;
};

// The list is built on the first call and kept, so the returned reference stays valid. The offsets
// are added as int, and Wrap16 brings each sum back to a 16-bit coordinate.
const std::vector<Figure>& Figures() {
    using platform::Ellipse;
    using platform::Line;
    using platform::Rectangle;
    static const std::vector<Figure> figures{
        {"Raketa", [](std::int16_t x, std::int16_t y) {
             // The upper half of an ellipse, closed below by a line: with x = 200 both span
             // columns 198 to 202.
             Ellipse(x, y, 0, 180, 2, 6);
             Line(Wrap16(x - 2), y, Wrap16(x + 2), y);
         }},
        {"Ptak", [](std::int16_t x, std::int16_t y) {
             // Two arches of radius 8, centred 8 to either side of x, so they meet at the point
             // (x, y) itself.
             Ellipse(Wrap16(x - 8), y, 0, 180, 8, 5);
             Ellipse(Wrap16(x + 8), y, 0, 180, 8, 5);
         }},
        {"Strela", [](std::int16_t x, std::int16_t y) {
             Ellipse(x, y, 90, 270, 6, 2);
             Line(x, Wrap16(y - 2), x, Wrap16(y + 2));
             Line(x, y, Wrap16(x + 6), y);
         }},
        {"Bomba", [](std::int16_t x, std::int16_t y) {
             Ellipse(x, y, 180, 360, 2, 6);
             Line(Wrap16(x - 2), y, Wrap16(x + 2), y);
         }},
        {"Vrtulnik", [](std::int16_t x, std::int16_t y) {
             Ellipse(x, y, 0, 360, 10, 5);
             // The line ends at x + 25, exactly where the small ellipse begins: its centre is x +
             // 30 and its radius 5.
             Line(Wrap16(x + 10), y, Wrap16(x + 25), y);
             Ellipse(Wrap16(x + 30), y, 0, 360, 5, 3);
             Line(x, Wrap16(y - 5), x, Wrap16(y - 8));
             Line(Wrap16(x - 20), Wrap16(y - 8), Wrap16(x + 20), Wrap16(y - 8));
         }},
        {"Lod", [](std::int16_t x, std::int16_t y) {
             Line(Wrap16(x - 25), y, Wrap16(x + 25), y);
             // As long as the line above it but shifted 10 columns left, so the two slanted lines
             // that follow close a parallelogram.
             Line(Wrap16(x - 35), Wrap16(y + 6), Wrap16(x + 15), Wrap16(y + 6));
             Line(Wrap16(x - 25), y, Wrap16(x - 35), Wrap16(y + 6));
             Line(Wrap16(x + 25), y, Wrap16(x + 15), Wrap16(y + 6));
             Line(Wrap16(x - 10), y, Wrap16(x - 10), Wrap16(y - 20));
             Rectangle(x, Wrap16(y - 4), Wrap16(x + 15), y);
             // Stands on the box before it: both have an edge in row y - 4.
             Rectangle(Wrap16(x + 5), Wrap16(y - 8), Wrap16(x + 10), Wrap16(y - 4));
         }},
    };
    return figures;
}

TEST_F(Graph, FigureArcsSpanExactlyTheirBoxes) {
    Start();
    const int x = 200, y = 150;
    const struct {
        const char* what;
        // Angles run counter-clockwise from the right, in degrees: 0 to 180 is the upper half, 90
        // to 270 the left and 180 to 360 the lower.
        std::uint16_t start, end, rx, ry;
        // The centre's column, given separately because the bird's arch is centred 8 to the left
        // of x: 192 with radius 8 spans 184 to 200.
        int cx;
        Box expected;
        std::pair<int, int> ends[2];  // the points on the axis that close a half arc
    } cases[] = {
        {"rocket dome", 0, 180, 2, 6, x, {x - 2, y - 6, x + 2, y}, {{x - 2, y}, {x + 2, y}}},
        {"bird arch", 0, 180, 8, 5, x - 8, {x - 16, y - 5, x, y}, {{x - 16, y}, {x, y}}},
        {"shot dome", 90, 270, 6, 2, x, {x - 6, y - 2, x, y + 2}, {{x, y - 2}, {x, y + 2}}},
        {"bomb dome", 180, 360, 2, 6, x, {x - 2, y, x + 2, y + 6}, {{x - 2, y}, {x + 2, y}}},
        {"helicopter body", 0, 360, 10, 5, x, {x - 10, y - 5, x + 10, y + 5}, {{x - 10, y}, {x + 10, y}}},
        {"tail rotor", 0, 360, 5, 3, x, {x - 5, y - 3, x + 5, y + 3}, {{x, y - 3}, {x, y + 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // BoxOf looks at the whole screen, so the arc of the previous case has to go first.
        platform::ClearDevice();
        platform::SetColor(14);
        platform::Ellipse(Wrap16(c.cx), y, c.start, c.end, c.rx, c.ry);
        EXPECT_EQ(BoxOf(14), c.expected);
        for (const auto& [ex, ey] : c.ends) EXPECT_EQ(platform::GetPixel(Wrap16(ex), Wrap16(ey)), 14) << ex << "," << ey;
    }
}

TEST_F(Graph, DrawingAFigureAgainInBlackErasesExactlyItsPixels) {
    Start(Adapter::Ega);
    // On the field, and hanging over every edge of the screen.
    const std::pair<int, int> places[] = {{300, 170}, {6, 100}, {0, 0}, {639, 349}, {-1, 349}, {630, 3}, {9, 345}};
    for (const auto& figure : Figures())
        for (const auto& [x, y] : places) {
            SCOPED_TRACE(testing::Message() << figure.name << " at " << x << "," << y);
            // Colour 5 is neither the figure's 14 nor the erasing 0, so untouched, drawn and
            // erased pixels can be told apart.
            FillScreen(5);
            platform::SetColor(14);
            figure.draw(Wrap16(x), Wrap16(y));
            // This has to be a copy, because the second drawing changes the framebuffer that it is
            // compared with.
            const std::vector<std::uint8_t> shown = platform::Screen().Pixels;
            // Without a visible pixel the comparison below would prove nothing, so every place
            // must leave part of the figure on the screen.
            ASSERT_GT(Count(14), 0);
            platform::SetColor(platform::GetBkColor());
            figure.draw(Wrap16(x), Wrap16(y));
            const auto& erased = platform::Screen().Pixels;
            // Every pixel that was 14 must now be 0 and every other still 5. ASSERT stops at the
            // first mismatch instead of reporting thousands.
            for (std::size_t i = 0; i < erased.size(); ++i) ASSERT_EQ(erased[i], shown[i] == 14 ? 0 : 5) << i;
        }
}

// ---------------------------------------------------------------------------
// Viewport, position and text

TEST_F(Graph, ViewportOffsetsAndClipsDrawing) {
    Start();
    // Moves off the origin so that the zeros below show that SetViewPort sets the position back.
    platform::MoveTo(5, 5);
    platform::SetViewPort(100, 50, 199, 149, true);
    EXPECT_EQ(platform::GetX(), 0);
    EXPECT_EQ(platform::GetY(), 0);
    platform::Line(-10, 0, 300, 0);
    platform::Line(0, -5, 0, 200);
    platform::Rectangle(90, 90, 120, 120);
    EXPECT_EQ(BoxOf(15), (Box{100, 50, 199, 149}));
    // The row gives 100 pixels and the column 99 more, since they share a corner. Of the
    // rectangle, columns and rows 90 to 99 are visible: 10 pixels of its top edge and 9 more of
    // its left.
    EXPECT_EQ(Count(15), 100 + 99 + 10 + 9);
    // GetPixel counts from the viewport's corner as well: (90, 90) is the screen's (190, 140).
    EXPECT_EQ(platform::GetPixel(90, 90), 15);
    EXPECT_EQ(platform::GetPixel(0, 0), 15);
    // The viewport is 100 pixels wide and high, so 99 is the last coordinate in it and 100 is
    // already clipped.
    platform::PutPixel(100, 100, 3);
    EXPECT_EQ(Count(3), 0);

    // Without clipping the origin still moves, and the screen's edges still clip.
    platform::ClearDevice();
    platform::SetViewPort(100, 50, 199, 149, false);
    platform::Line(-200, 0, 700, 0);
    // With the origin at (100, 50) this is the screen's pixel (0, 0), outside the viewport but
    // drawn because clipping is off.
    platform::PutPixel(-100, -50, 3);
    EXPECT_EQ(BoxOf(15), (Box{0, 50, 639, 50}));
    EXPECT_EQ(BoxOf(3), (Box{0, 0, 0, 0}));

    // A viewport that does not fit the screen is refused and the old one stays.
    for (const Box bad : {Box{-1, 0, 10, 10}, Box{0, 0, 640, 10}, Box{0, 0, 10, 480}, Box{20, 0, 10, 10}}) {
        platform::SetViewPort(Wrap16(bad.x0), Wrap16(bad.y0), Wrap16(bad.x1), Wrap16(bad.y1), true);
        // Reading the result clears it, so each refused viewport has to set the error anew.
        EXPECT_EQ(platform::GraphResult(), platform::grError);
    }
    // Removes the pixel of colour 3 left at the screen's corner, which would otherwise stretch the
    // box below.
    platform::ClearDevice();
    platform::PutPixel(0, 0, 3);
    EXPECT_EQ(BoxOf(3), (Box{100, 50, 100, 50}));
}

TEST_F(Graph, ClearViewPortAndClearDevice) {
    Start();
    FillScreen(7);
    // Even with clipping off, ClearViewPort keeps to the rectangle: columns 10 to 29 and rows 20
    // to 39, 400 pixels.
    platform::SetViewPort(10, 20, 29, 39, false);
    platform::MoveTo(3, 3);
    platform::ClearViewPort();
    EXPECT_EQ(BoxOf(0), (Box{10, 20, 29, 39}));
    EXPECT_EQ(Count(0), 20 * 20);
    EXPECT_EQ(platform::GetX(), 0);
    EXPECT_EQ(platform::GetY(), 0);

    FillScreen(7);
    platform::MoveTo(3, 3);
    platform::ClearDevice();
    EXPECT_EQ(Count(0), 640 * 480);
    EXPECT_EQ(platform::GetX(), 0);
    EXPECT_EQ(platform::GetY(), 0);
    // ClearDevice cleared the whole screen but kept the viewport, so the origin is still at (10,
    // 20).
    platform::PutPixel(0, 0, 2);
    EXPECT_EQ(BoxOf(2), (Box{10, 20, 10, 20}));
}

TEST_F(Graph, TextStandsOnItsTopLeftCornerAndOutTextMovesOn) {
    Start();
    platform::SetViewPort(100, 200, 400, 300, true);
    platform::SetColor(14);
    platform::MoveTo(7, 9);
    platform::OutTextXY(4, 6, "H");
    // 'H' fills its first and last rows from its left column on.
    EXPECT_EQ(BoxOf(14).x0, 104);
    EXPECT_EQ(BoxOf(14).y0, 206);
    // The glyph starts at row 200 + 6 and lights seven rows, 206 to 212; the eighth row of its
    // cell is blank.
    EXPECT_EQ(BoxOf(14).y1, 212);
    // OutTextXY leaves the current position where MoveTo put it; OutText, further down, moves it.
    EXPECT_EQ(platform::GetX(), 7);
    EXPECT_EQ(platform::GetY(), 9);

    platform::ClearDevice();
    // A background of 1 shows that text sets the lit pixels alone and does not paint the rest of
    // its cell.
    FillScreen(1);
    platform::MoveTo(10, 20);
    platform::OutText("I");
    EXPECT_EQ(platform::GetX(), 18);
    EXPECT_EQ(platform::GetY(), 20);
    platform::OutText("");
    EXPECT_EQ(platform::GetX(), 18);
    platform::OutText("I I");
    // Three characters of 8 columns, the space included, move the position from 18 to 42.
    EXPECT_EQ(platform::GetX(), 42);
    EXPECT_EQ(platform::TextWidth("KONEC -> stiskni klavesu."), 25 * 8);
    // Three 'I's, one cell apart except for the space; every other pixel kept its colour.
    const platform::Glyph8x8& glyph = *platform::FontGlyph('I');
    int lit = 0;
    for (const std::uint8_t row : glyph) lit += std::popcount(static_cast<unsigned>(row));
    EXPECT_EQ(Count(14), 3 * lit);
    EXPECT_EQ(Count(1), 640 * 480 - 3 * lit);
    // The first call filled cell 0, and "I I" filled cells 1 to 3 with the space in cell 2. Cell 3
    // thus starts at 10 + 3 * 8 = 34.
    for (const int cell : {0, 1, 3})
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                // The highest bit of a row's byte is its leftmost pixel.
                const bool set = (glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
                EXPECT_EQ(platform::GetPixel(Wrap16(10 + cell * 8 + col), Wrap16(20 + row)), set ? 14 : 1);
            }
}

TEST_F(Graph, TextIsClippedByTheViewport) {
    Start();
    platform::SetViewPort(100, 100, 103, 103, true);
    platform::OutTextXY(-2, -2, "HHHH");
    // The viewport is 4 by 4 pixels and the text starts 2 above and to the left of it. Lit pixels
    // at all four edges show that glyphs are cut pixel by pixel and not dropped whole.
    EXPECT_EQ(BoxOf(15), (Box{100, 100, 103, 103}));
}

// ---------------------------------------------------------------------------
// Flood fill

TEST_F(Graph, ReportBoxFillsWithinItsViewportOnBothScreens) {
    for (const Adapter adapter : {Adapter::Vga, Adapter::Ega}) {
        SCOPED_TRACE(platform::AdapterName(adapter));
        // The second round needs a clean state, because the first left graphics open and a
        // viewport set.
        platform::ResetGraph();
        Start(adapter);
        // White lines cross the screen outside and through where the box will be.
        platform::SetColor(15);
        platform::Line(0, 50, 639, 50);
        platform::Line(0, 200, 639, 200);
        platform::FillPatternType saved{};
        platform::GetFillPattern(saved);
        const int maxX = platform::GetMaxX(), maxY = platform::GetMaxY();
        // Whole-number division rounds down: on VGA the box is 159, 119 to 479, 359, and on EGA
        // its rows are 87 to 261.
        const Box box{maxX / 4, maxY / 4, maxX * 3 / 4, maxY * 3 / 4};
        platform::SetViewPort(Wrap16(box.x0), Wrap16(box.y0), Wrap16(box.x1), Wrap16(box.y1), true);
        // Takes away the part of the white line at row 200 that lies in the box. White is the
        // border colour of the fill, which would otherwise stop there.
        platform::ClearViewPort();
        platform::SetFillPattern(saved, 1);
        platform::FloodFill(0, 0, platform::GetMaxColor());
        EXPECT_EQ(BoxOf(1), box);
        EXPECT_EQ(Count(1), (box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1));
        // Each line has 640 pixels, and the one through the box loses the box's width: 1280 - 321
        // = 959.
        EXPECT_EQ(Count(15), 2 * 640 - (box.x1 - box.x0 + 1));
    }
}

TEST_F(Graph, FloodFillStopsAtTheBorderAndUsesThePatternAtScreenPositions) {
    Start();
    platform::SetColor(12);
    platform::Rectangle(20, 30, 60, 50);
    // Each row's byte lights one column further right, a diagonal that meets the pixels where x
    // and y have the same remainder by 8.
    const platform::FillPatternType pattern{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    platform::SetFillPattern(pattern, 3);
    // The origin (5, 7) is off the pattern's grid of 8, so a pattern laid from the viewport's
    // corner would shift the diagonal and fail. The rectangle was drawn before this and stands at
    // its screen position.
    platform::SetViewPort(5, 7, 639, 479, true);
    // The seed is the screen's pixel (35, 37), inside the rectangle.
    platform::FloodFill(30, 30, 12);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x > 20 && x < 60 && y > 30 && y < 50;
            const bool border = (x == 20 || x == 60) && y >= 30 && y <= 50;
            const bool edge = (y == 30 || y == 50) && x >= 20 && x <= 60;
            std::uint8_t expected = 0;
            if (border || edge) expected = 12;
            else if (inside && (x & 7) == (y & 7)) expected = 3;
            ASSERT_EQ(platform::Screen().At(x, y), expected) << x << "," << y;
        }
    // A seed on the border, or outside the viewport, fills nothing.
    const std::vector<std::uint8_t> before = platform::Screen().Pixels;
    // With the origin added this is (20, 30), the rectangle's corner, which has the border colour.
    platform::FloodFill(15, 23, 12);
    platform::FloodFill(-1, 0, 12);
    platform::FloodFill(700, 0, 12);
    EXPECT_EQ(platform::Screen().Pixels, before);
}

TEST_F(Graph, FloodFillWithoutClippingIsBoundedByTheScreen) {
    Start();
    platform::SetViewPort(300, 200, 309, 209, false);
    platform::SetFillPattern(platform::FillPatternType{255, 255, 255, 255, 255, 255, 255, 255}, 2);
    // The seed is the screen's (350, 250), outside the 10 by 10 viewport. Without clipping it
    // still counts, and the fill spreads over all the screen.
    platform::FloodFill(50, 50, 15);
    EXPECT_EQ(Count(2), 640 * 480);
}

}  // namespace
