/*
 * Turns field strengths held in microvolts per metre into legend and label text, and picks legend
 * text colours and palette indices. ChooseDisplayUnit picks the unit from the largest value.
 * FieldLegend then uses FormatFieldValue for each cell's caption and LegendTextRgb for its text
 * colour. PaletteColours maps each legend colour to its nearest palette entry.
 */
#include "qor/em/field_display.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"

namespace qor::em {

namespace {

constexpr double kMicroPerMilli = 1000;

}  // namespace

// Switches to millivolts only when the largest value exceeds kMilliVoltAboveMicroVolt; a value
// equal to the threshold stays in microvolts.
int ChooseDisplayUnit(double maximumMicroVolt) {
    return maximumMicroVolt > kMilliVoltAboveMicroVolt ? kMilliVolt : kMicroVolt;
}

std::string FormatFieldValue(double microVolt, int unit) {
    // NaN or infinite values give an empty caption rather than a number.
    if (!std::isfinite(microVolt)) return {};
    const double shown = unit == kMilliVolt ? microVolt / kMicroPerMilli : microVolt;
    std::string text = frontend::TrimBlanks(frontend::FormatNumber(shown, "0.0#####"));
    // A nonzero value too small for six decimals prints as zero, so it falls back to the general
    // format. Non-negative values get a leading space so they line up with negative ones.
    if (frontend::TextToNumber(text) == 0)
        text = (shown < 0 ? "" : " ") + frontend::GeneralNumber(shown);
    return text + (unit == kMilliVolt ? "mV/m" : "uV/m");
}

int32_t LegendTextRgb(int32_t cellRgb) {
    // Grey cells get white text; any other cell gets kWhiteRgb minus its own colour.
    return cellRgb == kGreyCell ? kWhiteRgb : kWhiteRgb - cellRgb;
}

int32_t NearestPaletteColour(int32_t windowsRgb) {
    constexpr int kPaletteSize = 256;
    // The input has red in the low byte, while the palette entries below have red in the high
    // byte.
    const int r = windowsRgb & 0xFF, g = (windowsRgb >> 8) & 0xFF, b = (windowsRgb >> 16) & 0xFF;
    int32_t best = 0;
    // A negative value means no candidate yet, so index 0 is always taken first.
    long bestDistance = -1;
    for (int32_t i = 0; i < kPaletteSize; ++i) {
        const int32_t p = G_PaletteRgb(i);  // 0xRRGGBB
        const long dr = ((p >> 16) & 0xFF) - r, dg = ((p >> 8) & 0xFF) - g, db = (p & 0xFF) - b;
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when two palette entries are equally close.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::array<int32_t, kLegendCells> PaletteColours(const std::array<int32_t, kLegendCells>& rgb) {
    std::array<int32_t, kLegendCells> out{};
    for (size_t k = 0; k < out.size(); ++k) out[k] = NearestPaletteColour(rgb[k]);
    return out;
}

std::array<LegendCell, kLegendCells> FieldLegend(double minimumMicroVolt, double maximumMicroVolt,
                                                 int unit,
                                                 const std::array<int32_t, kLegendCells>& colours) {
    std::array<LegendCell, kLegendCells> cells;
    // Dividing by one less than the cell count makes the last cell land exactly on the maximum.
    // With four cells, 0 to 30 gives 0, 10, 20, 30. Equal bounds give a zero step and the same
    // caption in every cell.
    const double step = (maximumMicroVolt - minimumMicroVolt) / (kLegendCells - 1);
    for (int k = 0; k < kLegendCells; ++k) {
        auto& c = cells[static_cast<size_t>(k)];
        c.caption = FormatFieldValue(minimumMicroVolt + k * step, unit);
        c.textRgb = LegendTextRgb(colours[static_cast<size_t>(k)]);
    }
    return cells;
}

}  // namespace qor::em
