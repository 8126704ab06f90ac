// The temperature labels of the thermal window (tool 7 on the isotherms): a click on the board
// starts a label whose value text the user moves and fixes (the frame's label move); a click on a
// label asks whether to delete it; a change of the temperature unit rewrites every value text in
// place. Labels are layout items with the thermal label mark, removed before each run, at start-up
// and at unload.
#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

#include "qor/frontend/layout_items.h"

namespace qor::widgets {
class MainFrame;
}

namespace qor::thermal {

// The degree sign of label texts: the kernel draws single-byte texts as Latin-1.
inline constexpr char kLabelDegreeSign[] = "\xB0";

class TemperatureLabels {
  public:
    // The temperatures labels show, in degrees Celsius.
    struct Temperatures {
        // The read-out at a click: 2 on the board (with its temperature), 1 on a component, 0
        // outside (the engine's THM_A_TemperatureGet).
        std::function<int(int32_t x, int32_t y, double& celsius)> atClick;
        // The board's cell temperature at a probe point, whatever is displayed (THM_A_GetTemp);
        // false outside the board.
        std::function<bool(int32_t x, int32_t y, double& celsius)> cell;
    };

    TemperatureLabels(widgets::MainFrame& frame, Temperatures temperatures)
        : frame_(frame), temperatures_(std::move(temperatures)) {}

    // A click of the label tool at a design point (pixel: where the pop-up opens): deletes the
    // label found there when the user says so, or starts a new one on the board. True when a
    // label was started or deleted.
    bool Click(double x, double y, QPoint pixel, int unit);
    // Writes every label's value text again in a temperature unit, at its place and with its link.
    void Relabel(int unit);

  private:
    widgets::MainFrame& frame_;
    Temperatures temperatures_;
    frontend::KernelLayoutItems items_;
};

}  // namespace qor::thermal
