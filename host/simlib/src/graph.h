// The field graph: one picture of the field grid as a colour map, isolines, direction arrows, a
// polar plot or a 3-D surface, with the copper of a circuit on top.
//
// The picture shows the view square given in metres, scaled to fit the picture with its aspect
// kept and centred; pixel (x, y) stands for the point at its centre. Drawing goes into a working
// picture; display() hands it over to the shown one, which the window copies.
//
// Value range: the limits set by setRange when low < high, otherwise (equal, reversed or
// non-finite limits) the field's own extent: [-m, m] for the signed fields Hz and Fi, [0, m] for
// the magnitudes E and A, m the largest magnitude on the grid. A field that is zero everywhere
// draws nothing, whatever the type.
//
// Types:
//   colour map  every pixel coloured by the field bilinearly interpolated between cell centres
//               at the centre of its display-grid square (grid x grid squares per cell);
//   isolines    `levels` lines at low + k (high - low) / (levels + 1), k = 1..levels, traced by
//               marching squares over the cell centres;
//   direction   arrows of the field's direction in the plane (E and A only) at cell centres, at
//               least kArrowSpacingPixels apart, longer and warmer in colour the stronger the
//               field (cells without a field in the plane get none);
//   polar       the field on a circle around the view centre, of a quarter of the view's side,
//               as radius against direction (the scale's magnitude at the outer ring);
//   3-D         the field over the view as a shaded surface in perspective (with setPerspective;
//               a flat view draws the colour map).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas.h"
#include "circuit.h"
#include "field.h"

namespace qor::simlib {

enum class GraphType { ColourMap = 0, Isolines = 1, Direction = 2, Polar = 3, Surface = 4 };

struct GraphSettings {
    static constexpr int kMinGrid = 1;
    static constexpr int kMaxGrid = 10;
    static constexpr int kMinLevels = 1;
    static constexpr int kMaxLevels = 64;

    GraphType type = GraphType::ColourMap;
    int grid = 3;
    int levels = 10;
    double low = 0;
    double high = 0;
    bool perspective = false;
};

struct ViewRect {
    Point2 lowM;
    Point2 highM;
};

class Graph {
  public:
    static constexpr int kDefaultWidth = 400;
    static constexpr int kDefaultHeight = 400;
    static constexpr double kArrowSpacingPixels = 16;

    explicit Graph(std::int32_t window);

    std::int32_t window() const { return window_; }
    bool setPixels(int width, int height);
    // False when the corners are not finite (nothing changes) or span no area (kept, draws
    // nothing).
    bool setView(Point2 aM, Point2 bM);

    GraphSettings settings;

    void clear();
    // False when nothing can be drawn: no computed field, or a direction graph of Hz or Fi.
    bool drawField(const FieldModel& model, FieldKind kind);
    void drawBoard(const Circuit& circuit);
    void display() { shown_ = working_; }

    const Canvas& working() const { return working_; }
    const Canvas& shown() const { return shown_; }
    // The point at the centre of a pixel; nullopt when the view spans no area.
    std::optional<Point2> metresAt(int xPixel, int yPixel) const;

  private:
    struct Range {
        double low = 0;
        double high = 0;
        double fraction(double v) const { return (v - low) / (high - low); }
    };
    std::optional<Range> rangeFor(const FieldModel& model, FieldKind kind) const;
    bool viewValid() const;
    double pixelsPerMetre() const;
    PixelPoint toPixel(Point2 m) const;

    void drawColourMap(const FieldModel& model, FieldKind kind, const Range& range);
    void drawIsolines(const FieldModel& model, FieldKind kind, const Range& range);
    void drawArrows(const FieldModel& model, FieldKind kind, const Range& range);
    void drawPolar(const FieldModel& model, FieldKind kind, const Range& range);
    void drawSurface(const FieldModel& model, FieldKind kind, const Range& range);

    // The surface's height at a point, from the last surface drawn (0 without one).
    double surfaceHeightAt(Point2 m) const;
    PixelPoint project(Point2 m, double height) const;

    std::int32_t window_ = 0;
    ViewRect view_{};
    Canvas working_;
    Canvas shown_;
    // Heights of the last 3-D surface, mesh of surfaceSide_ x surfaceSide_ points over the view.
    std::vector<double> surface_;
    int surfaceSide_ = 0;
};

}  // namespace qor::simlib
