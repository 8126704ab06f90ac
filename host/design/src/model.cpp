/*
 * Turns a component's local geometry into board coordinates and derives pad and arc shapes from
 * it. place and padOutline follow the same order of steps. A point relative to the component is
 * mirrored in x when kComponentMirrored is set, turned by the component angle in thousandths of a
 * degree, shifted by the component position and rounded to whole units. padOutline first turns
 * each pad outline by the pad's own angle and adds the pad position. Rounded and oval outlines are
 * approximated by chords, and arcMidpoint finds the point halfway along a trace arc.
 */
#include "qor/design/model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor::design {

// Example: a component at (1000, 2000) turned 90000 and the point (100, 50). The turn gives (-50,
// 100), so the result is (950, 2100). With the mirror flag, x first becomes -100 and the result is
// (950, 1900).
Point place(const Component& c, Point p) {
    double x = (c.flags & kComponentMirrored) ? -p.x : p.x;
    double y = p.y;
    // Whole turns skip the trig, negative ones too since -360000 % 360000 is 0, so the point stays
    // exact instead of picking up rounding from cos and sin.
    if (c.angle % 360000 != 0) {
        const double a = c.angle / 1000.0 * std::numbers::pi / 180.0;
        const double cs = std::cos(a), sn = std::sin(a);
        const double rx = x * cs - y * sn;
        const double ry = x * sn + y * cs;
        x = rx, y = ry;
    }
    // std::lround rounds halves away from zero before the narrowing to int32_t.
    return {static_cast<int32_t>(std::lround(c.x + x)), static_cast<int32_t>(std::lround(c.y + y))};
}

namespace {

struct Vec2 {
    double x, y;
};

// Same turn as in place, but on unrounded values and without a shift, so padOutline can chain a
// pad turn and a component turn and round only once at the end.
Vec2 turned(Vec2 v, int32_t angle) {
    if (angle % 360000 == 0) return v;
    const double a = angle / 1000.0 * std::numbers::pi / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

// Chords of a quarter circle and of a half circle.
constexpr int kQuarterSteps = 4;
constexpr int kHalfSteps = 8;

// Corners of a rectangle w x h about the origin whose corners are rounded by r, counter-clockwise
// from the lower right; r = 0 gives the four corners, r = h / 2 an oval.
std::vector<Vec2> roundedRectangle(double w, double h, double r) {
    // A radius above half the shorter side is cut back, so a corner of 500 on a 300 x 200 pad acts
    // as 100.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    if (r <= 0) return {{w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}};
    std::vector<Vec2> out;
    // Arc centres for the lower right, upper right, upper left and lower left corners, each inset
    // by r from both sides.
    const Vec2 centres[4] = {{w / 2 - r, -h / 2 + r},
                             {w / 2 - r, h / 2 - r},
                             {-w / 2 + r, h / 2 - r},
                             {-w / 2 + r, -h / 2 + r}};
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k <= kQuarterSteps; ++k) {
            // Corner n sweeps from n - 1 to n quarter turns in kQuarterSteps chords. Corner 0 runs
            // from -90 to 0 degrees and ends level with where corner 1 starts on the right side.
            const double a =
                (corner - 1 + static_cast<double>(k) / kQuarterSteps) * std::numbers::pi / 2;
            const Vec2 p{centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)};
            // Only the point just before is compared. When r is half a side, that side has no
            // straight part, so the next arc starts where the last one ended and the copy is
            // dropped. For 300 x 200 with r 100 this leaves 18 points instead of 20.
            if (!out.empty() && std::fabs(out.back().x - p.x) < 0.5 &&
                std::fabs(out.back().y - p.y) < 0.5)
                continue;
            out.push_back(p);
        }
    return out;
}

std::vector<Vec2> oval(double w, double h) {
    const bool wide = w >= h;
    // r is half the shorter side and half is half the straight run between the two end centres.
    // For 300 x 100, r is 50 and the centres sit at x = 100 and x = -100.
    const double r = (wide ? h : w) / 2, half = ((wide ? w : h) - 2 * r) / 2;
    std::vector<Vec2> out;
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k <= kHalfSteps; ++k) {
            // The end at +half first, from -90 degrees (wide) or 0 degrees (tall) on.
            const double a = ((wide ? -0.5 : 0.0) + end + static_cast<double>(k) / kHalfSteps) *
                             std::numbers::pi;
            // Each end adds kHalfSteps + 1 points, 18 in all, counter-clockwise.
            const double cx = wide ? (end ? -half : half) : 0, cy = wide ? 0 : (end ? -half : half);
            out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    return out;
}

}  // namespace

std::vector<std::vector<Point>> padOutline(const Component& c, const Pad& pad,
                                           const PadStack& stack) {
    std::vector<std::vector<Vec2>> rings;
    const double w = stack.widthUnits, h = stack.heightUnits;
    switch (stack.shape) {
        case kPadRound:
            // A round pad yields no rings at all, whatever its width.
            return {};
        case kPadOval:
            rings.push_back(oval(w, h));
            break;
        case kPadRect:
            rings.push_back(roundedRectangle(w, h, 0));
            break;
        case kPadRoundRect:
            rings.push_back(roundedRectangle(w, h, stack.cornerUnits));
            break;
        case kPadPolygon:
            for (const auto& ring : stack.outlines) {
                std::vector<Vec2> r;
                for (const Point& p : ring) r.push_back({double(p.x), double(p.y)});
                rings.push_back(std::move(r));
            }
            break;
        default:
            // Any shape not listed here becomes a square of side sizeUnits, and widthUnits and
            // heightUnits are ignored.
            rings.push_back(roundedRectangle(stack.sizeUnits, stack.sizeUnits, 0));
            break;
    }
    std::vector<std::vector<Point>> out;
    for (const auto& ring : rings) {
        std::vector<Point> placed;
        for (const Vec2& q : ring) {
            Vec2 v = turned(q, pad.angle);
            v.x += pad.x, v.y += pad.y;
            // The mirror comes after the pad offset is added, so the pad's position is mirrored
            // too, as place does with a plain point.
            if (c.flags & kComponentMirrored) v.x = -v.x;
            v = turned(v, c.angle);
            placed.push_back({static_cast<int32_t>(std::lround(c.x + v.x)),
                              static_cast<int32_t>(std::lround(c.y + v.y))});
        }
        // Rings of fewer than three points enclose no area and are left out, so a polygon stack
        // can yield fewer rings than it has outlines.
        if (placed.size() >= 3) out.push_back(std::move(placed));
    }
    return out;
}

// The centre is stored relative to the start point. The midpoint is put at arc.radius from that
// centre, whatever the distance from the centre to the ends.
Point arcMidpoint(Point start, Point end, const TracePoint& arc) {
    // Radius 0 is taken as a straight segment, and the integer halving truncates toward zero.
    if (arc.radius == 0) return {start.x + (end.x - start.x) / 2, start.y + (end.y - start.y) / 2};
    const double cx = start.x + static_cast<double>(arc.centreDx);
    const double cy = start.y + static_cast<double>(arc.centreDy);
    double a0 = std::atan2(start.y - cy, start.x - cx);
    double a1 = std::atan2(end.y - cy, end.x - cx);
    const bool clockwise = (arc.flags & kArcClockwise) != 0;
    // Sweep from start to end in the arc's direction; a full turn when the ends meet.
    double sweep = a1 - a0;
    // Clockwise sweeps end up in [-2pi, 0) and counter-clockwise ones in (0, 2pi]. Ends that meet
    // therefore give a full turn, and the midpoint lands opposite them.
    if (clockwise) {
        while (sweep >= 0) sweep -= 2 * std::numbers::pi;
    } else {
        while (sweep <= 0) sweep += 2 * std::numbers::pi;
    }
    // Example: start (0, 0), end (0, 2000), centre (0, 1000) gives a0 = -pi/2 and a1 = pi/2.
    // Counter-clockwise the sweep is pi, mid is 0 and the result is (1000, 1000). Clockwise the
    // sweep becomes -pi and the result is (-1000, 1000).
    const double mid = a0 + sweep / 2;
    return {static_cast<int32_t>(std::lround(cx + arc.radius * std::cos(mid))),
            static_cast<int32_t>(std::lround(cy + arc.radius * std::sin(mid)))};
}

}  // namespace qor::design
