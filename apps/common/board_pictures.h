// Pictures of the open design drawn through the kernel into PNG files, with a colour legend.
//
// A picture: openBoardSurface, drawLayout and an engine's display, drawOutline, closeAndSave,
// addLegend. The layout is shown in colours the heat scale does not use (copper in greys, the
// outline in magenta); every picture gets a scale bar under the board, and, once the caller has
// set them with setPictureNotes, the names of chosen parts on the board and a title line above.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::apps {

// Cold to hot: blue, cyan, green, yellow, red, from the kernel palette's colour cube.
extern const int32_t kHeatColours[16];

// A raster surface showing the whole board with a 5 % margin and a band for the scale bar below
// it, with its context open; 0 when the design has no outline. The board is scaled to fit within
// widthPx x widthPx: a tall board gets a narrower picture instead of being cut off.
int32_t openBoardSurface(int32_t widthPx);
// The copper, vias and components of the open design, in greys and white.
void drawLayout();
// The board outline in magenta.
void drawOutline();
// Draws the scale bar and the noted parts' names, closes the context and saves the surface as
// PNG (replaced only when complete).
bool closeAndSave(int32_t surface, const std::filesystem::path& png);

struct LegendRow {
    int32_t colour;  // palette index
    std::string text;
};
// Appends a legend to the right of a PNG, rows from top to bottom; the noted title line goes
// above the board and the legend.
bool addLegend(const std::filesystem::path& png, const std::string& title,
               const std::vector<LegendRow>& rows);

// The 16 legend rows of a colour scale: value k covers [min + k step, min + (k + 1) step).
std::vector<LegendRow> scaleLegend(const int32_t colours[16], double min, double step,
                                   const char* unit, int decimals);

// Writes text to a file beside path and renames it over path.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& text);

// ---- Notes on the pictures that follow ------------------------------------------------------

// A part named on the board: its reference (as OM_FindName finds it) and the text shown beside
// its frame (UTF-8; the reference when empty).
struct PartLabel {
    std::string reference;
    std::string text;
};

struct PictureNotes {
    std::string titleLine;         // UTF-8, above the board; none when empty
    std::vector<PartLabel> parts;  // framed and named on the board, in this order
};

// Notes for every picture saved from now on; an empty PictureNotes ends them.
void setPictureNotes(PictureNotes notes);

// "DESIGN - ambient 25.0 °C - 3.20 W in all - natural convection" (or "forced air 2.0 m/s from
// the left"); direction and air velocity as in the engine's cooling parameters (0 none, 1 left,
// 2 right, 3 bottom, 4 top).
std::string thermalTitleLine(const std::string& design, double ambientC, double totalPowerW,
                             int32_t coolingDirection, double airVelocityMPerS);
// "DESIGN - near field of VCC, VCC_PIC - V/m".
std::string fieldTitleLine(const std::string& design, const std::vector<std::string>& nets,
                           const std::string& units);
// Labels of the hottest parts: "U3 87.2 °C" for the first count of parts, sorted hottest first
// by the given temperatures.
struct PartTemperature {
    std::string reference;
    double temperatureC = 0;
};
std::vector<PartLabel> hottestParts(std::vector<PartTemperature> parts, size_t count);

// The length of the scale bar for a picture of zoom units per pixel: 1, 2 or 5 times a power of
// ten millimetres, the longest that fits in maxPixels; its text ("10 mm", "0.5 mm").
struct ScaleBar {
    int32_t lengthUnits = 0;
    int32_t pixels = 0;
    std::string text;
};
ScaleBar scaleBarFor(double unitsPerPixel, int32_t maxPixels);

}  // namespace qor::apps
