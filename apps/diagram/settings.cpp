/*
 * Reads the viewer's flags and per-trace colours from its profile section through the profile
 * helpers, and writes back one key per changed setting. An empty profile path yields the defaults
 * on reading and false on writing.
 */
#include "settings.h"

#include <charconv>
#include <string_view>

#include "qor/platform/profile.h"

namespace qor::diagram {
namespace {

// A missing colour key reads as -1, outside the accepted 0..0xFFFFFF, so the trace keeps an
// invalid colour and uses the palette.
constexpr int kNoValue = -1;
constexpr int kLargestRgb = 0xFFFFFF;

std::string colourKey(std::size_t trace) {
    return "Color#" + std::to_string(trace);
}

// Flags are stored as "1" or "0"; reading treats any non-zero integer as on.
bool writeFlag(const std::string& profile, std::string_view key, bool on) {
    if (profile.empty()) return false;
    return qor::profile::writeString(profile, kProfileSection, key, on ? "1" : "0");
}

}  // namespace

ViewerSettings ReadSettings(const std::string& profile, std::size_t traces) {
    ViewerSettings s;
    if (profile.empty()) return s;
    s.grid = qor::profile::readInt(profile, kProfileSection, "Grid", 1) != 0;
    s.points = qor::profile::readInt(profile, kProfileSection, "Points", 0) != 0;
    s.autoReload = qor::profile::readInt(profile, kProfileSection, "AutoReload", 1) != 0;
    s.traceColours.resize(traces);
    for (std::size_t k = 0; k < traces; ++k) {
        const int rgb = qor::profile::readInt(profile, kProfileSection, colourKey(k), kNoValue);
        if (rgb >= 0 && rgb <= kLargestRgb) s.traceColours[k] = QColor::fromRgb(QRgb(rgb));
    }
    return s;
}

bool WriteGrid(const std::string& profile, bool on) {
    return writeFlag(profile, "Grid", on);
}

bool WritePoints(const std::string& profile, bool on) {
    return writeFlag(profile, "Points", on);
}

bool WriteAutoReload(const std::string& profile, bool on) {
    return writeFlag(profile, "AutoReload", on);
}

bool WriteTraceColour(const std::string& profile, std::size_t trace, const QColor& colour) {
    if (profile.empty() || !colour.isValid()) return false;
    // The mask drops alpha and the colour is stored in decimal, e.g. 255,0,0 becomes 16711680.
    const int rgb = static_cast<int>(colour.rgb() & 0xFFFFFFu);
    return qor::profile::writeString(profile, kProfileSection, colourKey(trace),
                                     std::to_string(rgb));
}

}  // namespace qor::diagram
