/*
 * Handles the board stack-up. It clamps and range-checks the three board values and collects the
 * copper layers used by traces, or picked in a list, as a bit set. BuildSandwich turns that set
 * into a top-to-bottom list of copper rows with dielectric rows between them, sharing the board
 * and copper totals evenly. Editing one row writes the row sums back into the totals. The three
 * values are stored as a 24-byte design record named per hierarchy level, and are read back only
 * when every value is in range; otherwise the defaults are used.
 */
#include "qor/si/board_parameters.h"

#include <cmath>
#include <cstring>

#include "qor/frontend/localization.h"
#include "qor/kernel/kernel.h"
#include "qor/si/design_records.h"

namespace qor::si {

namespace {

// List item 0 stands for layer 2, so SelectedListLayers adds this offset to each selected index.
constexpr int kFirstListLayer = 2;       // the layer list starts at layer 2
// In BuildSandwich, a lone copper layer numbered 16 or higher is moved below its dielectric row.
constexpr int kHighSideLayer = 16;       // a single copper layer from here on lies at the bottom
// The record holds board thickness, copper thickness and permittivity in that order, in the host's
// double layout; a record of any other size is refused on load.
constexpr size_t kBoardRecordSize = 24;  // three doubles

bool layerSet(TraceLayerSet set, int layer) {
    return (set >> layer) & 1u;
}

}  // namespace

double ValueRange::clamp(double value) const {
    if (!(value >= low)) return low;  // also for a value that is not a number
    return value > high ? high : value;
}

// Unlike clamp, this refuses infinities and NaN instead of moving them into range; it guards
// loaded values and typed row thicknesses.
bool ValueRange::holds(double value) const {
    return std::isfinite(value) && value >= low && value <= high;
}

// Each value is clamped on its own; the copper thickness is not checked against the board
// thickness here.
BoardParameters Clamped(const BoardParameters& p) {
    return {kBoardThicknessRange.clamp(p.boardThicknessM),
            kCopperThicknessRange.clamp(p.copperThicknessM),
            kPermittivityRange.clamp(p.permittivity)};
}

TraceLayerSet UsedTraceLayers() {
    TraceLayerSet set = 0;
    const int32_t map = DB_TraceMap();
    if (!map) return set;
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t trace = OM_SearchMask(map, &cursor, 0, 0)) {
        KTraceRecord t{};
        // An unreadable trace is skipped, while a failed point read stops the rest of that trace's
        // points.
        if (T_ReadTrace(trace, &t) != 1) continue;
        for (int32_t i = 1; i <= t.recordCount; ++i) {
            KTracePoint p{};
            if (T_ReadRecord(trace, i, &p) != 1) break;
            if (p.flags & K_POINT_ARC_CENTRE) continue;
            // The double modulo folds any layer number into [0, K_LAYER_COUNT), so layer -1
            // becomes K_LAYER_COUNT - 1.
            set |= 1u << (((p.layer % K_LAYER_COUNT) + K_LAYER_COUNT) % K_LAYER_COUNT);
        }
    }
    // Bits 0 and K_LAYER_COUNT - 1 are cleared, so points folded onto either layer never reach the
    // sandwich.
    return set & ~(1u | (1u << (K_LAYER_COUNT - 1)));
}

TraceLayerSet SelectedListLayers(const std::vector<int>& selectedItems) {
    TraceLayerSet set = 0;
    for (const int item : selectedItems) {
        const int layer = item + kFirstListLayer;
        // Indices whose layer falls outside the layer count are dropped without error.
        if (layer >= 0 && layer < K_LAYER_COUNT) set |= 1u << layer;
    }
    return set;
}

// Rows follow ascending layer number, each copper row followed by a dielectric row while any
// remain. Three layers give Cu D Cu D Cu; one layer gives Cu D. Example: board 1.6 mm, copper 70
// um, two layers gives 35 um per copper row and one 1.53 mm dielectric. An empty set gives an
// empty sandwich.
LayerSandwich BuildSandwich(TraceLayerSet layers, const BoardParameters& p) {
    LayerSandwich sandwich;
    int copper = 0;
    for (int l = 0; l < K_LAYER_COUNT; ++l) copper += layerSet(layers, l) ? 1 : 0;
    if (copper == 0) return sandwich;
    const int dielectrics = copper == 1 ? 1 : copper - 1;
    const double copperEach = p.copperThicknessM / copper;
    const double dielectricEach = (p.boardThicknessM - p.copperThicknessM) / dielectrics;
    int remaining = dielectrics;
    for (int l = 0; l < K_LAYER_COUNT; ++l) {
        if (!layerSet(layers, l)) continue;
        sandwich.push_back({l, copperEach, 0});
        if (remaining > 0) {
            sandwich.push_back({SandwichLayer::kDielectric, dielectricEach, 0});
            --remaining;
        }
    }
    if (sandwich.size() == 2 && sandwich[0].layer >= kHighSideLayer)
        std::swap(sandwich[0], sandwich[1]);
    return sandwich;
}

// The rows are split evenly again from the totals, which discards any per-row thickness set
// earlier. With no dielectric rows, the dielectric division is never reached.
void RedistributeThicknesses(LayerSandwich& sandwich, const BoardParameters& p) {
    size_t copper = 0, dielectric = 0;
    for (const SandwichLayer& s : sandwich) (s.isCopper() ? copper : dielectric) += 1;
    for (SandwichLayer& s : sandwich) {
        if (s.isCopper())
            s.thicknessM = p.copperThicknessM / static_cast<double>(copper);
        else
            s.thicknessM =
                (p.boardThicknessM - p.copperThicknessM) / static_cast<double>(dielectric);
    }
}

// The row sums become the new totals. Example: rows 35 um, 1.53 mm, 35 um with row 1 set to 1 mm
// gives board 1.07 mm and copper 70 um. A bad row or thickness returns false and leaves both p and
// the sandwich untouched.
bool SetRowThickness(LayerSandwich& sandwich, size_t row, double thicknessM, BoardParameters& p) {
    if (row >= sandwich.size() || !kRowThicknessRange.holds(thicknessM)) return false;
    sandwich[row].thicknessM = thicknessM;
    double board = 0, copper = 0;
    for (const SandwichLayer& s : sandwich) {
        board += s.thicknessM;
        if (s.isCopper()) copper += s.thicknessM;
    }
    p.boardThicknessM = board;
    p.copperThicknessM = copper;
    return true;
}

std::string SandwichRowCaption(const LayerSandwich& sandwich, size_t row,
                               const std::vector<std::string>& layerNames) {
    const auto name = [&](size_t r) -> std::string {
        const int32_t layer = sandwich[r].layer;
        if (layer == SandwichLayer::kDielectric) return frontend::LocalText("Dialectric", 43138);
        return layer >= 0 && static_cast<size_t>(layer) < layerNames.size()
                   ? layerNames[static_cast<size_t>(layer)]
                   : std::string();
    };
    if (row >= sandwich.size()) return {};
    if (sandwich[row].isCopper()) return "Layer: " + name(row);
    // A dielectric caption names its neighbours, as "Dialectric[A<-->B]" between A and B, or
    // "Dialectric[->B]" on the first row.
    std::string caption = name(row) + "[";
    if (row > 0) caption += name(row - 1) + "<-";
    if (row + 1 < sandwich.size()) caption += "->" + name(row + 1);
    return caption + "]";
}

// Walks from the bottom row upward. Example: rows Cu 35 um, D 1.53 mm, Cu 35 um; the bottom copper
// centre is at 17.5 um and the top copper centre at 1.5825 mm. A layer not in the stack gives the
// full stack height.
double CopperCentreHeightM(const LayerSandwich& sandwich, int32_t layer) {
    double below = 0;
    for (auto row = sandwich.rbegin(); row != sandwich.rend(); ++row) {
        if (row->isCopper() && row->layer == layer) return below + row->thicknessM / 2;
        below += row->thicknessM;
    }
    return below;
}

// Returns the first matching copper row's thickness, or 0 when the layer is not in the stack.
double CopperRowThicknessM(const LayerSandwich& sandwich, int32_t layer) {
    for (const SandwichLayer& row : sandwich)
        if (row.isCopper() && row.layer == layer) return row.thicknessM;
    return 0;
}

std::string BoardRecordName() {
    // The two-digit hierarchy suffix gives each hierarchy level its own record.
    return "#EMABP" + HierarchyDigits();
}

BoardParameters LoadBoardParameters() {
    const BoardParameters defaults;
    const std::optional<std::string> bytes = ReadDesignRecord(BoardRecordName());
    if (!bytes || bytes->size() != kBoardRecordSize) return defaults;
    double values[3];
    // memcpy copies the raw bytes into doubles, so no alignment of the string data is assumed.
    std::memcpy(values, bytes->data(), sizeof values);
    const BoardParameters stored{values[0], values[1], values[2]};
    if (!kBoardThicknessRange.holds(stored.boardThicknessM) ||
        !kCopperThicknessRange.holds(stored.copperThicknessM) ||
        !kPermittivityRange.holds(stored.permittivity))
        return defaults;
    return stored;
}

// Values are saved without a range check. On failure the record name and the database's last error
// are reported.
bool SaveBoardParameters(const BoardParameters& p, frontend::Messages& messages) {
    const double values[3] = {p.boardThicknessM, p.copperThicknessM, p.permittivity};
    std::string bytes(kBoardRecordSize, '\0');
    std::memcpy(bytes.data(), values, sizeof values);
    const std::string name = BoardRecordName();
    if (ReplaceDesignRecord(name, bytes)) return true;
    messages.ReportWriteError(name, DB_LastError());
    return false;
}

}  // namespace qor::si
