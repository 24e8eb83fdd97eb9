// SPDX-License-Identifier: MIT
#include "platform/painter/raster.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/painter/font8x8.hpp"
#include "platform/painter/pixel_count.hpp"

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Framebuffer access without bounds checks: every caller has clipped first.

std::ptrdiff_t IndexOf(const Framebuffer& fb, int x, int y) {
    return static_cast<std::ptrdiff_t>(y) * fb.Width + x;
}

// Floor of a / b for b > 0, also for negative a.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// ---------------------------------------------------------------------------
// Angles. Directions are compared exactly in integers: a direction is a vector
// with y pointing up, and the table gives the direction of each whole degree,
// scaled by 2^14 and exact at the multiples of 90.

constexpr int TrigScale = 16384;

constexpr std::int32_t QuarterSine[91] = {
    0, 286, 572, 857, 1143, 1428, 1713, 1997, 2280, 2563,
    2845, 3126, 3406, 3686, 3964, 4240, 4516, 4790, 5063, 5334,
    5604, 5872, 6138, 6402, 6664, 6924, 7182, 7438, 7692, 7943,
    8192, 8438, 8682, 8923, 9162, 9397, 9630, 9860, 10087, 10311,
    10531, 10749, 10963, 11174, 11381, 11585, 11786, 11982, 12176, 12365,
    12551, 12733, 12911, 13085, 13255, 13421, 13583, 13741, 13894, 14044,
    14189, 14330, 14466, 14598, 14726, 14849, 14968, 15082, 15191, 15296,
    15396, 15491, 15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083,
    16135, 16182, 16225, 16262, 16294, 16322, 16344, 16362, 16374, 16382,
    16384,
};

// Sine of a whole degree in 0..359, scaled by TrigScale.
std::int32_t Sine(int degrees) {
    if (degrees <= 90) return QuarterSine[degrees];
    if (degrees <= 180) return QuarterSine[180 - degrees];
    if (degrees <= 270) return -QuarterSine[degrees - 180];
    return -QuarterSine[360 - degrees];
}

std::int32_t Cosine(int degrees) {
    return Sine((degrees + 90) % 360);
}

int Mod360(int degrees) {
    const int m = degrees % 360;
    return m < 0 ? m + 360 : m;
}

struct Direction {
    std::int64_t x, y;  // y up; never both 0
};

// Which quarter turn the direction lies in: 0 for [0, 90), 1 for [90, 180), ...
int Quarter(const Direction& d) {
    if (d.x > 0 && d.y >= 0) return 0;
    if (d.x <= 0 && d.y > 0) return 1;
    if (d.x < 0 && d.y <= 0) return 2;
    return 3;
}

// True when a comes strictly before b going counter-clockwise from angle 0.
// Within one quarter turn the sign of the cross product orders them exactly.
bool AngleLess(const Direction& a, const Direction& b) {
    const int qa = Quarter(a);
    const int qb = Quarter(b);
    if (qa != qb) return qa < qb;
    return a.x * b.y - a.y * b.x > 0;
}

bool AngleLessOrEqual(const Direction& a, const Direction& b) {
    return !AngleLess(b, a);
}

// The angles an arc covers: [Start, End] counter-clockwise, wrapping past 360 when End < Start.
struct AngleSpan {
    bool Whole;
    int Start, End;  // 0..359

    AngleSpan(int startAngle, int endAngle)
        : Whole(endAngle - startAngle >= 360), Start(Mod360(startAngle)), End(Mod360(endAngle)) {}

    bool Wraps() const { return End < Start; }

    // For the whole degrees 0, 90, 180 and 270.
    bool Covers(int degrees) const {
        if (Whole) return true;
        return Wraps() ? (degrees >= Start || degrees <= End) : (degrees >= Start && degrees <= End);
    }
};

// Tests directions against an AngleSpan without recomputing its end directions.
class SpanTest {
public:
    explicit SpanTest(const AngleSpan& span)
        : whole_(span.Whole), wraps_(span.Wraps()), start_{Cosine(span.Start), Sine(span.Start)},
          end_{Cosine(span.End), Sine(span.End)} {}

    bool Holds(const Direction& d) const {
        if (whole_) return true;
        const bool afterStart = AngleLessOrEqual(start_, d);
        const bool beforeEnd = AngleLessOrEqual(d, end_);
        return wraps_ ? (afterStart || beforeEnd) : (afterStart && beforeEnd);
    }

private:
    bool whole_;
    bool wraps_;
    Direction start_;
    Direction end_;
};

// ---------------------------------------------------------------------------
// Ellipse outline.

struct QuadrantPoint {
    std::int32_t x, y;  // x >= 0, y >= 0, y up
};

// The outline of one quarter of the ellipse, from (0, ry) to (rx, 0), by the
// midpoint method: each step moves to the neighbour whose midpoint decision
// keeps it nearest the curve. Wide must hold 4 * rx^2 * ry^2 and more.
template <typename Wide>
void TraceQuadrant(int rx, int ry, std::vector<QuadrantPoint>& out) {
    const Wide a2 = static_cast<Wide>(rx) * rx;
    const Wide b2 = static_cast<Wide>(ry) * ry;
    const Wide fourA2B2 = 4 * a2 * b2;
    int x = 0;
    int y = ry;
    out.push_back({x, y});
    // While the slope is shallower than 45 degrees, x steps every time and y
    // follows when the midpoint below-right lies on or outside the curve.
    while (x < rx && 2 * b2 * (x + 1) < a2 * (2 * y - 1)) {
        const Wide xNext = x + 1;
        const Wide yMid2 = 2 * y - 1;
        const Wide d = 4 * b2 * xNext * xNext + a2 * yMid2 * yMid2 - fourA2B2;
        ++x;
        if (d >= 0) --y;
        out.push_back({x, y});
    }
    // Then y steps every time and x follows when the midpoint lies inside.
    while (y > 0) {
        const Wide xMid2 = 2 * x + 1;
        const Wide yNext = y - 1;
        const Wide d = b2 * xMid2 * xMid2 + 4 * a2 * yNext * yNext - fourA2B2;
        --y;
        if (d < 0 && x < rx) ++x;
        out.push_back({x, y});
    }
    // A very flat ellipse can reach the axis short of rx; its end is level.
    while (x < rx) {
        ++x;
        out.push_back({x, 0});
    }
}

__extension__ typedef __int128 Int128;

void AddPoint(Arc& arc, int dx, int dy) {
    if (arc.Points.empty()) {
        arc.MinDx = arc.MaxDx = dx;
        arc.MinDy = arc.MaxDy = dy;
    } else {
        arc.MinDx = std::min(arc.MinDx, dx);
        arc.MaxDx = std::max(arc.MaxDx, dx);
        arc.MinDy = std::min(arc.MinDy, dy);
        arc.MaxDy = std::max(arc.MaxDy, dy);
    }
    arc.Points.push_back({dx, dy});
}

// Rounds value / TrigScale to the nearest integer, halves away from zero.
int RoundScaled(std::int64_t value) {
    const std::int64_t half = TrigScale / 2;
    return static_cast<int>(value >= 0 ? (value + half) / TrigScale : -((-value + half) / TrigScale));
}

// A flat ellipse is a segment along one axis; the arc covers the part of it
// that the arc's points project onto: from the least to the greatest cosine
// (or sine) the arc passes through.
void BuildFlatArc(Arc& arc, int rx, int ry, const AngleSpan& span) {
    if (rx == 0 && ry == 0) {
        AddPoint(arc, 0, 0);
        return;
    }
    const bool vertical = rx == 0;
    const int radius = vertical ? ry : rx;
    auto value = [&](int degrees) { return vertical ? Sine(degrees) : Cosine(degrees); };
    const int highAt = vertical ? 90 : 0;
    const int lowAt = vertical ? 270 : 180;
    const std::int32_t high = span.Covers(highAt) ? TrigScale : std::max(value(span.Start), value(span.End));
    const std::int32_t low = span.Covers(lowAt) ? -TrigScale : std::min(value(span.Start), value(span.End));
    const int from = RoundScaled(static_cast<std::int64_t>(low) * radius);
    const int to = RoundScaled(static_cast<std::int64_t>(high) * radius);
    for (int t = from; t <= to; ++t) {
        if (vertical)
            AddPoint(arc, 0, -t);
        else
            AddPoint(arc, t, 0);
    }
}

// ---------------------------------------------------------------------------
// Text helpers.

// For each row of a glyph, the bytes of its eight pixels: 0xFF where the glyph
// sets the pixel. A row of a wholly visible glyph is then drawn with one
// 8-byte read, blend and write, which leaves the pixels between strokes as
// they were.
constexpr std::array<std::array<std::uint8_t, 8>, 256> MakeRowMasks() {
    std::array<std::array<std::uint8_t, 8>, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned col = 0; col < 8; ++col)
            masks[bits][col] = (bits & (0x80u >> col)) != 0 ? 0xFF : 0x00;
    return masks;
}
constexpr auto RowMasks = MakeRowMasks();

void DrawGlyphInside(std::uint8_t* topLeft, std::ptrdiff_t stride, const Glyph8x8& glyph, std::uint64_t color8) {
    for (const std::uint8_t bits : glyph) {
        if (bits != 0) {
            std::uint64_t mask;
            std::uint64_t pixels;
            std::memcpy(&mask, RowMasks[bits].data(), sizeof mask);
            std::memcpy(&pixels, topLeft, sizeof pixels);
            pixels = (pixels & ~mask) | (color8 & mask);
            std::memcpy(topLeft, &pixels, sizeof pixels);
            CountPixels(static_cast<std::uint64_t>(std::popcount(bits)));
        }
        topLeft += stride;
    }
}

// A glyph cut by the clip rectangle, pixel by pixel; returns whether it set any.
bool DrawGlyphClipped(Framebuffer& fb, const ClipRect& c, int gx, int gy, const Glyph8x8& glyph, std::uint8_t color) {
    bool drew = false;
    for (int row = 0; row < GlyphSize; ++row) {
        const unsigned bits = glyph[static_cast<std::size_t>(row)];
        const int y = gy + row;
        if (bits == 0 || y < c.y0 || y > c.y1) continue;
        for (int col = 0; col < GlyphSize; ++col) {
            const int x = gx + col;
            if ((bits & (0x80u >> col)) == 0 || x < c.x0 || x > c.x1) continue;
            fb.Pixels[static_cast<std::size_t>(IndexOf(fb, x, y))] = color;
            CountPixels(1);
            drew = true;
        }
    }
    return drew;
}

}  // namespace

ClipRect ClipToScreen(const Framebuffer& fb, const ClipRect& clip) {
    return ClipRect{std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, fb.Width - 1),
                    std::min(clip.y1, fb.Height - 1)};
}

// The line is Bresenham's: along the major axis every step moves one pixel,
// and the minor offset after i steps is i * dMinor / dMajor rounded half up,
// which the error term tracks incrementally. Because that offset has a closed
// form, clipping can jump straight to the first visible step and stop after
// the last one, and still set exactly the pixels the whole line would.
void DrawLine(Framebuffer& fb, const ClipRect& clip, Origin origin, int x1, int y1, int x2, int y2,
              std::uint8_t color) {
    const ClipRect c = ClipToScreen(fb, clip);
    if (c.Empty()) return;
    int ax = origin.x + x1;
    int ay = origin.y + y1;
    int bx = origin.x + x2;
    int by = origin.y + y2;
    const int dx = bx > ax ? bx - ax : ax - bx;
    const int dy = by > ay ? by - ay : ay - by;
    const bool xMajor = dx >= dy;
    // Always run along increasing major coordinate, so that both directions give the same pixels.
    if (xMajor ? ax > bx : ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int major0 = xMajor ? ax : ay;
    const int minor0 = xMajor ? ay : ax;
    const int minorEnd = xMajor ? by : bx;
    const int dMajor = xMajor ? dx : dy;
    const int dMinor = xMajor ? dy : dx;
    const int minorSign = minorEnd >= minor0 ? 1 : -1;
    const int majorLo = xMajor ? c.x0 : c.y0;
    const int majorHi = xMajor ? c.x1 : c.y1;
    const int minorLo = xMajor ? c.y0 : c.x0;
    const int minorHi = xMajor ? c.y1 : c.x1;

    if (dMajor == 0) {
        if (c.Contains(ax, ay)) fb.Set(ax, ay, color);
        return;
    }

    std::int64_t first = 0;
    std::int64_t last = dMajor;
    int k = 0;
    int error = dMajor;
    if (!c.Contains(ax, ay) || !c.Contains(bx, by)) {
        // Steps whose major coordinate is visible.
        first = std::max<std::int64_t>(first, majorLo - major0);
        last = std::min<std::int64_t>(last, majorHi - major0);
        if (first > last) return;
        // Steps whose minor offset k = floor((2 i dMinor + dMajor) / (2 dMajor)) is visible:
        // k >= kLo holds from i >= ceil(dMajor (2 kLo - 1) / (2 dMinor)) on, and k <= kHi up to
        // one step before k reaches kHi + 1.
        const std::int64_t kLo = minorSign > 0 ? minorLo - minor0 : minor0 - minorHi;
        const std::int64_t kHi = minorSign > 0 ? minorHi - minor0 : minor0 - minorLo;
        if (dMinor == 0) {
            if (kLo > 0 || kHi < 0) return;
        } else {
            const std::int64_t twoMinorWide = 2 * std::int64_t{dMinor};
            first = std::max(first, CeilDiv(std::int64_t{dMajor} * (2 * kLo - 1), twoMinorWide));
            last = std::min(last, CeilDiv(std::int64_t{dMajor} * (2 * kHi + 1), twoMinorWide) - 1);
        }
        if (first > last) return;
        const std::int64_t twoMajor = 2 * std::int64_t{dMajor};
        const std::int64_t numerator = 2 * first * dMinor + dMajor;
        k = static_cast<int>(numerator / twoMajor);
        error = static_cast<int>(numerator % twoMajor);
    }
    const int twoMajorInt = 2 * dMajor;
    const int twoMinor = 2 * dMinor;

    const int startMajor = major0 + static_cast<int>(first);
    const int startMinor = minor0 + minorSign * k;
    const int sx = xMajor ? startMajor : startMinor;
    const int sy = xMajor ? startMinor : startMajor;
    const std::ptrdiff_t majorStep = xMajor ? 1 : fb.Width;
    const std::ptrdiff_t minorStep = xMajor ? minorSign * static_cast<std::ptrdiff_t>(fb.Width) : minorSign;

    std::uint8_t* p = fb.Pixels.data() + IndexOf(fb, sx, sy);
    const std::int64_t count = last - first;
    if (dMinor == 0 && xMajor) {
        // A row: the border lines of the field, every frame.
        std::memset(p, color, static_cast<std::size_t>(count + 1));
        CountPixels(static_cast<std::uint64_t>(count + 1));
        fb.Dirty.AddRect(sx, sy, sx + static_cast<int>(count), sy);
        return;
    }
    *p = color;
    CountPixels(static_cast<std::uint64_t>(count + 1));
    for (std::int64_t i = count; i > 0; --i) {
        p += majorStep;
        error += twoMinor;
        if (error >= twoMajorInt) {
            error -= twoMajorInt;
            p += minorStep;
        }
        *p = color;
    }
    // The line is monotone in both axes, so its two visible ends span its box.
    const std::ptrdiff_t endIndex = p - fb.Pixels.data();
    const int ex = static_cast<int>(endIndex % fb.Width);
    const int ey = static_cast<int>(endIndex / fb.Width);
    fb.Dirty.AddRect(std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey));
}

void DrawRectangle(Framebuffer& fb, const ClipRect& clip, Origin origin, int x1, int y1, int x2, int y2,
                   std::uint8_t color) {
    DrawLine(fb, clip, origin, x1, y1, x2, y1, color);
    DrawLine(fb, clip, origin, x2, y1, x2, y2, color);
    DrawLine(fb, clip, origin, x2, y2, x1, y2, color);
    DrawLine(fb, clip, origin, x1, y2, x1, y1, color);
}

// An outline point (dx, dy) lies at the parametric angle t with dx = rx cos t
// and dy = ry sin t, that is in the direction (dx * ry, dy * rx); comparing
// that direction with the arc's ends decides membership exactly. The four
// mirror images of each quarter point are taken once each, so the points on
// the axes, (+-rx, 0) and (0, +-ry), appear once and belong to every arc that
// reaches their angle.
Arc BuildArc(int rx, int ry, int startAngle, int endAngle, int stride) {
    Arc arc;
    const AngleSpan span(startAngle, endAngle);
    if (rx == 0 || ry == 0) {
        BuildFlatArc(arc, rx, ry, span);
    } else {
        std::vector<QuadrantPoint> quadrant;
        quadrant.reserve(static_cast<std::size_t>(rx) + static_cast<std::size_t>(ry) + 1);
        if (rx < 16384 && ry < 16384)
            TraceQuadrant<std::int64_t>(rx, ry, quadrant);
        else
            TraceQuadrant<Int128>(rx, ry, quadrant);
        const SpanTest test(span);
        static constexpr int Mirror[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (const auto& m : Mirror) {
            for (const QuadrantPoint& q : quadrant) {
                if ((m[0] < 0 && q.x == 0) || (m[1] < 0 && q.y == 0)) continue;
                const int x = m[0] * q.x;
                const int yUp = m[1] * q.y;
                const Direction d{static_cast<std::int64_t>(x) * ry, static_cast<std::int64_t>(yUp) * rx};
                if (test.Holds(d)) AddPoint(arc, x, -yUp);
            }
        }
    }
    if (stride > 0) {
        arc.Stride = stride;
        arc.Offsets.reserve(arc.Points.size());
        for (const ArcPoint& p : arc.Points)
            arc.Offsets.push_back(static_cast<std::ptrdiff_t>(p.dy - arc.MinDy) * stride + (p.dx - arc.MinDx));
    }
    return arc;
}

void DrawArc(Framebuffer& fb, const ClipRect& clip, Origin origin, int cx, int cy, const Arc& arc,
             std::uint8_t color) {
    const ClipRect c = ClipToScreen(fb, clip);
    if (c.Empty() || arc.Points.empty()) return;
    const int ax = origin.x + cx;
    const int ay = origin.y + cy;
    const ClipRect box{ax + arc.MinDx, ay + arc.MinDy, ax + arc.MaxDx, ay + arc.MaxDy};
    if (box.x1 < c.x0 || box.x0 > c.x1 || box.y1 < c.y0 || box.y0 > c.y1) return;
    std::uint8_t* pixels = fb.Pixels.data();
    if (box.x0 >= c.x0 && box.x1 <= c.x1 && box.y0 >= c.y0 && box.y1 <= c.y1) {
        // Wholly visible: the common case of a figure on the field.
        std::uint8_t* const corner = pixels + IndexOf(fb, box.x0, box.y0);
        if (arc.Stride == fb.Width) {
            const std::ptrdiff_t* offset = arc.Offsets.data();
            const std::ptrdiff_t* const end = offset + arc.Offsets.size();
            for (; end - offset >= 4; offset += 4) {
                corner[offset[0]] = color;
                corner[offset[1]] = color;
                corner[offset[2]] = color;
                corner[offset[3]] = color;
            }
            for (; offset != end; ++offset) corner[*offset] = color;
        } else {
            for (const ArcPoint& p : arc.Points)
                corner[static_cast<std::ptrdiff_t>(p.dy - arc.MinDy) * fb.Width + (p.dx - arc.MinDx)] = color;
        }
        CountPixels(arc.Points.size());
        fb.Dirty.AddRect(box.x0, box.y0, box.x1, box.y1);
        return;
    }
    DirtyRect drawn;
    for (const ArcPoint& p : arc.Points) {
        const int x = ax + p.dx;
        const int y = ay + p.dy;
        if (!c.Contains(x, y)) continue;
        pixels[IndexOf(fb, x, y)] = color;
        CountPixels(1);
        drawn.Add(x, y);
    }
    if (!drawn.Empty()) fb.Dirty.AddRect(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
}

void DrawEllipse(Framebuffer& fb, const ClipRect& clip, Origin origin, int cx, int cy, int startAngle,
                 int endAngle, int rx, int ry, std::uint8_t color) {
    DrawArc(fb, clip, origin, cx, cy, BuildArc(rx, ry, startAngle, endAngle, fb.Width), color);
}

void DrawText(Framebuffer& fb, const ClipRect& clip, Origin origin, int x, int y, std::string_view text,
              std::uint8_t color) {
    const ClipRect c = ClipToScreen(fb, clip);
    if (c.Empty()) return;
    const std::int64_t top = static_cast<std::int64_t>(origin.y) + y;
    if (top + GlyphSize - 1 < c.y0 || top > c.y1) return;
    const int gy = static_cast<int>(top);
    const bool rowsInside = gy >= c.y0 && gy + GlyphSize - 1 <= c.y1;
    const std::uint64_t color8 = 0x0101010101010101ull * color;
    std::uint8_t* const rowStart = fb.Pixels.data() + IndexOf(fb, 0, std::max(gy, 0));
    std::int64_t left = static_cast<std::int64_t>(origin.x) + x;
    // The cells drawn mark the screen changed as a whole: a superset of the pixels, found cheaply.
    bool anyDrawn = false;
    int firstDrawn = 0;
    int lastDrawn = 0;
    for (const char ch : text) {
        if (left > c.x1) break;
        const Glyph8x8* glyph = FontGlyph(static_cast<std::uint8_t>(ch));
        if (glyph != nullptr && left + GlyphSize - 1 >= c.x0) {
            const int gx = static_cast<int>(left);
            bool drew;
            if (rowsInside && gx >= c.x0 && gx + GlyphSize - 1 <= c.x1) {
                DrawGlyphInside(rowStart + gx, fb.Width, *glyph, color8);
                std::uint64_t rows;
                std::memcpy(&rows, glyph->data(), sizeof rows);
                drew = rows != 0;
            } else {
                drew = DrawGlyphClipped(fb, c, gx, gy, *glyph, color);
            }
            if (drew) {
                if (!anyDrawn) firstDrawn = gx;
                anyDrawn = true;
                lastDrawn = gx;
            }
        }
        left += GlyphSize;
    }
    if (anyDrawn)
        fb.Dirty.AddRect(std::max(firstDrawn, c.x0), std::max(gy, c.y0), std::min(lastDrawn + GlyphSize - 1, c.x1),
                  std::min(gy + GlyphSize - 1, c.y1));
}

void FillRect(Framebuffer& fb, const ClipRect& clip, const ClipRect& area, std::uint8_t color) {
    const ClipRect c = ClipToScreen(fb, clip);
    const ClipRect r{std::max(c.x0, area.x0), std::max(c.y0, area.y0), std::min(c.x1, area.x1),
                     std::min(c.y1, area.y1)};
    if (r.Empty()) return;
    const auto width = static_cast<std::size_t>(r.x1 - r.x0 + 1);
    for (int y = r.y0; y <= r.y1; ++y) std::memset(fb.Pixels.data() + IndexOf(fb, r.x0, y), color, width);
    CountPixels(width * static_cast<std::size_t>(r.y1 - r.y0 + 1));
    fb.Dirty.AddRect(r.x0, r.y0, r.x1, r.y1);
}

// A scan-line fill. A pixel's colour is looked at only while it is unvisited,
// and every painted pixel is marked visited first, so the area found is the
// one the screen held before the fill whatever colours the pattern paints -
// also when it paints the border colour or leaves the seed's colour.
void FloodFillArea(Framebuffer& fb, const ClipRect& clip, Origin origin, int x, int y, std::uint8_t border,
                   const Pattern8x8& pattern, std::uint8_t fillColor, std::uint8_t backColor) {
    const ClipRect c = ClipToScreen(fb, clip);
    const int seedX = origin.x + x;
    const int seedY = origin.y + y;
    if (c.Empty() || !c.Contains(seedX, seedY) || fb.At(seedX, seedY) == border) return;

    // The marks cover the rows of the clip from x 0 on, so that both rows are indexed by screen x.
    const int rowLength = c.x1 + 1;
    const int height = c.y1 - c.y0 + 1;
    std::vector<std::uint8_t> visitedStore(static_cast<std::size_t>(rowLength) * static_cast<std::size_t>(height), 0);
    std::uint8_t* const visited = visitedStore.data();
    std::uint8_t* const pixels = fb.Pixels.data();
    auto visitedRow = [&](int py) { return visited + static_cast<std::ptrdiff_t>(py - c.y0) * rowLength; };
    auto pixelRow = [&](int py) { return pixels + IndexOf(fb, 0, py); };

    std::vector<std::pair<int, int>> seeds;
    seeds.emplace_back(seedX, seedY);
    DirtyRect painted;
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        std::uint8_t* const seen = visitedRow(sy);
        std::uint8_t* const row = pixelRow(sy);
        if (seen[sx] != 0 || row[sx] == border) continue;
        int left = sx;
        while (left > c.x0 && seen[left - 1] == 0 && row[left - 1] != border) --left;
        int right = sx;
        while (right < c.x1 && seen[right + 1] == 0 && row[right + 1] != border) ++right;

        const auto count = static_cast<std::size_t>(right - left + 1);
        std::memset(seen + left, 1, count);
        CountPixels(count);
        const unsigned bits = pattern[static_cast<std::size_t>(sy & 7)];
        if (bits == 0xFF || bits == 0x00) {
            std::memset(row + left, bits != 0 ? fillColor : backColor, count);
        } else {
            for (int px = left; px <= right; ++px) row[px] = (bits & (0x80u >> (px & 7))) != 0 ? fillColor : backColor;
        }
        painted.Add(left, sy);
        painted.Add(right, sy);

        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < c.y0 || ny > c.y1) continue;
            const std::uint8_t* const nSeen = visitedRow(ny);
            const std::uint8_t* const nRow = pixelRow(ny);
            int px = left;
            while (px <= right) {
                if (nSeen[px] != 0 || nRow[px] == border) {
                    ++px;
                    continue;
                }
                seeds.emplace_back(px, ny);
                while (px <= right && nSeen[px] == 0 && nRow[px] != border) ++px;
            }
        }
    }
    if (!painted.Empty()) fb.Dirty.AddRect(painted.x0, painted.y0, painted.x1, painted.y1);
}

}  // namespace platform
