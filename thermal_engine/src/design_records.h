// The analysis parameters of a design, kept in its named records "THERMO_A", "THERMO_B" and
// "THERMO_C" (newest). Only "THERMO_C" is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "thermal_engine.h"

namespace qor::thm {

#pragma pack(push, 4)

// Header of "THERMO_C"; "THERMO_A" and "THERMO_B" end before fanDistanceMm (88 bytes).
struct ThermoHeader {
    // Number of ThermoComponent records that follow the header.
    std::int32_t componentCount;
    double ambientC;
    double boardThicknessMm;
    double insulatorConductivityWPerMK;
    double copperThicknessMm;
    double copperFractionPercent;
    double emissivity;
    // With 4-byte packing, int32 fields sit between doubles without padding.
    std::int32_t orientation;
    std::int32_t coolingDirection;
    double airVelocityMPerS;
    std::int32_t scaleMode;
    std::int32_t windowOn;
    // Temperatures here are in fiftieths of a degree.
    std::int32_t windowLowerFiftieths;
    std::int32_t windowUpperFiftieths;
    std::int32_t isothermDensityFiftieths;
    // The last 4 bytes; the 88-byte older headers stop just before this field.
    std::int32_t fanDistanceMm;
};

// Component record of "THERMO_C" and "THERMO_B"; "THERMO_A" ends before fanSpeed (44 bytes).
struct ThermoComponent {
    // Host database component index, mapped to a slot on load.
    std::int32_t index;
    std::int32_t packageType;
    double minPowerW;
    double maxPowerW;
    double junctionCaseCPerW;
    double caseAirCPerW;
    std::int32_t dutyCyclePercent;
    // Offset 44, where the 44-byte THERMO_A record stops.
    double fanSpeed;
    double heatsinkCPerW;
    double interfaceCPerW;
    // Single-byte flags copied to and from the component's on settings.
    std::uint8_t fanOn;
    std::uint8_t heatsinkOn;
    std::uint8_t interfaceOn;
    // Pads the record to 72 bytes.
    std::uint8_t unused;
};

#pragma pack(pop)

// These asserts pin the stored layout, so any change of field, type or packing fails to compile
// instead of misreading existing records.
static_assert(sizeof(ThermoHeader) == 92);
static_assert(offsetof(ThermoHeader, componentCount) == 0);
static_assert(offsetof(ThermoHeader, ambientC) == 4);
static_assert(offsetof(ThermoHeader, boardThicknessMm) == 12);
static_assert(offsetof(ThermoHeader, insulatorConductivityWPerMK) == 20);
static_assert(offsetof(ThermoHeader, copperThicknessMm) == 28);
static_assert(offsetof(ThermoHeader, copperFractionPercent) == 36);
static_assert(offsetof(ThermoHeader, emissivity) == 44);
static_assert(offsetof(ThermoHeader, orientation) == 52);
static_assert(offsetof(ThermoHeader, coolingDirection) == 56);
static_assert(offsetof(ThermoHeader, airVelocityMPerS) == 60);
static_assert(offsetof(ThermoHeader, scaleMode) == 68);
static_assert(offsetof(ThermoHeader, windowOn) == 72);
static_assert(offsetof(ThermoHeader, windowLowerFiftieths) == 76);
static_assert(offsetof(ThermoHeader, windowUpperFiftieths) == 80);
static_assert(offsetof(ThermoHeader, isothermDensityFiftieths) == 84);
static_assert(offsetof(ThermoHeader, fanDistanceMm) == 88);

static_assert(sizeof(ThermoComponent) == 72);
static_assert(offsetof(ThermoComponent, index) == 0);
static_assert(offsetof(ThermoComponent, packageType) == 4);
static_assert(offsetof(ThermoComponent, minPowerW) == 8);
static_assert(offsetof(ThermoComponent, maxPowerW) == 16);
static_assert(offsetof(ThermoComponent, junctionCaseCPerW) == 24);
static_assert(offsetof(ThermoComponent, caseAirCPerW) == 32);
static_assert(offsetof(ThermoComponent, dutyCyclePercent) == 40);
static_assert(offsetof(ThermoComponent, fanSpeed) == 44);
static_assert(offsetof(ThermoComponent, heatsinkCPerW) == 52);
static_assert(offsetof(ThermoComponent, interfaceCPerW) == 60);
static_assert(offsetof(ThermoComponent, fanOn) == 68);
static_assert(offsetof(ThermoComponent, heatsinkOn) == 69);
static_assert(offsetof(ThermoComponent, interfaceOn) == 70);
static_assert(offsetof(ThermoComponent, unused) == 71);

// Older sizes: the header without fanDistanceMm, and the component without fanSpeed and what
// follows it.
inline constexpr std::size_t kOlderHeaderBytes = 88;
inline constexpr std::size_t kOldestComponentBytes = 44;
// Exclusive upper bound on a saved record's size, 4 MiB.
inline constexpr std::size_t kMaxRecordBytes = 4194304;

// Both return 1 on success and 0 on failure; loading a design with no record succeeds and changes
// nothing.
std::int32_t saveParameters(ThermalEngine& s);
std::int32_t loadParameters(ThermalEngine& s);

}  // namespace qor::thm
