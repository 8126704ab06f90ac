#include "item_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "text_metrics.h"

namespace qor::kernel {

namespace {

// Maps points of a text's own frame (x along the baseline, y up, units) into the design.
class TextFrame {
  public:
    TextFrame(int32_t x, int32_t y, int32_t angle)
        : x_(x),
          y_(y),
          cos_(std::cos(angle / 1000.0 * std::numbers::pi / 180.0)),
          sin_(std::sin(angle / 1000.0 * std::numbers::pi / 180.0)) {}
    int32_t x(double u, double v) const { return clamp(x_ + u * cos_ - v * sin_); }
    int32_t y(double u, double v) const { return clamp(y_ + u * sin_ + v * cos_); }

  private:
    static int32_t clamp(double v) {
        return static_cast<int32_t>(
            std::lround(std::clamp(v, double{INT32_MIN}, double{INT32_MAX})));
    }
    double x_, y_, cos_, sin_;
};

// The arrow of one marker glyph in the box whose lower-left corner is (u0, 0): a shaft at 45
// degrees from the upper right, its head at the corner; one closed outline, so that exclusive-or
// drawing paints every pixel once.
void drawMarker(Surface& s, const TextFrame& frame, double u0, int32_t height) {
    const double h = height;
    const double length = 0.55 * h * std::numbers::sqrt2;  // stays inside the 0.6 h wide box
    const double head = 0.4 * h, barb = 0.2 * h, shaft = 0.05 * h;
    // Along the shaft (a) and across it (b), in the glyph box.
    const double au = std::numbers::sqrt2 / 2, av = std::numbers::sqrt2 / 2;
    const double bu = -std::numbers::sqrt2 / 2, bv = std::numbers::sqrt2 / 2;
    const std::array<std::array<double, 2>, 7> outline = {{{0, 0},
                                                           {head, barb},
                                                           {head, shaft},
                                                           {length, shaft},
                                                           {length, -shaft},
                                                           {head, -shaft},
                                                           {head, -barb}}};
    std::array<int32_t, 14> xy{};
    for (size_t i = 0; i < outline.size(); ++i) {
        const double u = u0 + outline[i][0] * au + outline[i][1] * bu;
        const double v = outline[i][0] * av + outline[i][1] * bv;
        xy[2 * i] = frame.x(u, v);
        xy[2 * i + 1] = frame.y(u, v);
    }
    s.polygon(xy.data(), static_cast<int32_t>(outline.size()), true);
}

}  // namespace

void drawItemText(Surface& s, int32_t x, int32_t y, int32_t height, int32_t angle,
                  const char* text) {
    if (!text || height <= 0) return;
    if (!std::strchr(text, kMarkerGlyph)) {
        s.drawText(x, y, height, angle, text);
        return;
    }
    const TextFrame frame(x, y, angle);
    const double cell = kCharWidthPerHeight * height;
    const std::string all(text);
    size_t i = 0;
    while (i < all.size()) {
        if (all[i] == kMarkerGlyph) {
            drawMarker(s, frame, static_cast<double>(i) * cell, height);
            ++i;
            continue;
        }
        const size_t end = std::min(all.find(kMarkerGlyph, i), all.size());
        const double u = static_cast<double>(i) * cell;
        s.drawText(frame.x(u, 0), frame.y(u, 0), height, angle, all.substr(i, end - i).c_str());
        i = end;
    }
}

}  // namespace qor::kernel
