// The board's cross-section as the EM analyzer sees it: board thickness, total copper thickness
// and permittivity (kept in the design record "#EMABP"), and the layer sandwich from top to
// bottom, rebuilt from the layers the traces use (or a chosen set) at every load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qor/frontend/messages.h"

namespace qor::si {

struct BoardParameters {
    double boardThicknessM = 1.5e-3;
    double copperThicknessM = 0.4e-3;
    double permittivity = 7.5;
    friend bool operator==(const BoardParameters&, const BoardParameters&) = default;
};

// The accepted ranges; typed values outside are clamped to the nearer bound.
struct ValueRange {
    double low, high;
    double clamp(double value) const;
    bool holds(double value) const;  // finite and within the bounds
};
inline constexpr ValueRange kBoardThicknessRange{0.0001, 0.01};
inline constexpr ValueRange kCopperThicknessRange{0.00001, 0.001};
inline constexpr ValueRange kPermittivityRange{1, 10000};
// A sandwich row's own thickness as typed in the row editor (other values are ignored).
inline constexpr ValueRange kRowThicknessRange{0.0001, 0.01};

// The three values clamped into their ranges.
BoardParameters Clamped(const BoardParameters& p);

#pragma pack(push, 4)
// One layer of the sandwich, 16 bytes: a copper layer (design layer 0..31) or a dielectric (-1).
struct SandwichLayer {
    int32_t layer = kDielectric;
    double thicknessM = 0;
    int32_t ground = 0;  // copper layers: 0 no, -1 yes

    static constexpr int32_t kDielectric = -1;
    bool isCopper() const { return layer != kDielectric; }
};
#pragma pack(pop)
static_assert(sizeof(SandwichLayer) == 16);
static_assert(offsetof(SandwichLayer, layer) == 0 && offsetof(SandwichLayer, thicknessM) == 4 &&
              offsetof(SandwichLayer, ground) == 12);

using LayerSandwich = std::vector<SandwichLayer>;

// Bit n for design layer n.
using TraceLayerSet = uint32_t;

// The layers the design's traces use (every record but arc-centre records, layer modulo 32),
// without layers 0 and 31.
TraceLayerSet UsedTraceLayers();
// The layers of the items selected in the layer list, whose item i is layer i + 2.
TraceLayerSet SelectedListLayers(const std::vector<int>& selectedItems);

// Copper rows for the set layers in ascending order, each followed by a dielectric while
// dielectrics remain (one fewer than copper layers, at least one); copper rows share the copper
// thickness and dielectrics the rest of the board. A single copper layer from 16 on lies below its
// dielectric. No layer gives an empty sandwich.
LayerSandwich BuildSandwich(TraceLayerSet layers, const BoardParameters& p);

// Spreads the copper thickness over the copper rows and the rest of the board over the
// dielectric rows.
void RedistributeThicknesses(LayerSandwich& sandwich, const BoardParameters& p);

// The row editor's value: a thickness within kRowThicknessRange becomes the row's, and the board
// thickness becomes the sum of all rows and the copper thickness the sum of the copper rows.
// False (nothing changed) for another value or row.
bool SetRowThickness(LayerSandwich& sandwich, size_t row, double thicknessM, BoardParameters& p);

// The row editor's caption: "Layer: " and the layer's name for a copper row; for a dielectric its
// text, "[", the row above's name and "<-", "->" and the row below's name, "]".
std::string SandwichRowCaption(const LayerSandwich& sandwich, size_t row,
                               const std::vector<std::string>& layerNames);

// The height of a copper layer's centre above the board's bottom face: the rows below it and half
// its own thickness. A layer that is not in the sandwich gives the sandwich's whole height.
double CopperCentreHeightM(const LayerSandwich& sandwich, int32_t layer);
// The thickness of a copper layer's row; 0 when the layer is not in the sandwich.
double CopperRowThicknessM(const LayerSandwich& sandwich, int32_t layer);

// "#EMABP" and the hierarchy digits.
std::string BoardRecordName();
// The stored board parameters; the defaults when there is no record or it is not 24 bytes of
// finite values within their ranges.
BoardParameters LoadBoardParameters();
// Stores the board parameters, replacing the record only once the new one is written. A failure
// keeps the stored values and shows the write message.
bool SaveBoardParameters(const BoardParameters& p, frontend::Messages& messages);

}  // namespace qor::si
