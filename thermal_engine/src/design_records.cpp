/*
 * Saves and loads the design's thermal analysis parameters as a named database record: a packed
 * ThermoHeader followed by one ThermoComponent per component. saveParameters writes only the
 * newest layout, "THERMO_C", and then deletes the two older names. loadParameters takes THERMO_C,
 * else THERMO_B, else THERMO_A, using the shorter header or component size of an older layout.
 * headerOf and recordOf copy engine state into records; applyHeader and applyComponent copy it
 * back and zero what an older layout lacks.
 */
#include "design_records.h"

#include <cstring>
#include <vector>

#include "qor/engine/board_model.h"
#include "qor/kernel/kernel.h"

namespace qor::thm {

using namespace qor::engine;
namespace {

constexpr const char* kNewest = "THERMO_C";
constexpr const char* kOlder = "THERMO_B";
constexpr const char* kOldest = "THERMO_A";

ThermoHeader headerOf(const ThermalEngine& s, std::int32_t count) {
    ThermoHeader h{};
    h.componentCount = count;
    h.ambientC = s.ambientC;
    h.boardThicknessMm = s.boardProperties.boardThicknessMm;
    h.insulatorConductivityWPerMK = s.boardProperties.insulatorConductivityWPerMK;
    h.copperThicknessMm = s.boardProperties.copperThicknessMm;
    h.copperFractionPercent = s.boardProperties.copperFractionPercent;
    h.emissivity = s.boardProperties.emissivity;
    h.orientation = s.boardProperties.orientation;
    h.coolingDirection = s.cooling.direction;
    h.airVelocityMPerS = s.cooling.airVelocityMPerS;
    h.scaleMode = s.display.scaleMode;
    h.windowOn = s.display.windowOn;
    h.windowLowerFiftieths = s.display.windowLower;
    h.windowUpperFiftieths = s.display.windowUpper;
    h.isothermDensityFiftieths = s.display.isolineDensity;
    h.fanDistanceMm = s.cooling.fanDistanceMm;
    return h;
}

// Fan distance, absent from older headers, is set to zero rather than kept from the current state.
void applyHeader(ThermalEngine& s, const ThermoHeader& h, bool withFan) {
    s.ambientC = h.ambientC;
    s.boardProperties.boardThicknessMm = h.boardThicknessMm;
    s.boardProperties.insulatorConductivityWPerMK = h.insulatorConductivityWPerMK;
    s.boardProperties.copperThicknessMm = h.copperThicknessMm;
    s.boardProperties.copperFractionPercent = h.copperFractionPercent;
    s.boardProperties.emissivity = h.emissivity;
    s.boardProperties.orientation = h.orientation;
    s.cooling.direction = h.coolingDirection;
    s.cooling.airVelocityMPerS = h.airVelocityMPerS;
    s.display.scaleMode = h.scaleMode;
    s.display.windowOn = h.windowOn;
    s.display.windowLower = h.windowLowerFiftieths;
    s.display.windowUpper = h.windowUpperFiftieths;
    s.display.isolineDensity = h.isothermDensityFiftieths;
    s.cooling.fanDistanceMm = withFan ? h.fanDistanceMm : 0;
}

ThermoComponent recordOf(const ComponentSlot& slot) {
    const ComponentParameters& p = slot.parameters;
    ThermoComponent r{};
    r.index = slot.index;
    r.packageType = p.packageType;
    r.minPowerW = p.minPowerW;
    r.maxPowerW = p.maxPowerW;
    r.junctionCaseCPerW = p.junctionCaseCPerW;
    r.caseAirCPerW = p.caseAirCPerW;
    r.dutyCyclePercent = p.dutyCyclePercent;
    r.fanSpeed = p.fanSpeed;
    r.heatsinkCPerW = p.heatsinkCPerW;
    r.interfaceCPerW = p.interfaceCPerW;
    r.fanOn = p.fanOn;
    r.heatsinkOn = p.heatsinkOn;
    r.interfaceOn = p.interfaceOn;
    return r;
}

void applyComponent(ThermalEngine& s, const ThermoComponent& r, bool withCoolingAids) {
    const std::int32_t slotNumber = slotOfIndex(s, r.index);
    if (!slotNumber) return;  // the component is no longer in the design
    ComponentParameters& p = componentSlots(s)[slotNumber].parameters;
    SlotIndexEntry& entry = slotIndexMap(s)[r.index];
    // Only the six library-derived values decide changed; differences in cooling aids do not mark
    // a component changed.
    entry.changed = p.packageType != r.packageType || p.minPowerW != r.minPowerW ||
                    p.maxPowerW != r.maxPowerW || p.junctionCaseCPerW != r.junctionCaseCPerW ||
                    p.caseAirCPerW != r.caseAirCPerW || p.dutyCyclePercent != r.dutyCyclePercent;
    p.packageType = r.packageType;
    p.minPowerW = r.minPowerW;
    p.maxPowerW = r.maxPowerW;
    p.junctionCaseCPerW = r.junctionCaseCPerW;
    p.caseAirCPerW = r.caseAirCPerW;
    p.dutyCyclePercent = r.dutyCyclePercent;
    // Without cooling aids (THERMO_A), the aid fields are cleared.
    p.fanSpeed = withCoolingAids ? r.fanSpeed : 0;
    p.heatsinkCPerW = withCoolingAids ? r.heatsinkCPerW : 0;
    p.interfaceCPerW = withCoolingAids ? r.interfaceCPerW : 0;
    p.fanOn = withCoolingAids ? r.fanOn : 0;
    p.heatsinkOn = withCoolingAids ? r.heatsinkOn : 0;
    p.interfaceOn = withCoolingAids ? r.interfaceOn : 0;
}

}  // namespace

// The new record is built whole and written with one write; the previous records stay until it
// is complete, so a failed save loses nothing.
std::int32_t saveParameters(ThermalEngine& s) {
    const std::int32_t map = DB_FileMap();
    if (!map) return 0;
    const std::int32_t count = usableSlots(s);
    std::vector<ThermoComponent> records;
    // Components with package type 0 are left out of the record.
    for (std::int32_t i = 1; i <= count; ++i)
        if (componentSlots(s)[i].parameters.packageType != 0)
            records.push_back(recordOf(componentSlots(s)[i]));
    const std::size_t size = sizeof(ThermoHeader) + sizeof(ThermoComponent) * records.size();
    // Records of 4 MiB or more are refused; the header takes 92 bytes and each component 72.
    if (size >= kMaxRecordBytes) return 0;
    std::vector<unsigned char> bytes(size);
    const ThermoHeader header = headerOf(s, static_cast<std::int32_t>(records.size()));
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!records.empty())
        std::memcpy(bytes.data() + sizeof header, records.data(),
                    sizeof(ThermoComponent) * records.size());

    // An existing THERMO_C is overwritten. Only a record created here is deleted again if the
    // write falls short.
    std::int32_t handle = OM_FindName(map, kNewest);
    const bool created = handle == 0;
    if (created) handle = F_CreateFile(0, kNewest);
    if (!handle) return 0;
    const auto length = static_cast<std::int32_t>(size);
    F_Seek(handle, 0, 0);
    if (F_Write(handle, bytes.data(), length) != length) {
        if (created) OM_Delete(map, handle);
        return 0;
    }
    // A longer previous record is cut to the new length.
    if (!F_SetLength(handle, length)) return 0;
    // Older records are deleted only after the new one has been written and sized.
    for (const char* older : {kOldest, kOlder})
        if (const std::int32_t old = OM_FindName(map, older)) OM_Delete(map, old);
    return 1;
}

std::int32_t loadParameters(ThermalEngine& s) {
    const std::int32_t map = DB_FileMap();
    if (!map) return 0;
    // Version 3 is THERMO_C, 2 is THERMO_B and 1 is THERMO_A.
    int version = 3;
    std::int32_t handle = OM_FindName(map, kNewest);
    if (!handle) {
        version = 2;
        handle = OM_FindName(map, kOlder);
    }
    if (!handle) {
        version = 1;
        handle = OM_FindName(map, kOldest);
    }
    // A design with no record keeps the current parameters and reports success.
    if (!handle) return 1;

    F_Seek(handle, 0, 0);
    ThermoHeader header{};
    // Older layouts have an 88-byte header; the zeroed header then leaves fanDistanceMm at 0.
    const auto headerBytes =
        static_cast<std::int32_t>(version == 3 ? sizeof(ThermoHeader) : kOlderHeaderBytes);
    if (F_Read(handle, &header, headerBytes) != headerBytes) return 0;
    applyHeader(s, header, version == 3);
    // THERMO_A components are 44 bytes and end before fanSpeed; reading into a zeroed record
    // leaves the aid fields at 0.
    const auto recordBytes =
        static_cast<std::int32_t>(version == 1 ? kOldestComponentBytes : sizeof(ThermoComponent));
    // A short read returns 0, but the header and components already applied stay applied.
    for (std::int32_t i = 1; i <= header.componentCount; ++i) {
        ThermoComponent record{};
        if (F_Read(handle, &record, recordBytes) != recordBytes) return 0;
        applyComponent(s, record, version != 1);
    }
    return 1;
}

}  // namespace qor::thm
