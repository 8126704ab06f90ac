// The steps of a piecewise-linear source as the PWL dialog edits them: the step count, typed
// values, the display window, the ".pwl" file (one "time,voltage" per line) and the time-order
// check of Accept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"
#include "qor/si/sim_nodes.h"

namespace qor::si {

inline constexpr int kMaxPwlSteps = 2000;
// Accept's message code for a time smaller than the one before.
inline constexpr int kIncorrectTimeCode = 308;

// A typed or read value: trimmed, its first comma read as a decimal point, engineering text with
// an SI prefix as written ("500m" is 0.5, "1f" is 1e-15). nullopt for a value that is not finite.
std::optional<double> ParseStepValue(std::string_view text);

// Resizes the steps to a typed count (1 to 2000, rounded to the nearest integer, halves to even),
// keeping the steps in front and adding zeroed ones; every step gets the driver's net and node.
// False (nothing changed) for any other count.
bool ResizeSteps(std::vector<PwlStep>& steps, double count, int32_t net, int32_t node);

// The display window from a range of selected grid rows (row 0, the header, counts as time 0):
// the first step's DisplayStart and DisplayEnd become the times of the first and last row. False
// when the range is not ascending, a row has no step, or there is no step.
bool SetDisplayWindow(std::vector<PwlStep>& steps, int firstRow, int lastRow);

struct PwlFileRead {
    std::vector<PwlStep> steps;
    int refused = 0;  // lines whose time or voltage is not finite
};
// The steps of a .pwl text: per line the first two comma-separated fields as time and voltage;
// empty lines and lines with fewer than two fields are skipped; file order is kept.
PwlFileRead ParsePwlText(std::string_view text, int32_t net, int32_t node);
// Reads a .pwl file; nullopt (with the read message shown) when it cannot be read.
std::optional<PwlFileRead> ReadPwlFile(frontend::FileAccess& files, const std::string& path,
                                       int32_t net, int32_t node);

// The number (from 2) of the first step whose time is smaller than the step before; 0 when the
// times never decrease.
int FirstDecreasingStep(const std::vector<PwlStep>& steps);
// Accept's check: reports code 308 naming the first decreasing step and answers false, else true.
bool CheckStepTimes(const std::vector<PwlStep>& steps, frontend::Messages& messages);

}  // namespace qor::si
