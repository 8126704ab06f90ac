/*
 * Holds and converts the board view's geometry: zoom in kernel units per pixel, the origin at the
 * window centre, and the length unit. The free functions turn typed text, scroll positions, drag
 * boxes and the host's grid, snap and zoom tables into clamped kernel values, and order layers
 * into drawing passes. ViewState uses them to map pixels to design points and back, to keep the
 * window inside ±kDesignLimit, and to build the coordinate, block and vector readouts in the
 * current unit.
 */
#include "qor/frontend/view_state.h"

#include <algorithm>
#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"

namespace qor::frontend {

namespace {

// Clamped as a double first, then truncated toward zero, so fractional zooms round down.
int32_t ClampZoom(double zoom) {
    return static_cast<int32_t>(std::clamp(zoom, double(kMinZoom), double(kMaxZoom)));
}

bool InsideDesign(double v) {
    return v >= -kDesignLimit && v <= kDesignLimit;
}

// A length in the unit's number format, without the unit symbol.
std::string UnitNumber(double kernelUnits, int unit) {
    const LengthUnit& u = LengthUnitOf(unit);
    return FormatNumber(kernelUnits / units::kUnitsPerMillimetre * u.factor, u.pattern);
}

}  // namespace

// Any unit other than millimetres counts as inches.
double KernelUnitsPerLengthUnit(int unit) {
    return unit == kUnitMillimetre ? double(units::kUnitsPerMillimetre)
                                   : double(units::kUnitsPerInch);
}

// The origin is rounded to whole scroll steps and limited to ±kScrollLimit; ScrollOrigin maps
// back, so a round trip loses any fraction of a step.
int ScrollPosition(double origin) {
    return static_cast<int>(
        std::clamp(std::lround(origin / kScrollUnits), -long(kScrollLimit), long(kScrollLimit)));
}

double ScrollOrigin(int position) {
    return std::clamp(position, -kScrollLimit, kScrollLimit) * kScrollUnits;
}

int32_t StepZoom(int32_t zoom, bool zoomIn) {
    // Zoom is kernel units per pixel, so zooming in subtracts. Zoom 1000 gives a step of 50: 950
    // in, 1050 out. Below 10 the step rounds to 0 and the zoom does not move.
    const double step = std::round(double(zoom) / 20);  // 5 % of the zoom
    return ClampZoom(zoomIn ? zoom - step : zoom + step);
}

int32_t ZoomFromText(std::string_view text, int unit, int32_t currentZoom) {
    const double value = TextToNumber(text);
    // The negated test also rejects NaN from unreadable text, keeping the current zoom.
    if (!(value > 0)) return currentZoom;
    // The text is read as a length per pixel in the current unit.
    return ClampZoom(std::round(value * KernelUnitsPerLengthUnit(unit)));
}

std::optional<ZoomBox> BoxZoom(double x1, double y1, double x2, double y2, int pixelWidth,
                               int pixelHeight, Analyzer analyzer) {
    // A box with any corner outside the design area gives no zoom.
    if (!InsideDesign(x1) || !InsideDesign(y1) || !InsideDesign(x2) || !InsideDesign(y2))
        return std::nullopt;
    const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // Only a zero-size box is refused; a line with one zero side still fits to its length.
    if (w == 0 && h == 0) return std::nullopt;
    // The zoom needed to fit the larger side. A 20000 x 5000 box in a 1000 x 500 window gives
    // max(20, 10) = 20. Ratios of 1 or less fall back to one mil for EM and 1 otherwise; larger
    // ratios are truncated and capped at kMaxZoom.
    const double ratio = std::max(w / std::max(1, pixelWidth), h / std::max(1, pixelHeight));
    int32_t zoom;
    if (ratio <= 1)
        zoom = analyzer == Analyzer::Em ? units::kUnitsPerMil : 1;
    else
        zoom = static_cast<int32_t>(std::min(ratio, double(kMaxZoom)));
    return ZoomBox{zoom, (x1 + x2) / 2, (y1 + y2) / 2};
}

std::optional<int32_t> StepFromText(std::string_view text, int unit) {
    // Text in the current unit becomes whole kernel units. Results below 1 or above kMaxStepUnits,
    // and NaN, are refused.
    const double units = std::round(TextToNumber(text) * KernelUnitsPerLengthUnit(unit));
    if (!(units >= 1 && units <= kMaxStepUnits)) return std::nullopt;
    return static_cast<int32_t>(units);
}

std::optional<int32_t> AngleSnapFromText(std::string_view text) {
    // Degrees become thousandths: "1.5" gives 1500; 0 and anything above kMaxAngleSnap are
    // refused.
    const double thousandths = std::round(TextToNumber(text) * 1000);
    if (!(thousandths >= 1 && thousandths <= kMaxAngleSnap)) return std::nullopt;
    return static_cast<int32_t>(thousandths);
}

namespace {

// Collects the positive values at indices first..last inclusive, skipping zero or negative slots;
// a null table gives an empty list.
std::vector<int32_t> Entries(const int32_t* table, int first, int last) {
    std::vector<int32_t> list;
    if (!table) return list;
    for (int i = first; i <= last; ++i)
        if (table[i] > 0) list.push_back(table[i]);
    return list;
}

}  // namespace

std::vector<int32_t> ZoomTableEntries(const int32_t* table, int unit) {
    // Unit code 1 reads slots 17..31, every other unit reads slots 1..15.
    return unit == 1 ? Entries(table, 17, 31) : Entries(table, 1, 15);
}

std::vector<int32_t> StepTableEntries(const int32_t* table, int unit) {
    return unit == 1 ? Entries(table, 8, 13) : Entries(table, 1, 6);
}

int32_t SelectedEntry(const int32_t* table) {
    // Slot 0 holds the index of the selected entry; an index outside 1..31, or a null table, gives
    // 0.
    if (!table || table[0] < 1 || table[0] > 31) return 0;
    return table[table[0]];
}

InitialSteps InitialGridSnap(const int32_t* gridTable, const int32_t* snapTable,
                             const int32_t* angleTable, Analyzer analyzer) {
    const bool em = analyzer == Analyzer::Em;
    const auto inRange = [](int32_t v, int32_t max) { return v >= 1 && v <= max; };
    // The angle is slot 0 of its table itself, not an index into it.
    InitialSteps s{SelectedEntry(gridTable), SelectedEntry(snapTable),
                   angleTable ? angleTable[0] : 0};
    // Without usable tables: EM 100 and 50 mil, thermal 0.1 and 0.05 mm.
    if (!inRange(s.grid, kMaxStepUnits))
        s.grid = em ? 100 * units::kUnitsPerMil : units::kUnitsPerMillimetre / 10;
    if (!inRange(s.snap, kMaxStepUnits))
        s.snap = em ? 50 * units::kUnitsPerMil : units::kUnitsPerMillimetre / 20;
    // The EM fallback is 1000 thousandths, that is one degree.
    if (!inRange(s.angle, kMaxAngleSnap)) s.angle = em ? 1000 : 1;
    return s;
}

std::array<std::string, 3> RefPointPrompt(int unit) {
    // Three prompt lines, the first naming the current length unit.
    return {LocalText("Ref.point X,Y (", 991098) + std::string(LengthUnitOf(unit).name) + ")",
            LocalText("Format: x,y[,D]", 99703),
            LocalText("D for x,y displacement from board datum.", 99503)};
}

std::optional<std::pair<double, double>> ParseRefPoint(std::string_view answer, int unit,
                                                       const BoardExtent& extent) {
    const ParsedList list = ParseList(answer);
    // Fewer than two list entries is no answer; entries are numbered from 1.
    if (list.count() < 2) return std::nullopt;
    const double factor = KernelUnitsPerLengthUnit(unit);
    double x = std::round(list.number(1) * factor), y = std::round(list.number(2) * factor);
    // A third entry of D or d adds the board's left and bottom edges, making x,y relative to the
    // board datum; any other third word is ignored.
    if (list.count() >= 3) {
        std::string third = TrimBlanks(list.word(3));
        if (third == "D" || third == "d") {
            x += extent.left;
            y += extent.bottom;
        }
    }
    // The limit is checked after the datum offset is added.
    if (!InsideDesign(x) || !InsideDesign(y)) return std::nullopt;
    return std::pair{x, y};
}

// Returns the layer masks to draw, in order, so a later pass paints over earlier ones.
std::vector<uint32_t> LayerPasses(uint32_t visibleMask, int activeLayer, int layerOrder,
                                  bool mirrored) {
    const bool onTop = (layerOrder & kActiveLayerOnTop) != 0;
    const bool stacked = (layerOrder & kStackedLayers) != 0;
    // The active layer counts only if it is visible and its index is 0..31.
    const uint32_t active =
        activeLayer >= 0 && activeLayer < 32 ? (1u << activeLayer) & visibleMask : 0u;
    std::vector<uint32_t> passes;
    if (!stacked) {
        // Unstacked without active-on-top: one pass with every visible layer.
        if (!onTop) return {visibleMask};
        // The active layer is taken out and drawn last; if it is not visible, there is just the
        // one pass.
        passes.push_back(visibleMask & ~active);
        if (active) passes.push_back(active);
        return passes;
    }
    // Stacked: one pass per visible layer, from 31 down to 0, or from 0 up when mirrored. With
    // visible 0b1011, active layer 1 and active-on-top, the passes are 8, 1, then 2.
    for (int i = 0; i < 32; ++i) {
        const int layer = mirrored ? i : 31 - i;
        const uint32_t bit = 1u << layer;
        if (!(visibleMask & bit)) continue;
        if (onTop && bit == active) continue;
        passes.push_back(bit);
    }
    if (onTop && active) passes.push_back(active);
    return passes;
}

// ---- ViewState ----------------------------------------------------------------------------------

void ViewState::setZoom(int32_t zoom) {
    // Only the zoom range is applied here; Clamp also fits the window.
    zoom_ = ClampZoom(zoom);
}

void ViewState::setOrigin(double x, double y) {
    // Each axis is limited on its own, ignoring the window size; Clamp also keeps the window's
    // edges inside.
    originX_ = std::clamp(x, -kDesignLimit, kDesignLimit);
    originY_ = std::clamp(y, -kDesignLimit, kDesignLimit);
}

bool ViewState::Clamp(int pixelWidth, int pixelHeight) {
    // Zero or negative window sizes count as one pixel.
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    bool changed = false;
    // If half the window at this zoom reaches past the limit, the zoom shrinks so the longer side
    // spans the whole design, truncated.
    if (pixelWidth / 2.0 * zoom_ > kDesignLimit || pixelHeight / 2.0 * zoom_ > kDesignLimit) {
        zoom_ = static_cast<int32_t>(2 * kDesignLimit / std::max(pixelWidth, pixelHeight));
        changed = true;
    }
    const double halfW = pixelWidth / 2.0 * zoom_, halfH = pixelHeight / 2.0 * zoom_;
    const auto keep = [](double origin, double half) {
        // Shifts the origin just far enough for the half-window to end at the limit.
        if (origin + half > kDesignLimit) origin = kDesignLimit - half;
        if (origin - half < -kDesignLimit) origin = -kDesignLimit + half;
        return origin;
    };
    originX_ = keep(originX_, halfW);
    originY_ = keep(originY_, halfH);
    // Only a zoom change is reported; origin shifts are not.
    return changed;
}

std::pair<double, double> ViewState::DesignPoint(double px, double py, int pixelWidth,
                                                 int pixelHeight) const {
    // The window centre maps to the origin. Pixel rows grow downward, so y is subtracted, and
    // mirroring flips x.
    const double dx = (px - pixelWidth / 2.0) * zoom_;
    const double x = originX_ + (mirrored() ? -dx : dx);
    const double y = originY_ - (py - pixelHeight / 2.0) * zoom_;
    return {std::clamp(x, -kDesignLimit, kDesignLimit), std::clamp(y, -kDesignLimit, kDesignLimit)};
}

std::pair<double, double> ViewState::PixelOf(double x, double y, int pixelWidth,
                                             int pixelHeight) const {
    // The inverse of DesignPoint, without its clamping, so off-design points give pixels outside
    // the window.
    const double dx = (x - originX_) / zoom_;
    return {pixelWidth / 2.0 + (mirrored() ? -dx : dx), pixelHeight / 2.0 - (y - originY_) / zoom_};
}

std::string ViewState::ZoomText() const {
    return LengthText(zoom_, unit_);
}

std::string ViewState::StepText(int32_t step) const {
    return LengthText(step, unit_);
}

std::string ViewState::AngleSnapText() const {
    return AngleText(angleSnap);
}

std::pair<std::string, std::string> ViewState::ReadoutTexts(double x, double y) const {
    // Measured values are taken relative to the chosen origin: the design centre, the board's
    // lower-left datum, or the reference-point marker.
    switch (measureOrigin) {
        case MeasureOrigin::Centre:
            break;
        case MeasureOrigin::BoardDatum:
            x -= extent.left;
            y -= extent.bottom;
            break;
        case MeasureOrigin::RefPoint:
            x -= markers[kRefPointMarker].x;
            y -= markers[kRefPointMarker].y;
            break;
    }
    // Distance mode gives one line with the straight-line length and an empty second line.
    if (distanceMode) return {"D= " + LengthText(Hypotenuse(x, y), unit_), ""};
    return {"X= " + LengthText(x, unit_), "Y= " + LengthText(y, unit_)};
}

std::string ViewState::BlockText(double width, double height) const {
    // Sides are shown as absolute values, with one unit symbol at the end.
    return LocalText("Block: ", 99248) + UnitNumber(std::fabs(width), unit_) + " x" +
           UnitNumber(std::fabs(height), unit_) + std::string(LengthUnitOf(unit_).symbol);
}

std::string ViewState::VectorText(double dx, double dy) const {
    std::string text = LocalText("Vector: X= ", 991386) + UnitNumber(dx, unit_) +
                       LocalText(" Y= ", 991423) + UnitNumber(dy, unit_) +
                       std::string(LengthUnitOf(unit_).symbol);
    const double degrees = DirectionAngle(dx, dy);
    // EM writes the angle with the current length unit's number pattern; the thermal analyzer uses
    // ##0.0# and a different catalogue entry.
    if (em())
        text += LocalText(" rot=", 9994) + FormatNumber(degrees, LengthUnitOf(unit_).pattern);
    else
        text += LocalText(" rot=", 991113) + FormatNumber(degrees, "##0.0#");
    return text + std::string(kDegreeSign);
}

bool ViewState::setStep(std::string_view text, int32_t& step) {
    // The text is read in the current unit; on refusal the step stays as it was.
    const std::optional<int32_t> v = StepFromText(text, unit_);
    if (!v) return false;
    step = *v;
    return true;
}

bool ViewState::SetAngleSnapText(std::string_view text) {
    const std::optional<int32_t> v = AngleSnapFromText(text);
    if (!v) return false;
    angleSnap = *v;
    return true;
}

// Returns true when an existing marker was hidden, and false when the marker was placed at x,y.
bool ViewState::ToggleRefPoint(double x, double y) {
    Marker& m = markers[kRefPointMarker];
    if (m.shown) {
        m.shown = false;
        return true;
    }
    m = {true, x, y};
    return false;
}

std::pair<double, double> ViewState::Snapped(double x, double y) const {
    // A step of zero or less turns snapping off.
    if (snapStep <= 0) return {x, y};
    const double s = snapStep;
    // Rounds to the nearest multiple: step 50 and x = 124 give round(2.48) * 50 = 100.
    return {std::round(x / s) * s, std::round(y / s) * s};
}

}  // namespace qor::frontend
