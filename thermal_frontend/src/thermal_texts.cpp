/*
 * Text and colour helpers shared by the thermal views. They map RGB colours to the kernel's
 * palette indexes, pick legend text colours, convert between Celsius and the display unit, write
 * legend captions and pointer readouts, and prepare component table rows. Temperatures arrive from
 * the engine in Celsius, or in fiftieths of a degree for the colour scale, and are converted to
 * the chosen unit only when written. No state is kept apart from the package name table built on
 * first use.
 */
#include "qor/thermal/thermal_texts.h"

#include <algorithm>
#include <cctype>

#include "library_tools.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"

namespace qor::thermal {

namespace {

struct PaletteEntry {
    int32_t rgb;
    int32_t index;
};

// The standard colours as Windows RGB numbers with their kernel palette indexes.
constexpr PaletteEntry kPalette[] = {
    {0x000000, 0},  {0x000080, 1},  {0x008000, 2},  {0x008080, 3},  {0x800000, 4},  {0x800080, 5},
    {0x808000, 6},  {0x808080, 7},  {0xC0C0C0, 8},  {0x0000FF, 9},  {0x00FF00, 10}, {0x00FFFF, 11},
    {0xFF0000, 12}, {0xFF00FF, 13}, {0xFFFF00, 14}, {0xFFFFFF, 15},
};

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kMidGrey = 0x808080;
constexpr double kFiftieths = 50.0;
constexpr size_t kLegendCaptionChars = 6;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Linear search over the sixteen standard colours; any other RGB value maps to index 0.
int32_t ColourIndex(int32_t rgb) {
    for (const PaletteEntry& e : kPalette)
        if (e.rgb == rgb) return e.index;
    return 0;
}

// Converts each configured colour in place order, so cell i of the result is the palette index of
// colour i.
ColourTable ColourIndexTable(const ColourTable& colours) {
    ColourTable indexes{};
    std::transform(colours.begin(), colours.end(), indexes.begin(), ColourIndex);
    return indexes;
}

// Legend text uses the complement of its cell colour, e.g. 0x000080 gives 0xFFFF7F. Mid grey would
// give 0x7F7F7F, almost the same grey, so it gets white instead.
int32_t LegendTextColour(int32_t rgb) {
    return rgb == kMidGrey ? kWhite : kWhite - (rgb & kWhite);
}

// Celsius to the display unit: 100 gives 212 in Fahrenheit and stays 100 in Centigrade.
double InUnit(double celsius, int temperatureUnit) {
    return temperatureUnit == frontend::kFahrenheit ? celsius * 9 / 5 + 32 : celsius;
}

// The inverse of InUnit: 212 in Fahrenheit gives 100.
double FromUnit(double value, int temperatureUnit) {
    return temperatureUnit == frontend::kFahrenheit ? (value - 32) * 5 / 9 : value;
}

// Sixteen captions start at the scale minimum and rise one step each. A minimum of 1000 and a step
// of 250 fiftieths give 20, 25 … 95 in Centigrade, or 68, 77 … in Fahrenheit. Each caption is cut
// to six characters.
std::array<std::string, 16> LegendCaptions(int32_t minimumFiftieths, int32_t stepFiftieths,
                                           int temperatureUnit) {
    std::array<std::string, 16> captions;
    const double step = stepFiftieths / kFiftieths;
    double t = minimumFiftieths / kFiftieths;
    for (std::string& caption : captions) {
        // The general number format writes no sign position (a negative value keeps its minus).
        caption =
            frontend::GeneralNumber(InUnit(t, temperatureUnit)).substr(0, kLegendCaptionChars);
        t += step;
    }
    return captions;
}

// Result 1 means the point lies on a component and shows its case and junction temperatures; 2
// means the bare board. Any other result gives an empty readout.
std::string ReadoutText(int result, std::string_view componentName, double temperatureC,
                        double junctionC, int temperatureUnit) {
    using frontend::TemperatureText;
    const std::string_view deg = frontend::kDegreeSign;
    if (result == 1)
        return frontend::LocalText("Comp. ", 3933) + std::string(componentName) + ": " +
               TemperatureText(temperatureC, temperatureUnit, deg) +
               frontend::LocalText(" Junction: ", 3956) +
               TemperatureText(junctionC, temperatureUnit, deg);
    if (result == 2)
        return frontend::LocalText("Board: ", 3922) +
               TemperatureText(temperatureC, temperatureUnit, deg);
    return {};
}

// The package names and codes are the library tools' own: one table for the viewer, the
// component parameter dialog and the component table.
const std::array<std::string_view, kPackageTypes>& PackageNames() {
    // Built once on first call. Slots past the end of the library's list stay empty, and library
    // names beyond kPackageTypes are dropped.
    static const std::array<std::string_view, kPackageTypes> names = [] {
        std::array<std::string_view, kPackageTypes> shown{};
        const std::vector<std::string>& all = LibraryPackageNames();
        for (size_t i = 0; i < shown.size() && i < all.size(); ++i) shown[i] = all[i];
        return shown;
    }();
    return names;
}

int32_t NormalizedPackageCode(int32_t code) {
    return LibraryPackageCode(code);
}

// The columns are the name, "Fnd." or "Msg.", an X when the component is found and unchanged, and
// an X when it is changed.
std::array<std::string, 4> RowCells(const ComponentRow& row) {
    return {row.name, row.known ? "Fnd." : "Msg.", row.known && !row.changed ? "X" : "",
            row.changed ? "X" : ""};
}

void SortRows(std::vector<ComponentRow>& rows) {
    // Orders rows by name without regard to case; equal names fall back to the component number,
    // and the stable sort keeps full ties in place.
    std::stable_sort(rows.begin(), rows.end(), [](const ComponentRow& a, const ComponentRow& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        if (la != lb) return la < lb;
        return a.component < b.component;
    });
}

}  // namespace qor::thermal
