// SPDX-License-Identifier: MIT
#pragma once
// The graphics surface: the operations of the classic 16-colour graphics
// library, by their documented names, drawing into one indexed framebuffer.
// Coordinates are relative to the current viewport and clipped to it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adapter.hpp"
#include "platform/painter/framebuffer.hpp"
#include "platform/painter/sprite.hpp"

namespace platform {

// Results of GraphResult.
enum GraphResultCode : std::int16_t {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grError = -11,
};

// Driver and mode numbers of DetectGraph and InitGraph.
enum GraphDriverCode : std::int16_t { Detect = 0, EGA = 3, VGA = 9 };
enum GraphModeCode : std::int16_t { EGAHi = 1, VGAHi = 2 };

// Eight rows of eight pixels; a set bit is drawn in the fill colour, a clear one in the background.
using FillPatternType = std::array<std::uint8_t, 8>;

// The screen driver image linked into the program.
std::span<const std::uint8_t> EgaVgaDriverImage();

// Registers a driver image; the driver number (>= 0), or a negative error that GraphResult also gives.
std::int16_t RegisterBGIdriver(std::span<const std::uint8_t> image);
// The result of the last graphics operation that sets one; reading it resets it to grOk.
std::int16_t GraphResult();
// The text for a GraphResult code.
std::string GraphErrorMsg(std::int16_t code);
// The adapter the machine has (set by main from --adapter): EGA/EGAHi or VGA/VGAHi.
void DetectGraph(std::int16_t& graphDriver, std::int16_t& graphMode);
// Opens the host's display and switches to graphics; on failure GraphResult says why.
void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, std::string_view pathToDriver);
// Back to text mode: the host's display is closed.
void CloseGraph();

// The whole screen in the background colour; the position goes to (0, 0).
void ClearDevice();
// The screen's last column and row (639 and 479 or 349); 0 before the first InitGraph.
std::int16_t GetMaxX();
std::int16_t GetMaxY();
// The highest colour number, 15.
std::uint16_t GetMaxColor();
// The background colour, 0 (black).
std::uint16_t GetBkColor();
// The drawing colour of every line, arc and text from now on.
void SetColor(std::uint16_t color);
std::uint16_t GetColor();

// The straight line between the two points, both included.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The outline of the rectangle with these opposite corners.
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Arc of the ellipse about (x, y) from stAngle to endAngle degrees, 0 pointing right, 90 up, counter-clockwise.
void Ellipse(std::int16_t x, std::int16_t y, std::uint16_t stAngle, std::uint16_t endAngle,
             std::uint16_t xRadius, std::uint16_t yRadius);
// One pixel in color.
void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t color);
// The colour of one pixel; 0 off the screen or without graphics.
std::uint16_t GetPixel(std::int16_t x, std::int16_t y);

// Sets the current position, where OutText draws.
void MoveTo(std::int16_t x, std::int16_t y);
// The current position.
std::int16_t GetX();
std::int16_t GetY();
// Draws text at the current position and moves the position right by TextWidth(text).
void OutText(std::string_view text);
// Draws text with its top-left corner at (x, y); the position does not move.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
// The width of text in pixels: 8 a character.
std::int16_t TextWidth(std::string_view text);

// Coordinates become relative to (x1, y1), and with clip nothing is drawn outside the box; the position goes
// to (0, 0). A box not wholly on the screen is refused with grError.
void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip);
// The viewport in the background colour; the position goes to (0, 0).
void ClearViewPort();

// The fill pattern in use (solid after InitGraph).
void GetFillPattern(FillPatternType& pattern);
// The pattern and colour of later fills.
void SetFillPattern(const FillPatternType& pattern, std::uint16_t color);
// Fills the area holding (x, y) that is bounded by the border colour and the viewport.
void FloodFill(std::int16_t x, std::int16_t y, std::uint16_t border);

// Draws a figure rasterised once (objects keep one a kind) in the drawing colour, its reference point
// at (x, y) of the viewport, clipped as its primitives clip themselves, marking the screen changed where
// they would. False, with nothing drawn, where the primitives' own 16-bit coordinates could wrap (the
// caller then draws them one by one) or the sprite was made for another row length. Stops the program
// as every drawing does without graphics.
bool DrawSprite(const Sprite& sprite, std::int16_t x, std::int16_t y);

// Machine side.
// The adapter DetectGraph finds.
void SetMachineAdapter(Adapter adapter);
Adapter MachineAdapter();
// Between a successful InitGraph and CloseGraph.
bool GraphicsActive();
// The framebuffer everything is drawn into; it keeps its pixels after CloseGraph.
Framebuffer& Screen();
// Forgets all graphics state: no driver registered, graphics off, nothing presented.
void ResetGraph();

// The graphics state at a moment, as a machine snapshot keeps it: the driver, the drawing settings and the
// screen, its pixels packed as runs. The arcs kept for drawing are no state: the same arcs are traced again.
struct GraphSnapshot {
    bool DriverRegistered = false;
    std::int16_t Result = grOk;
    bool Active = false;
    Adapter Machine = Adapter::Vga;
    std::uint8_t Color = 0;
    std::int16_t ViewX1 = 0, ViewY1 = 0, ViewX2 = 0, ViewY2 = 0;
    bool ViewClips = true;
    std::int16_t X = 0, Y = 0;
    FillPatternType Pattern{};
    std::uint8_t FillColor = 0;
    int Width = 0, Height = 0;
    DirtyRect Dirty;
    std::vector<std::uint8_t> Pixels;  // PackRuns of the screen
};
// The graphics state now.
GraphSnapshot KeepGraph();
// Puts the graphics state back as kept; the next present compares against nothing, as after ResetGraph.
void RestoreGraph(const GraphSnapshot& kept);

}  // namespace platform
