// A picture the library draws into: 32-bit pixels 0xAARRGGBB, row by row from the top-left
// corner (the layout of QImage::Format_ARGB32 on this platform), with the few primitives the
// graphs and charts need. Every primitive clips to the picture, so coordinates far outside it
// (a strong zoom, a huge value) cost nothing and touch nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::simlib {

using Argb = std::uint32_t;

namespace colours {
inline constexpr Argb kBackground = 0xFF1E1E1E;
inline constexpr Argb kFrame = 0xFF9A9A9A;
inline constexpr Argb kGridLine = 0xFF3C3C3C;
inline constexpr Argb kLabel = 0xFFD0D0D0;
inline constexpr Argb kCopper = 0xFFFFFFFF;
inline constexpr Argb kTrace = 0xFFFFD200;
}  // namespace colours

struct PixelPoint {
    double x = 0;
    double y = 0;
};

class Canvas {
  public:
    // Largest width or height accepted; a window is never larger.
    static constexpr int kMaxSide = 8192;
    // The built-in font: glyph cells of kGlyphWidth x kGlyphHeight, advancing by kGlyphAdvance.
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kGlyphAdvance = 6;

    // False (and unchanged) unless 1 <= width, height <= kMaxSide.
    bool resize(int width, int height);
    void release();

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    const std::vector<Argb>& pixels() const { return pixels_; }
    Argb at(int x, int y) const { return pixels_[index(x, y)]; }

    void fill(Argb colour);
    void set(int x, int y, Argb colour);
    void fillRect(int x0, int y0, int x1, int y1, Argb colour);  // inclusive corners, any order
    void line(PixelPoint a, PixelPoint b, Argb colour);
    // The part of the line inside the box from lo to hi (pixel centres, inclusive).
    void line(PixelPoint a, PixelPoint b, Argb colour, PixelPoint lo, PixelPoint hi);
    void fillTriangle(PixelPoint a, PixelPoint b, PixelPoint c, Argb colour);
    void circle(PixelPoint centre, double radius, Argb colour);
    // Left edge x, top edge y; characters without a glyph leave a blank cell.
    void text(int x, int y, std::string_view text, Argb colour);
    static int textWidth(std::string_view text);

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Argb> pixels_;
};

// The colour of t in [0, 1] on the field scale: dark blue, blue, cyan, yellow, red, dark red.
// Values outside are clamped; NaN gives the lowest colour.
Argb RampColour(double t);
// The colour scaled by factor in [0, 1] towards black (shading), alpha kept.
Argb Shaded(Argb colour, double factor);

// A value with an engineering suffix and at most three significant digits ("2.5n", "-40m", "0").
std::string EngineeringText(double value);

}  // namespace qor::simlib
