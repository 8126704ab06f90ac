/*
 * Draws one quantity of a computed FieldModel into the working canvas in the style chosen by
 * settings.type, and can lay the board copper on top. The view rectangle in metres maps to pixels
 * through one square scale centred on the canvas; toPixel and metresAt are inverses. drawField
 * checks the model and view, picks a value Range, then dispatches to a style. GridSampler copies
 * one quantity into cell-index space for bilinear lookup. drawSurface keeps normalised mesh
 * heights in surface_ so that a later drawBoard can follow the surface; clear drops them.
 */
#include "graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qor::simlib {
namespace {

constexpr double kPi = std::numbers::pi;
// The colour ramp is sampled once into 256 entries and looked up by nearest entry.
constexpr int kRampEntries = 256;
// Polar plot: rings of the value scale, spokes every 30 degrees, one sample per degree.
constexpr int kPolarRings = 4;
constexpr int kPolarSpokes = 12;
constexpr int kPolarSamples = 360;
constexpr double kPolarRadiusOfPicture = 0.45;  // outer ring, of the picture's smaller side
// 3-D surface: mesh points per side, camera and light.
constexpr int kSurfaceMinSide = 8;
constexpr int kSurfaceMaxSide = 100;
constexpr double kSurfaceHeight = 0.9;  // height of the full range over a view half side of 1
constexpr double kAzimuthRad = -35 * kPi / 180;
constexpr double kElevationRad = 35 * kPi / 180;
constexpr double kEyeDistance = 4;
constexpr double kSurfaceScaleOfPicture = 1 / 3.2;
constexpr double kSurfaceLift = 0.15;
constexpr double kAmbientLight = 0.55;
// Direction arrows: the shortest arrow, of the longest.
constexpr double kShortestArrow = 0.35;
constexpr double kWeakestArrowColour = 0.25;
// Arcs of the copper are drawn as this many straight pieces.
constexpr int kArcPieces = 24;

bool signedField(FieldKind kind) {
    return kind == FieldKind::Hz || kind == FieldKind::Fi;
}

const std::array<Argb, kRampEntries>& rampTable() {
    static const std::array<Argb, kRampEntries> table = [] {
        std::array<Argb, kRampEntries> t{};
        for (int i = 0; i < kRampEntries; ++i) t[i] = RampColour(i / double(kRampEntries - 1));
        return t;
    }();
    return table;
}

// NaN and values at or below 0 give the first entry. Otherwise the fraction rounds to the nearest
// index: 0.5 gives 0.5*255+0.5 = 128.
Argb rampAt(double fraction) {
    if (!(fraction > 0)) return rampTable().front();
    if (fraction >= 1) return rampTable().back();
    return rampTable()[static_cast<std::size_t>(fraction * (kRampEntries - 1) + 0.5)];
}

// The field grid in cell-index space: cell centres at integer coordinates, column 0 on the
// left, row 0 at the bottom.
class GridSampler {
  public:
    GridSampler(const FieldModel& model, FieldKind kind)
        : n_(model.cellsPerSide()), cellM_(model.cellM()), cornerM_(model.cornerM()) {
        values_.resize(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_));
        for (int row = 0; row < n_; ++row) {
            for (int column = 0; column < n_; ++column) {
                values_[index(column, row)] = model.cell(column, row).get(kind);
            }
        }
    }

    int cells() const { return n_; }
    // Cell column 0 has its centre at cornerM plus half a cell, which maps to 0.
    double gx(double xM) const { return (xM - cornerM_.xM) / cellM_ - 0.5; }
    double gy(double yM) const { return (yM - cornerM_.yM) / cellM_ - 0.5; }
    // The grid's outer cell edges lie at -0.5 and n-0.5 in these coordinates.
    bool inside(double g) const { return g >= -0.5 && g < n_ - 0.5; }
    double value(int column, int row) const { return values_[index(column, row)]; }

    // Bilinear between the four nearest cell centres; the outer half cells hold their value.
    double at(double gx, double gy) const {
        // Clamping to 0..n-1 makes the outer half cells hold their edge value. Capping i at n-2
        // keeps i+1 in range, so g = n-1 gives i = n-2 and f = 1. This needs at least two cells
        // per side.
        const auto split = [this](double g, int& i, double& f) {
            g = std::clamp(g, 0.0, static_cast<double>(n_ - 1));
            i = std::min(static_cast<int>(g), n_ - 2);
            f = g - i;
        };
        int i = 0;
        int j = 0;
        double fx = 0;
        double fy = 0;
        split(gx, i, fx);
        split(gy, j, fy);
        const double bottom = value(i, j) * (1 - fx) + value(i + 1, j) * fx;
        const double top = value(i, j + 1) * (1 - fx) + value(i + 1, j + 1) * fx;
        return bottom * (1 - fy) + top * fy;
    }
    std::optional<double> atM(Point2 m) const {
        const double x = gx(m.xM);
        const double y = gy(m.yM);
        if (!inside(x) || !inside(y)) return std::nullopt;
        return at(x, y);
    }

  private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(column);
    }

    int n_;
    double cellM_;
    Point2 cornerM_;
    std::vector<double> values_;
};

// The centre of the display-grid square that grid coordinate g falls in.
double quantised(double g, int grid) {
    return (std::floor((g + 0.5) * grid) + 0.5) / grid - 0.5;
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

}  // namespace

Graph::Graph(std::int32_t window) : window_(window) {
    setPixels(kDefaultWidth, kDefaultHeight);
}

// The new canvas is built first, so a refused size leaves both canvases as they were. The shown
// canvas restarts as a copy of the blank working one.
bool Graph::setPixels(int width, int height) {
    Canvas working;
    if (!working.resize(width, height)) return false;
    working_ = std::move(working);
    shown_ = working_;
    return true;
}

// Either corner order is accepted. The view is stored even when the result reports it invalid.
bool Graph::setView(Point2 aM, Point2 bM) {
    if (!std::isfinite(aM.xM) || !std::isfinite(aM.yM) || !std::isfinite(bM.xM) ||
        !std::isfinite(bM.yM)) {
        return false;
    }
    view_ = {{std::min(aM.xM, bM.xM), std::min(aM.yM, bM.yM)},
             {std::max(aM.xM, bM.xM), std::max(aM.yM, bM.yM)}};
    return viewValid();
}

bool Graph::viewValid() const {
    return view_.highM.xM > view_.lowM.xM && view_.highM.yM > view_.lowM.yM &&
           std::isfinite(pixelsPerMetre()) && pixelsPerMetre() > 0;
}

// The smaller of the two scales, so the whole view fits and x and y share one scale. A 400x150
// canvas over a 0.1 m square gives min(4000, 1500) = 1500 pixels per metre.
double Graph::pixelsPerMetre() const {
    return std::min(working_.width() / (view_.highM.xM - view_.lowM.xM),
                    working_.height() / (view_.highM.yM - view_.lowM.yM));
}

// The view's centre maps to the canvas centre, and y is flipped because pixel rows grow downward.
PixelPoint Graph::toPixel(Point2 m) const {
    const double s = pixelsPerMetre();
    return {working_.width() / 2.0 + (m.xM - (view_.lowM.xM + view_.highM.xM) / 2) * s,
            working_.height() / 2.0 - (m.yM - (view_.lowM.yM + view_.highM.yM) / 2) * s};
}

// The +0.5 takes the centre of the pixel, the inverse of toPixel.
std::optional<Point2> Graph::metresAt(int xPixel, int yPixel) const {
    if (!viewValid()) return std::nullopt;
    const double s = pixelsPerMetre();
    return Point2{
        (view_.lowM.xM + view_.highM.xM) / 2 + (xPixel + 0.5 - working_.width() / 2.0) / s,
        (view_.lowM.yM + view_.highM.yM) / 2 - (yPixel + 0.5 - working_.height() / 2.0) / s};
}

void Graph::clear() {
    working_.fill(colours::kBackground);
    // With no surface kept, surfaceHeightAt returns 0 and drawBoard lays copper flat on the base
    // plane.
    surface_.clear();
    surfaceSide_ = 0;
}

// Returns nothing when the grid's largest magnitude is zero or not finite. User limits win when
// both are finite and increasing; otherwise Hz and Fi get -m..m and the magnitudes get 0..m.
std::optional<Graph::Range> Graph::rangeFor(const FieldModel& model, FieldKind kind) const {
    const double m = model.maximum(kind);
    if (!(m > 0) || !std::isfinite(m)) return std::nullopt;  // nothing to show
    if (std::isfinite(settings.low) && std::isfinite(settings.high) &&
        settings.low < settings.high) {
        return Range{settings.low, settings.high};
    }
    return signedField(kind) ? Range{-m, m} : Range{0, m};
}

// False for an uncomputed model, an empty canvas, or direction arrows of Hz or Fi, which have no
// in-plane components. An invalid view or an empty range draws nothing but still returns true.
// Surface without perspective falls back to the colour map.
bool Graph::drawField(const FieldModel& model, FieldKind kind) {
    if (!model.computed() || working_.empty()) return false;
    if (settings.type == GraphType::Direction && signedField(kind)) return false;
    if (!viewValid()) return true;
    const std::optional<Range> range = rangeFor(model, kind);
    if (!range) return true;
    switch (settings.type) {
        case GraphType::ColourMap:
            drawColourMap(model, kind, *range);
            break;
        case GraphType::Isolines:
            drawIsolines(model, kind, *range);
            break;
        case GraphType::Direction:
            drawArrows(model, kind, *range);
            break;
        case GraphType::Polar:
            drawPolar(model, kind, *range);
            break;
        case GraphType::Surface:
            if (settings.perspective) {
                drawSurface(model, kind, *range);
            } else {
                drawColourMap(model, kind, *range);
            }
            break;
    }
    return true;
}

void Graph::drawColourMap(const FieldModel& model, FieldKind kind, const Range& range) {
    const GridSampler grid(model, kind);
    const int width = working_.width();
    const int height = working_.height();
    const int subdivisions =
        std::clamp(settings.grid, GraphSettings::kMinGrid, GraphSettings::kMaxGrid);
    // Grid coordinates of every pixel column once; NaN marks columns off the grid.
    std::vector<double> columnG(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double g = grid.gx(metresAt(x, 0)->xM);
        columnG[static_cast<std::size_t>(x)] =
            grid.inside(g) ? quantised(g, subdivisions) : std::nan("");
    }
    for (int y = 0; y < height; ++y) {
        const double gRow = grid.gy(metresAt(0, y)->yM);
        if (!grid.inside(gRow)) continue;
        const double gy = quantised(gRow, subdivisions);
        for (int x = 0; x < width; ++x) {
            const double gx = columnG[static_cast<std::size_t>(x)];
            if (std::isnan(gx)) continue;
            // Each pixel takes the bilinear value at the centre of its display-grid square, so a
            // grid setting of 1 shows one flat colour per field cell.
            working_.set(x, y, rampAt(range.fraction(grid.at(gx, gy))));
        }
    }
}

void Graph::drawIsolines(const FieldModel& model, FieldKind kind, const Range& range) {
    const GridSampler grid(model, kind);
    const int n = grid.cells();
    // Levels lie evenly strictly inside the range: 3 levels on 0..1 are 0.25, 0.5 and 0.75, each
    // coloured by its own fraction.
    const int levels =
        std::clamp(settings.levels, GraphSettings::kMinLevels, GraphSettings::kMaxLevels);
    for (int k = 1; k <= levels; ++k) {
        const double fraction = double(k) / (levels + 1);
        const double level = range.low + fraction * (range.high - range.low);
        const Argb colour = rampAt(fraction);
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                // Corners counter-clockwise from the bottom left; edges bottom, right, top, left.
                const std::array<double, 4> v = {grid.value(i, j), grid.value(i + 1, j),
                                                 grid.value(i + 1, j + 1), grid.value(i, j + 1)};
                const std::array<Point2, 4> p = {
                    model.cellCentreM(i, j), model.cellCentreM(i + 1, j),
                    model.cellCentreM(i + 1, j + 1), model.cellCentreM(i, j + 1)};
                std::array<std::optional<PixelPoint>, 4> crossing;
                int count = 0;
                for (int e = 0; e < 4; ++e) {
                    const double va = v[static_cast<std::size_t>(e)];
                    const double vb = v[static_cast<std::size_t>((e + 1) % 4)];
                    // An edge is crossed when its ends lie on different sides of the level. Then
                    // va differs from vb, so t is finite and the crossing lies between the two
                    // cell centres.
                    if ((va >= level) == (vb >= level)) continue;
                    const double t = (level - va) / (vb - va);
                    const Point2 a = p[static_cast<std::size_t>(e)];
                    const Point2 b = p[static_cast<std::size_t>((e + 1) % 4)];
                    crossing[static_cast<std::size_t>(e)] =
                        toPixel({a.xM + t * (b.xM - a.xM), a.yM + t * (b.yM - a.yM)});
                    ++count;
                }
                const auto join = [&](int a, int b) {
                    working_.line(*crossing[static_cast<std::size_t>(a)],
                                  *crossing[static_cast<std::size_t>(b)], colour);
                };
                // Crossings around a closed square come in pairs, so count is 0, 2 or 4.
                if (count == 2) {
                    std::array<int, 2> ends{};
                    int found = 0;
                    for (int e = 0; e < 4; ++e) {
                        if (crossing[static_cast<std::size_t>(e)]) {
                            ends[static_cast<std::size_t>(found++)] = e;
                        }
                    }
                    join(ends[0], ends[1]);
                } else if (count == 4) {
                    // A saddle: the centre decides which corners the lines keep apart.
                    const double centre = (v[0] + v[1] + v[2] + v[3]) / 4;
                    // If the centre lies on corner 0's side, corners 0 and 2 are joined through
                    // the middle. Lines then cut off corners 1 (bottom, right edges) and 3 (top,
                    // left edges); otherwise they cut off corners 0 and 2.
                    if ((v[0] >= level) == (centre >= level)) {
                        join(0, 1);
                        join(2, 3);
                    } else {
                        join(0, 3);
                        join(1, 2);
                    }
                }
            }
        }
    }
}

void Graph::drawArrows(const FieldModel& model, FieldKind kind, const Range& range) {
    const double cellPixels = model.cellM() * pixelsPerMetre();
    if (!(cellPixels > 0)) return;
    // Only every stride-th cell gets an arrow, so arrows are at least kArrowSpacingPixels apart.
    // With 4-pixel cells and a spacing of 20 pixels, stride is 5 and a full-strength arrow is 18
    // pixels long.
    const int stride = std::max(1, static_cast<int>(std::ceil(kArrowSpacingPixels / cellPixels)));
    const double fullPixels = 0.9 * stride * cellPixels;
    // Lengths scale against the range's upper limit, or against the grid maximum when that limit
    // is not positive.
    const double scale = range.high > 0 ? range.high : model.maximum(kind);
    const int n = model.cellsPerSide();
    // Starting at stride/2 centres the sampled cells within each stride block.
    for (int row = stride / 2; row < n; row += stride) {
        for (int column = stride / 2; column < n; column += stride) {
            const PixelPoint centre = toPixel(model.cellCentreM(column, row));
            if (centre.x < 0 || centre.y < 0 || centre.x >= working_.width() ||
                centre.y >= working_.height()) {
                continue;
            }
            const FieldValues& f = model.cell(column, row);
            const double vx = kind == FieldKind::E ? f.eXVPerM : f.aXWbPerM;
            const double vy = kind == FieldKind::E ? f.eYVPerM : f.aYWbPerM;
            const double inPlane = std::hypot(vx, vy);
            if (!(inPlane > 0)) continue;
            // Every arrow shows its direction; a stronger field makes it longer.
            const double length =
                fullPixels *
                (kShortestArrow + (1 - kShortestArrow) * std::min(1.0, inPlane / scale));
            // The unit direction in pixels, with y negated because pixel rows grow downward.
            const PixelPoint dir{vx / inPlane, -vy / inPlane};
            const PixelPoint tail{centre.x - dir.x * length / 2, centre.y - dir.y * length / 2};
            const PixelPoint tip{centre.x + dir.x * length / 2, centre.y + dir.y * length / 2};
            // The weakest arrows start above the darkest blue, which the background would hide.
            const Argb colour =
                rampAt(kWeakestArrowColour + (1 - kWeakestArrowColour) *
                                                 std::clamp(range.fraction(f.get(kind)), 0.0, 1.0));
            working_.line(tail, tip, colour);
            // The head is at least 3 pixels. Its two barbs are the direction turned by ±150
            // degrees from the tip.
            const double head = std::max(3.0, 0.35 * length);
            for (const double turn : {5 * kPi / 6, -5 * kPi / 6}) {
                const double c = std::cos(turn);
                const double s = std::sin(turn);
                working_.line(tip,
                              {tip.x + head * (dir.x * c - dir.y * s),
                               tip.y + head * (dir.x * s + dir.y * c)},
                              colour);
            }
        }
    }
}

void Graph::drawPolar(const FieldModel& model, FieldKind kind, const Range& range) {
    const GridSampler grid(model, kind);
    const PixelPoint centre{working_.width() / 2.0, working_.height() / 2.0};
    const double outer = kPolarRadiusOfPicture * std::min(working_.width(), working_.height());
    for (int ring = 1; ring <= kPolarRings; ++ring) {
        working_.circle(centre, outer * ring / kPolarRings, colours::kGridLine);
    }
    for (int spoke = 0; spoke < kPolarSpokes; ++spoke) {
        const double angle = 2 * kPi * spoke / kPolarSpokes;
        working_.line(centre,
                      {centre.x + outer * std::cos(angle), centre.y - outer * std::sin(angle)},
                      colours::kGridLine);
    }
    // The field is sampled on a circle a quarter of the smaller view side in radius around the
    // view centre. Each |value| becomes a radius at the same angle, relative to the larger
    // absolute range limit and clipped at the outer ring.
    const Point2 middle{(view_.lowM.xM + view_.highM.xM) / 2, (view_.lowM.yM + view_.highM.yM) / 2};
    const double radiusM =
        std::min(view_.highM.xM - view_.lowM.xM, view_.highM.yM - view_.lowM.yM) / 4;
    const double full = std::max(std::abs(range.low), std::abs(range.high));
    std::optional<PixelPoint> previous;
    // The loop runs to 360 inclusive so the trace closes. Samples off the grid break the line, and
    // a segment ending at radius 0 is not drawn.
    for (int i = 0; i <= kPolarSamples; ++i) {
        const double angle = 2 * kPi * i / kPolarSamples;
        const std::optional<double> v = grid.atM(
            {middle.xM + radiusM * std::cos(angle), middle.yM + radiusM * std::sin(angle)});
        if (!v) {
            previous.reset();
            continue;
        }
        const double r = std::min(1.0, std::abs(*v) / full) * outer;
        const PixelPoint here{centre.x + r * std::cos(angle), centre.y - r * std::sin(angle)};
        if (previous && r > 0) working_.line(*previous, here, rampAt(range.fraction(*v)));
        previous = here;
    }
}

// The view is normalised to -1..1 on each side, turned by the azimuth about the vertical, then
// tilted by the elevation. Points farther along depth are shrunk by kEyeDistance/(kEyeDistance +
// depth). height is in units of the range and scaled by kSurfaceHeight.
PixelPoint Graph::project(Point2 m, double height) const {
    const double halfX = (view_.highM.xM - view_.lowM.xM) / 2;
    const double halfY = (view_.highM.yM - view_.lowM.yM) / 2;
    const double x = (m.xM - (view_.lowM.xM + halfX)) / halfX;
    const double y = (m.yM - (view_.lowM.yM + halfY)) / halfY;
    const double z = height * kSurfaceHeight;
    const double across = x * std::cos(kAzimuthRad) - y * std::sin(kAzimuthRad);
    const double away = x * std::sin(kAzimuthRad) + y * std::cos(kAzimuthRad);
    const double up = away * std::sin(kElevationRad) + z * std::cos(kElevationRad);
    const double depth = away * std::cos(kElevationRad) - z * std::sin(kElevationRad);
    const double perspective = kEyeDistance / (kEyeDistance + depth);
    const double scale = std::min(working_.width(), working_.height()) * kSurfaceScaleOfPicture;
    return {working_.width() / 2.0 + scale * across * perspective,
            working_.height() / 2.0 + scale * kSurfaceLift - scale * up * perspective};
}

void Graph::drawSurface(const FieldModel& model, FieldKind kind, const Range& range) {
    const GridSampler grid(model, kind);
    const double viewCells = (view_.highM.xM - view_.lowM.xM) / model.cellM();
    // Mesh points per side are the view width in cells times the grid setting (1..10), clamped to
    // 8..100. A view 50 cells wide with grid 2 gives 100.
    const int side = std::clamp(static_cast<int>(viewCells * std::clamp(settings.grid, 1, 10)),
                                kSurfaceMinSide, kSurfaceMaxSide);
    const auto meshPoint = [&](int i, int j) {
        return Point2{view_.lowM.xM + (view_.highM.xM - view_.lowM.xM) * i / (side - 1),
                      view_.lowM.yM + (view_.highM.yM - view_.lowM.yM) * j / (side - 1)};
    };
    // Heights above the value 0 (or the nearer limit when 0 lies outside the range), in units of
    // the range; points off the grid lie flat.
    const double base = std::clamp(0.0, range.low, range.high);
    std::vector<double> value(static_cast<std::size_t>(side) * side, base);
    surface_.assign(value.size(), 0);
    surfaceSide_ = side;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * side + i;
            if (const std::optional<double> v = grid.atM(meshPoint(i, j))) {
                value[k] = std::clamp(*v, range.low, range.high);
                // Normalised heights may be negative for signed ranges. Values are clamped first,
                // so no facet rises above the range.
                surface_[k] = (value[k] - base) / (range.high - range.low);
            }
        }
    }
    // The base square, then the facets from the farthest to the nearest.
    const std::array<Point2, 4> corners = {meshPoint(0, 0), meshPoint(side - 1, 0),
                                           meshPoint(side - 1, side - 1), meshPoint(0, side - 1)};
    for (std::size_t c = 0; c < corners.size(); ++c) {
        working_.line(project(corners[c], 0), project(corners[(c + 1) % 4], 0), colours::kFrame);
    }
    struct Facet {
        double depth;
        int i;
        int j;
    };
    std::vector<Facet> facets;
    // Painter's order: facets are sorted by how far their centre lies along the view direction,
    // farthest first, so nearer facets paint over them. Heights are not part of this depth.
    facets.reserve(static_cast<std::size_t>(side - 1) * (side - 1));
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const Point2 m = meshPoint(i, j);
            const Point2 mid{m.xM + (view_.highM.xM - view_.lowM.xM) / (side - 1) / 2,
                             m.yM + (view_.highM.yM - view_.lowM.yM) / (side - 1) / 2};
            const double halfX = (view_.highM.xM - view_.lowM.xM) / 2;
            const double halfY = (view_.highM.yM - view_.lowM.yM) / 2;
            const double x = (mid.xM - (view_.lowM.xM + halfX)) / halfX;
            const double y = (mid.yM - (view_.lowM.yM + halfY)) / halfY;
            const double away = x * std::sin(kAzimuthRad) + y * std::cos(kAzimuthRad);
            facets.push_back({away, i, j});
        }
    }
    std::sort(facets.begin(), facets.end(),
              [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
    const Vec3 light = [] {
        const Vec3 l{-0.4, -0.6, 0.7};
        const double n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        return Vec3{l.x / n, l.y / n, l.z / n};
    }();
    // A mesh step in the normalised -1..1 space that project uses, so the normal matches the drawn
    // shape.
    const double stepX = 2.0 / (side - 1);
    const double stepY = 2.0 / (side - 1);
    for (const Facet& f : facets) {
        const auto at = [&](int di, int dj) {
            return static_cast<std::size_t>(f.j + dj) * side + static_cast<std::size_t>(f.i + di);
        };
        const double z00 = surface_[at(0, 0)] * kSurfaceHeight;
        const double z10 = surface_[at(1, 0)] * kSurfaceHeight;
        const double z11 = surface_[at(1, 1)] * kSurfaceHeight;
        const double z01 = surface_[at(0, 1)] * kSurfaceHeight;
        // Normal from the diagonals, in the scaled world of the projection.
        const Vec3 d1{stepX, stepY, z11 - z00};
        const Vec3 d2{-stepX, stepY, z01 - z10};
        Vec3 normal{d1.y * d2.z - d1.z * d2.y, d1.z * d2.x - d1.x * d2.z,
                    d1.x * d2.y - d1.y * d2.x};
        const double length =
            std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // The absolute cosine lights a facet the same from either side. A degenerate normal counts
        // as fully lit, and ambient light keeps at least 0.55 of the colour.
        const double lit =
            length > 0
                ? std::abs(normal.x * light.x + normal.y * light.y + normal.z * light.z) / length
                : 1;
        // The colour comes from the mean of the four clamped corner values; the two triangles
        // share it.
        const double mean =
            (value[at(0, 0)] + value[at(1, 0)] + value[at(1, 1)] + value[at(0, 1)]) / 4;
        const Argb colour =
            Shaded(rampAt(range.fraction(mean)), kAmbientLight + (1 - kAmbientLight) * lit);
        const PixelPoint p00 = project(meshPoint(f.i, f.j), surface_[at(0, 0)]);
        const PixelPoint p10 = project(meshPoint(f.i + 1, f.j), surface_[at(1, 0)]);
        const PixelPoint p11 = project(meshPoint(f.i + 1, f.j + 1), surface_[at(1, 1)]);
        const PixelPoint p01 = project(meshPoint(f.i, f.j + 1), surface_[at(0, 1)]);
        working_.fillTriangle(p00, p10, p11, colour);
        working_.fillTriangle(p00, p11, p01, colour);
    }
}

// Bilinear lookup in the stored mesh. It gives 0 before any surface is drawn, outside the view, or
// for NaN coordinates, which fail every comparison.
double Graph::surfaceHeightAt(Point2 m) const {
    if (surfaceSide_ < 2) return 0;
    const double fx =
        (m.xM - view_.lowM.xM) / (view_.highM.xM - view_.lowM.xM) * (surfaceSide_ - 1);
    const double fy =
        (m.yM - view_.lowM.yM) / (view_.highM.yM - view_.lowM.yM) * (surfaceSide_ - 1);
    if (!(fx >= 0 && fy >= 0 && fx <= surfaceSide_ - 1 && fy <= surfaceSide_ - 1)) return 0;
    const int i = std::min(static_cast<int>(fx), surfaceSide_ - 2);
    const int j = std::min(static_cast<int>(fy), surfaceSide_ - 2);
    const double tx = fx - i;
    const double ty = fy - j;
    const auto h = [&](int di, int dj) {
        return surface_[static_cast<std::size_t>(j + dj) * surfaceSide_ +
                        static_cast<std::size_t>(i + di)];
    };
    return (h(0, 0) * (1 - tx) + h(1, 0) * tx) * (1 - ty) +
           (h(0, 1) * (1 - tx) + h(1, 1) * tx) * ty;
}

// In 3-D, each straight piece is cut into steps about one mesh step long (at most 1000), and each
// end is raised to the surface height there. Arcs become 24 chords through pointAt, and polygon
// outlines close from the last vertex back to the first.
void Graph::drawBoard(const Circuit& circuit) {
    if (working_.empty() || !viewValid()) return;
    const bool surface = settings.type == GraphType::Surface && settings.perspective;
    // In 3-D the copper lies on the surface, followed in pieces of a mesh step.
    const auto piece = [&](Point2 a, Point2 b) {
        if (!surface) {
            working_.line(toPixel(a), toPixel(b), colours::kCopper);
            return;
        }
        const double meshM = (view_.highM.xM - view_.lowM.xM) / std::max(surfaceSide_ - 1, 1);
        const int pieces = std::clamp(static_cast<int>(distanceM(a, b) / meshM) + 1, 1, 1000);
        PixelPoint previous = project(a, surfaceHeightAt(a));
        for (int k = 1; k <= pieces; ++k) {
            const double t = double(k) / pieces;
            const Point2 m{a.xM + t * (b.xM - a.xM), a.yM + t * (b.yM - a.yM)};
            const PixelPoint next = project(m, surfaceHeightAt(m));
            working_.line(previous, next, colours::kCopper);
            previous = next;
        }
    };
    for (const Segment& s : circuit.segments()) {
        if (!s.arc) {
            piece(s.startM, s.endM);
            continue;
        }
        Point2 previous = s.pointAt(0);
        for (int k = 1; k <= kArcPieces; ++k) {
            const Point2 next = s.pointAt(double(k) / kArcPieces);
            piece(previous, next);
            previous = next;
        }
    }
    for (const PolygonDef& p : circuit.polygons()) {
        for (std::size_t k = 0; k < p.verticesM.size(); ++k) {
            piece(p.verticesM[k], p.verticesM[(k + 1) % p.verticesM.size()]);
        }
    }
}

}  // namespace qor::simlib
