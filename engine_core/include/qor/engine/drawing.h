// The colour map, the coloured components and the isotherms, drawn through the kernel's calls
// into whatever context the caller opened.
#pragma once

#include <cstdint>
#include <vector>

#include "qor/engine/engine.h"

namespace qor::engine {

enum DisplayMode : std::int32_t {
    kDisplayBoard = 1,
    kDisplayComponents = 2,
    kDisplayBoardComponents = 3,
    kDisplayIsotherms = 4,
};

inline constexpr std::int32_t kIsothermStyle = 32;
inline constexpr std::int32_t kTileUnits = 127000;

// Sets the display mode and the colour scale for it.
void setColourScale(Engine& s, std::int32_t mode);

// The palette index of a temperature on the current scale.
std::int32_t colourIndex(const Engine& s, std::int32_t fiftieths);

// The isotherm levels (fiftieths of a degree): one density apart above the board minimum, as many
// as the board's range holds, rounded, plus one.
std::vector<double> isothermLevels(const Engine& s);

void displayBoard(Engine& s);
void displayComponents(Engine& s);
void displayBoardComponents(Engine& s);
void displayIsotherms(Engine& s);

}  // namespace qor::engine
