#include "qor/em/field_display.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"

namespace qor::em {

namespace {

constexpr double kMicroPerMilli = 1000;

}  // namespace

int ChooseDisplayUnit(double maximumMicroVolt) {
    return maximumMicroVolt > kMilliVoltAboveMicroVolt ? kMilliVolt : kMicroVolt;
}

std::string FormatFieldValue(double microVolt, int unit) {
    if (!std::isfinite(microVolt)) return {};
    const double shown = unit == kMilliVolt ? microVolt / kMicroPerMilli : microVolt;
    std::string text = frontend::TrimBlanks(frontend::FormatNumber(shown, "0.0#####"));
    if (frontend::TextToNumber(text) == 0)
        text = (shown < 0 ? "" : " ") + frontend::GeneralNumber(shown);
    return text + (unit == kMilliVolt ? "mV/m" : "uV/m");
}

int32_t LegendTextRgb(int32_t cellRgb) {
    return cellRgb == kGreyCell ? kWhiteRgb : kWhiteRgb - cellRgb;
}

std::array<LegendCell, kLegendCells> FieldLegend(double minimumMicroVolt, double maximumMicroVolt,
                                                 int unit,
                                                 const std::array<int32_t, kLegendCells>& colours) {
    std::array<LegendCell, kLegendCells> cells;
    const double step = (maximumMicroVolt - minimumMicroVolt) / (kLegendCells - 1);
    for (int k = 0; k < kLegendCells; ++k) {
        auto& c = cells[static_cast<size_t>(k)];
        c.caption = FormatFieldValue(minimumMicroVolt + k * step, unit);
        c.textRgb = LegendTextRgb(colours[static_cast<size_t>(k)]);
    }
    return cells;
}

}  // namespace qor::em
