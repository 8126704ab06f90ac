/*
 * Implements the software drawing used by the graphs and charts: a pixel buffer with
 * bounds-checked writes, lines clipped with Liang-Barsky and then stepped pixel by pixel,
 * triangles filled by edge tests at pixel centres, circles drawn as short chords, and text stamped
 * from a fixed bitmap glyph table. Every primitive either clamps its loop bounds or writes through
 * set(), so nothing lands outside the buffer. The free functions map a value to the field colour
 * ramp, darken a colour towards black, and format numbers with engineering suffixes for the axis
 * labels.
 */
#include "canvas.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace qor::simlib {
namespace {

// The glyphs of the axis labels: rows of five columns, '#' set.
struct Glyph {
    // The character this glyph draws; glyphOf matches on it exactly, so case matters.
    char ch;
    std::array<const char*, Canvas::kGlyphHeight> rows;
};

// Characters missing from this table draw nothing but still advance the pen in Canvas::text.
constexpr Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
    {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// Linear search returning the first match, or null when the character has no glyph.
const Glyph* glyphOf(char ch) {
    for (const Glyph& g : kGlyphs) {
        if (g.ch == ch) return &g;
    }
    return nullptr;
}

bool finite(PixelPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Liang-Barsky: clips the segment a-b to the box [lo, hi] in both axes; false when nothing is
// left.
bool clipSegment(PixelPoint& a, PixelPoint& b, PixelPoint lo, PixelPoint hi) {
    // Parametric clipping: t0 and t1 bound the kept part of a + t(b - a). For each edge, p is the
    // direction component and q the distance to that edge. When p is 0 the segment runs parallel,
    // and it survives only if q >= 0. When p < 0 the segment enters, so t0 rises; when p > 0 it
    // leaves, so t1 falls. Example: a = (-10, 5), b = (10, 5), box (0,0)-(9,9): the left edge
    // gives t0 = 0.5, the right edge t1 = 0.95, and the result runs from (0, 5) to (9, 5).
    double t0 = 0;
    double t1 = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x - lo.x) || !edge(dx, hi.x - a.x) || !edge(-dy, a.y - lo.y) ||
        !edge(dy, hi.y - a.y)) {
        return false;
    }
    // Keeps the original start, because a is overwritten before b is computed from it.
    const PixelPoint start = a;
    a = {start.x + t0 * dx, start.y + t0 * dy};
    b = {start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

// Interpolates each of R, G and B linearly and rounds to the nearest integer. The result always
// has alpha 0xFF, whatever the alpha of a and b.
Argb mix(Argb a, Argb b, double t) {
    const auto channel = [&](int shift) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        return static_cast<Argb>(std::lround(ca + (cb - ca) * t)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

// The size is checked before the multiplication, so 8192 x 8192 at most. On success every pixel is
// reset to the background colour, and earlier content is lost.
bool Canvas::resize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   colours::kBackground);
    return true;
}

// Assigns an empty vector, so the buffer's memory is dropped and empty() becomes true.
void Canvas::release() {
    width_ = height_ = 0;
    pixels_ = {};
}

void Canvas::fill(Argb colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

// Out-of-range coordinates are silently ignored; every primitive below draws through this check or
// through clamped bounds.
void Canvas::set(int x, int y, Argb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[index(x, y)] = colour;
}

// Clamps to the picture. A rectangle wholly outside it leaves left > right or top > bottom, so
// nothing is drawn (e.g. x0 = -5, x1 = -2 gives left 0, right -2).
void Canvas::fillRect(int x0, int y0, int x1, int y1, Argb colour) {
    if (empty()) return;
    const int left = std::max(std::min(x0, x1), 0);
    const int right = std::min(std::max(x0, x1), width_ - 1);
    const int top = std::max(std::min(y0, y1), 0);
    const int bottom = std::min(std::max(y0, y1), height_ - 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) pixels_[index(x, y)] = colour;
    }
}

void Canvas::line(PixelPoint a, PixelPoint b, Argb colour) {
    line(a, b, colour, {0, 0}, {width_ - 1.0, height_ - 1.0});
}

// The box is widened by 0.49 on each side, so endpoints that round onto an edge pixel survive
// clipping while lround can never give -1 or width. For example, x = -0.49 rounds to 0. Steps
// equal the longer axis extent rounded up, so successive samples move at most one pixel per axis
// and the line has no gaps.
void Canvas::line(PixelPoint a, PixelPoint b, Argb colour, PixelPoint lo, PixelPoint hi) {
    if (empty() || !finite(a) || !finite(b)) return;
    lo = {std::max(lo.x, 0.0) - 0.49, std::max(lo.y, 0.0) - 0.49};
    hi = {std::min(hi.x, width_ - 1.0) + 0.49, std::min(hi.y, height_ - 1.0) + 0.49};
    if (!clipSegment(a, b, lo, hi)) return;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy))));
    if (steps == 0) {
        set(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), colour);
        return;
    }
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        set(static_cast<int>(std::lround(a.x + t * dx)),
            static_cast<int>(std::lround(a.y + t * dy)), colour);
    }
}

// The sign of the doubled area turns either winding into positive edge values, so both
// orientations fill, while a degenerate triangle fills nothing. Coordinates are clamped before the
// int cast so huge values cannot overflow. A triangle lying wholly to the left gets right = -1 and
// an empty loop. A pixel is filled when its centre lies inside or on an edge.
void Canvas::fillTriangle(PixelPoint a, PixelPoint b, PixelPoint c, Argb colour) {
    if (empty() || !finite(a) || !finite(b) || !finite(c)) return;
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    const double sign = area > 0 ? 1 : -1;
    const auto clampedFloor = [](double v, int hi) {
        return static_cast<int>(std::clamp(std::floor(v), -1.0, static_cast<double>(hi)));
    };
    const int left = std::max(clampedFloor(std::min({a.x, b.x, c.x}), width_), 0);
    const int right = std::min(clampedFloor(std::max({a.x, b.x, c.x}), width_), width_ - 1);
    const int top = std::max(clampedFloor(std::min({a.y, b.y, c.y}), height_), 0);
    const int bottom = std::min(clampedFloor(std::max({a.y, b.y, c.y}), height_), height_ - 1);
    const auto edge = [sign](PixelPoint p, PixelPoint q, double x, double y) {
        return sign * ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x));
    };
    for (int y = top; y <= bottom; ++y) {
        const double yc = y + 0.5;
        for (int x = left; x <= right; ++x) {
            const double xc = x + 0.5;
            if (edge(a, b, xc, yc) >= 0 && edge(b, c, xc, yc) >= 0 && edge(c, a, xc, yc) >= 0) {
                pixels_[index(x, y)] = colour;
            }
        }
    }
}

// About pi * r chords, each roughly 2 pixels long (r = 100 gives 314). The y term is subtracted
// because picture rows grow downward. The last chord ends at angle 2 pi, closing the ring.
void Canvas::circle(PixelPoint centre, double radius, Argb colour) {
    if (!(radius > 0) || !std::isfinite(radius)) return;
    // Segments of about two pixels, at least 16, bounded for huge circles (clipped anyway).
    const int segments = static_cast<int>(std::clamp(radius * std::numbers::pi, 16.0, 4096.0));
    PixelPoint previous{centre.x + radius, centre.y};
    for (int i = 1; i <= segments; ++i) {
        const double angle = 2 * std::numbers::pi * i / segments;
        const PixelPoint next{centre.x + radius * std::cos(angle),
                              centre.y - radius * std::sin(angle)};
        line(previous, next, colour);
        previous = next;
    }
}

// Each pixel goes through set(), so text running past an edge is clipped rather than wrapped.
void Canvas::text(int x, int y, std::string_view text, Argb colour) {
    for (const char ch : text) {
        if (const Glyph* g = glyphOf(ch)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    if (g->rows[static_cast<std::size_t>(row)][column] == '#') {
                        set(x + column, y + row, colour);
                    }
                }
            }
        }
        x += kGlyphAdvance;
    }
}

// Counts bytes. The trailing one-pixel gap after the last glyph is left out, so "12" is 2 * 6 - 1
// = 11 pixels wide.
int Canvas::textWidth(std::string_view text) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance - 1;
}

// The six stops split [0, 1] into five equal spans. Example: t = 0.5 gives at = 2.5, i = 2,
// halfway between cyan and yellow. The test !(t > 0) sends NaN and negative values to the first
// stop.
Argb RampColour(double t) {
    static constexpr std::array<Argb, 6> kStops = {0xFF00008F, 0xFF0000FF, 0xFF00FFFF,
                                                   0xFFFFFF00, 0xFFFF0000, 0xFF800000};
    if (!(t > 0)) return kStops.front();
    if (t >= 1) return kStops.back();
    const double at = t * (kStops.size() - 1);
    const auto i = static_cast<std::size_t>(at);
    return mix(kStops[i], kStops[i + 1], at - static_cast<double>(i));
}

// A factor of 0 gives black and 1 gives the colour unchanged. Because mix sets alpha, the result
// is always opaque.
Argb Shaded(Argb colour, double factor) {
    return mix(0xFF000000u, colour, std::clamp(factor, 0.0, 1.0));
}

// Exponent is a multiple of 3 from floor(log10|v| / 3). Example: 0.0025 gives log10 = -2.6, -0.87,
// floor -1, exponent -3, mantissa 2.5, "2.5m". Infinity and NaN give "-". Outside the f..T range
// the exponent is clamped, so the mantissa can be tiny or over 1000; to_chars then writes it in
// exponent form (e.g. "5e+03T"), for which the glyph table carries 'e' and '+'. The suffix index
// is (exponent + 15) / 3, so exponent 0 picks "".
std::string EngineeringText(double value) {
    if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "-";
    static constexpr const char* kSuffixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
    constexpr int kLowestExponent = -15;
    constexpr int kHighestExponent = 12;
    int exponent = static_cast<int>(std::floor(std::log10(std::abs(value)) / 3)) * 3;
    exponent = std::clamp(exponent, kLowestExponent, kHighestExponent);
    double mantissa = value / std::pow(10.0, exponent);
    // Three significant digits may round up into the next group (999.7 -> 1k).
    if (std::abs(mantissa) >= 999.5 && exponent < kHighestExponent) {
        exponent += 3;
        mantissa /= 1000;
    }
    // Written without the process locale: a label reads "2.5n" on every desktop.
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, mantissa, std::chars_format::general, 3);
    return std::string(text, result.ptr) + kSuffixes[(exponent - kLowestExponent) / 3];
}

}  // namespace qor::simlib
