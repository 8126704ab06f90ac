// The viewer's settings in the suite's profile file, section "QORDIAGR":
//   Grid=1        grid lines shown (0: hidden)
//   Points=0      sample points marked (1: marked)
//   AutoReload=1  the file is read again when the next run rewrites it (0: only on request)
//   Color#n=RGB   colour of trace n (0-based) as decimal 0xRRGGBB, like the suite's "Colors"
// Only a setting the user changes is written, and only that key; a viewer started without a
// profile writes nothing.
#pragma once

#include <QColor>
#include <optional>
#include <string>
#include <vector>

namespace qor::diagram {

inline constexpr const char* kProfileSection = "QORDIAGR";

struct ViewerSettings {
    bool grid = true;
    bool points = false;
    bool autoReload = true;
    std::vector<QColor> traceColours;  // invalid colours: the default palette
};

ViewerSettings ReadSettings(const std::string& profile, std::size_t traces);

// Each writes its one key; false when the profile could not be written (or there is none).
bool WriteGrid(const std::string& profile, bool on);
bool WritePoints(const std::string& profile, bool on);
bool WriteAutoReload(const std::string& profile, bool on);
bool WriteTraceColour(const std::string& profile, std::size_t trace, const QColor& colour);

}  // namespace qor::diagram
