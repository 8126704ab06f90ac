#include "qor/thermal/thermal_texts.h"

#include <algorithm>
#include <cctype>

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

constexpr std::array<std::string_view, kPackageTypes> kPackageNames = {
    "Chip Carrier Ceramic",
    "Chip Carrier Metallic",
    "Chip Carrier Plastic",
    "Cylindrical Type Ceramic",
    "Cylindrical Type Metallic",
    "Cylindrical Type Plastic",
    "Disk Button Ceramic",
    "Disk Button Metallic",
    "Disk Button Plastic",
    "Ball Grid Array Ceramic",
    "Clamped Package Metallic",
    "Clamped Package Plastic",
    "Ball Grid Array Plastic",
    "Flange Mount Metallic",
    "Flange Mount Plastic",
    "Fiber Optic Ceramic",
    "Fiber Optic Metallic",
    "Fiber Optic Plastic",
    "Flatpack (SMD) Ceramic",
    "Flatpack (SMD) Metallic",
    "Flatpack (SMD) Plastic",
    "Grid Array (PGA) Ceramic",
    "Grid Array (PGA) Metallic",
    "Grid Array (PGA) Plastic",
    "In-line Package (SIL) Ceramic",
    "In-line Package (SIL) Metallic",
    "In-line Package (SIL) Plastic",
    "In-line Package (DIL) Ceramic",
    "In-line Package (DIL) Metallic",
    "In-line Package (DIL) Plastic",
    "Long Form (2PIN) Ceramic",
    "Long Form (2PIN) Metallic",
    "Long Form (2PIN) Plastic",
    "Press Fit Ceramic",
    "Press Fit Metallic",
    "Press Fit Plastic",
    "Post/ Stud Mount Ceramic",
    "Post/ Stud Mount Metallic",
    "Post/ Stud Mount Plastic",
    "Small Outline Ceramic",
    "Small Outline Metallic",
    "Small Outline Plastic",
    "Special Shape Ceramic",
    "Special Shape Metallic",
    "Special Shape Plastic",
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

int32_t ColourIndex(int32_t rgb) {
    for (const PaletteEntry& e : kPalette)
        if (e.rgb == rgb) return e.index;
    return 0;
}

ColourTable ColourIndexTable(const ColourTable& colours) {
    ColourTable indexes{};
    std::transform(colours.begin(), colours.end(), indexes.begin(), ColourIndex);
    return indexes;
}

int32_t LegendTextColour(int32_t rgb) {
    return rgb == kMidGrey ? kWhite : kWhite - (rgb & kWhite);
}

double InUnit(double celsius, int temperatureUnit) {
    return temperatureUnit == frontend::kFahrenheit ? celsius * 9 / 5 + 32 : celsius;
}

double FromUnit(double value, int temperatureUnit) {
    return temperatureUnit == frontend::kFahrenheit ? (value - 32) * 5 / 9 : value;
}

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

const std::array<std::string_view, kPackageTypes>& PackageNames() {
    return kPackageNames;
}

int32_t NormalizedPackageCode(int32_t code) {
    constexpr int32_t kOlder[] = {0, 39, 36, 30, 33, 42, 15};  // codes 1 to 6
    if (code >= 1 && code <= 6) return kOlder[code];
    if (code < kFirstPackageCode || code > kLastPackageCode) return kLastPackageCode;
    return code;
}

std::array<std::string, 4> RowCells(const ComponentRow& row) {
    return {row.name, row.known ? "Fnd." : "Msg.", row.known && !row.changed ? "X" : "",
            row.changed ? "X" : ""};
}

void SortRows(std::vector<ComponentRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ComponentRow& a, const ComponentRow& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        if (la != lb) return la < lb;
        return a.component < b.component;
    });
}

}  // namespace qor::thermal
