// The thermal window's rules without widgets: the colour index table the engine draws with, the
// legend's captions and text colours, the temperature read-out, the package types and the lines
// of the component table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::thermal {

using ColourTable = std::array<int32_t, 16>;

// The kernel palette index of a Windows RGB number (0xBBGGRR): the 16 standard colours map to
// their palette entries, any other value to 0 (black).
int32_t ColourIndex(int32_t rgb);
// The colour index table of a colour table, cell by cell.
ColourTable ColourIndexTable(const ColourTable& colours);

// The text colour of a legend cell: the complement of its colour, white on mid grey.
int32_t LegendTextColour(int32_t rgb);

// The legend's 16 captions from the engine's colour scale (minimum and step per colour in
// fiftieths of a degree Celsius), in a temperature unit (1 Centigrade, 0 Fahrenheit): each the
// shortest decimal text, cut to six characters; cell 0 is the coldest.
std::array<std::string, 16> LegendCaptions(int32_t minimumFiftieths, int32_t stepFiftieths,
                                           int temperatureUnit);

// A temperature in the unit: Celsius, or Fahrenheit (C x 9 / 5 + 32).
double InUnit(double celsius, int temperatureUnit);
// A typed temperature in the unit, in Celsius.
double FromUnit(double value, int temperatureUnit);

// The read-out under the pointer from THM_A_TemperatureGet's result: 1 on a component
// ("Comp. U1: 41.20 degC Junction: 55.00 degC"), 2 on the board ("Board: 30.10 degC"), otherwise
// empty.
std::string ReadoutText(int result, std::string_view componentName, double temperatureC,
                        double junctionC, int temperatureUnit);

// ---- Package types
// --------------------------------------------------------------------------------

inline constexpr int kFirstPackageCode = 10;
inline constexpr int kLastPackageCode = 54;
inline constexpr int kPackageTypes = kLastPackageCode - kFirstPackageCode + 1;
// The package names in list order; the n-th has the code n + 10.
const std::array<std::string_view, kPackageTypes>& PackageNames();
// A stored code in the present form: the older codes 1 to 6 map to their new codes, any other
// code outside 10 to 54 to 54 (special shape, plastic).
int32_t NormalizedPackageCode(int32_t code);

// ---- The component table
// -------------------------------------------------------------------------

struct ComponentRow {
    int32_t component = 0;  // the database index
    std::string name;
    bool known = false;    // its device was found in a library
    bool changed = false;  // the user changed its parameters
};
// The four cells of a row: name, "Fnd." or "Msg.", "X" when set from the library (known and not
// changed), "X" when set by the user.
std::array<std::string, 4> RowCells(const ComponentRow& row);
// Sorted as a sorted list box does: by name without regard to case, then by index.
void SortRows(std::vector<ComponentRow>& rows);

}  // namespace qor::thermal
