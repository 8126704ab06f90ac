// What the EM analyzer's board parameter, trace parameter and PWL source dialogs do, without
// widgets: the dialogs show these models' texts and pass them the user's input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qor/frontend/files.h"
#include "qor/frontend/messages.h"
#include "qor/si/board_parameters.h"
#include "qor/si/net_traces.h"
#include "qor/si/sim_nodes.h"

namespace qor::si {

// A typed number: trimmed, its first comma read as a decimal point, engineering text.
double TypedValue(std::string_view text);

// ---- Board parameters and the layer sandwich ("Board parameters")

enum class BoardField { BoardThickness, CopperThickness, Permittivity };

class BoardParametersEditor {
  public:
    BoardParametersEditor(const BoardParameters& values, LayerSandwich sandwich);

    const BoardParameters& values() const { return values_; }
    const LayerSandwich& sandwich() const { return sandwich_; }

    // A number field's text: thicknesses with the unit "m", the permittivity without unit.
    std::string FieldText(BoardField field) const;
    // A typed value, clamped into its range; the sandwich's thicknesses are spread again.
    void CommitField(BoardField field, std::string_view typed);
    // 1.5 mm board, 0.4 mm copper, permittivity 7.5; the thicknesses spread again.
    void Default();
    // "All used Trace Layers": the sandwich of the layers the design's traces use.
    void BuildFromTraces();
    // "Make Sandwich": the sandwich of the selected layer list items (item i is layer i + 2);
    // false and nothing changed without a selection.
    bool BuildFromSelection(const std::vector<int>& selectedItems);
    // A click on the ground column: toggles a copper row's mark; false for a dielectric.
    bool ToggleGround(size_t row);
    // The row editor's value: a thickness from 0.0001 to 0.01 m becomes the row's and the board
    // and copper thicknesses become the sums; false (nothing changed) for other values.
    bool CommitRowThickness(size_t row, std::string_view typed);

    struct RowTexts {
        std::string layer, thickness, ground;
    };
    // A copper row shows its layer name, thickness and "Yes"/"No "; a dielectric "Dialectric",
    // its thickness and no mark.
    RowTexts Row(size_t row, const std::vector<std::string>& layerNames) const;

  private:
    BoardParameters values_;
    LayerSandwich sandwich_;
};

// ---- Trace parameters of a net ("Trace parameters")

class TraceInfoView {
  public:
    // Builds the segment table of the net.
    TraceInfoView(int32_t net, std::string netName, const TraceViewOptions& options);

    const TraceTable& table() const { return table_; }
    // The choices of the propagating node ("COMP/PIN" in node-map order).
    const std::vector<NodeChoice>& nodes() const { return nodes_; }
    int selectedNode() const { return selected_; }
    bool accumulated() const { return accumulated_; }

    // Walks the connectivity from node choice `index`; false (table unchanged) when no trace
    // touches the node or there is no such choice.
    bool SelectNode(int index);
    // "Accumulated values": shows the walk again when a node is selected.
    void SetAccumulated(bool on);
    // The table as the clipboard receives it.
    std::string Clipboard(const std::string& designName, bool tab) const;

  private:
    int32_t net_;
    std::string netName_;
    TraceViewOptions options_;
    TraceTable table_;
    std::vector<NodeChoice> nodes_;
    int selected_ = -1;
    bool accumulated_ = false;
};

// ---- Steps of a PWL source ("PWL Source Setup")

class PwlEditor {
  public:
    PwlEditor(int32_t net, int32_t node, std::vector<PwlStep> steps);

    const std::vector<PwlStep>& steps() const { return steps_; }
    int count() const { return static_cast<int>(steps_.size()); }

    // The step count as a decimal number preceded by a blank.
    std::string CountText() const;
    // A typed step count from 1 to 2000 resizes the list; other values are ignored (false).
    bool CommitCount(std::string_view typed);
    // Grid row `row` (step 1 ... count): step number, time and voltage texts.
    std::array<std::string, 3> RowTexts(int row) const;
    // A typed value for column 1 (time) or 2 (voltage) of a step row; values that are not finite
    // and other cells are refused (false).
    bool CommitCell(int row, int column, std::string_view typed);
    // Selected rows first ... last (row 0 is the header, time 0) set the display window.
    bool SelectRows(int first, int last);
    // The display window's texts (empty without steps).
    std::string StartTimeText() const;
    std::string EndTimeText() const;
    // "Load from file": the file's steps replace the list (display times 0); a file that cannot
    // be read leaves the list as it was. The number of lines refused for values that are not
    // finite goes to refusedLines.
    bool Load(frontend::FileAccess& files, const std::string& path, int* refusedLines = nullptr);
    // "Accept": false with message 308 when a time is smaller than the one before.
    bool Accept(frontend::Messages& messages) const;

  private:
    int32_t net_, node_;
    std::vector<PwlStep> steps_;
};

}  // namespace qor::si
