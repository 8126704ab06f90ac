/*
 * Copies solver results out of the engine's component slots for C++ callers. Both slot readers
 * build each entry with resultOfSlot, which combines the slot's parameters and temperatures with
 * the known and changed flags from the slot index map. Slots are numbered from 1, and slotOfIndex
 * returns 0 for a component with no slot. Exceptions become an empty answer at the noexcept
 * boundary.
 */
#include "qor/thermal/component_results.h"

#include "board_model.h"
#include "engine_state.h"
#include "library_compiler.h"

namespace qor::thm {
namespace {

ComponentResult resultOfSlot(EngineState& s, const ComponentSlot& slot) {
    ComponentResult r;
    r.index = slot.index;
    if (const char* name = deviceName(s, slot)) r.deviceName = name;
    const SlotIndexEntry& entry = slotIndexMap(s)[slot.index];
    r.known = entry.known != 0;
    r.changed = entry.changed != 0;
    r.parameters = slot.parameters;
    r.packageName = std::string(packageTypeName(slot.parameters.packageType));
    r.caseC = slot.caseNewC;
    r.junctionC = slot.junctionC;
    return r;
}

}  // namespace

std::optional<ComponentResult> componentResult(std::int32_t index) noexcept {
    try {
        EngineState& s = engine();
        const std::int32_t slot = slotOfIndex(s, index);
        if (!slot) return std::nullopt;
        return resultOfSlot(s, componentSlots(s)[slot]);
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<ComponentResult> componentResults() noexcept {
    try {
        EngineState& s = engine();
        std::vector<ComponentResult> results;
        const std::int32_t count = usableSlots(s);
        results.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 1; i <= count; ++i)
            results.push_back(resultOfSlot(s, componentSlots(s)[i]));
        return results;
    } catch (...) {
        return {};
    }
}

std::optional<BoardRange> boardRange() noexcept {
    const EngineState& s = engine();
    // There is no range before the raster exists or an analysis pass has run, or when the minimum
    // exceeds the maximum. Values are stored in fiftieths of a degree, so 1500 becomes 30.0 °C.
    if (!rasterReady(s) || s.analysisPasses == 0 || s.boardMinFiftieths > s.boardMaxFiftieths)
        return std::nullopt;
    return BoardRange{s.boardMinFiftieths / 50.0, s.boardMaxFiftieths / 50.0};
}

}  // namespace qor::thm
