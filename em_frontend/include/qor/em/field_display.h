// How the EM window shows field values: the display unit (µV/m or mV/m) and its automatic choice,
// the value texts of the read-out, the legend and the labels, and the legend's captions and text
// colours. Values handed in are in µV/m: the engine's unit (1e-4 V/m) times 100.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor::em {

// The display modes of the EM window.
enum FieldDisplayMode : int { kAsDesigned = 0, kColouredBoard = 1, kIsolines = 4 };
// The display units.
enum FieldDisplayUnit : int { kMicroVolt = 0, kMilliVolt = 1 };

// What the engine's field values are multiplied by to give µV/m.
inline constexpr double kEngineToMicroVolt = 100;
// A run whose largest value exceeds this many µV/m is shown in mV/m.
inline constexpr double kMilliVoltAboveMicroVolt = 500;
inline constexpr int kLegendCells = 16;
// A legend cell of this colour (Windows RGB) gets white text; any other its inverse.
inline constexpr int32_t kGreyCell = 0x808080;
inline constexpr int32_t kWhiteRgb = 0xFFFFFF;

// The unit chosen after a run from the largest value (µV/m).
int ChooseDisplayUnit(double maximumMicroVolt);

// A field value (µV/m) in a unit: "0.0#####" of the value (divided by 1000 for mV/m); when that
// reads back as 0, the general number form with a leading blank for a value that is not negative;
// then "uV/m" or "mV/m". A value that is not finite gives the empty text.
std::string FormatFieldValue(double microVolt, int unit);

struct LegendCell {
    std::string caption;
    int32_t textRgb = 0;
};
// The 16 cells from the range (µV/m): cell k shows min + k (max - min) / 15 in the unit; the text
// colour reads on the cell's colour.
std::array<LegendCell, kLegendCells> FieldLegend(double minimumMicroVolt, double maximumMicroVolt,
                                                 int unit,
                                                 const std::array<int32_t, kLegendCells>& colours);
int32_t LegendTextRgb(int32_t cellRgb);

// The kernel draws in the colours of its palette: the palette index nearest a Windows RGB colour
// (red in the low byte), which is what the engine's colour table holds.
int32_t NearestPaletteColour(int32_t windowsRgb);
std::array<int32_t, kLegendCells> PaletteColours(const std::array<int32_t, kLegendCells>& rgb);

}  // namespace qor::em
