/*
 * Holds the state behind three dialogs: board parameters, trace information and PWL steps. Each
 * turns typed text into values and gives formatted texts back. The board editor keeps values and
 * sandwich in step: a field commit clamps and re-spreads all rows evenly, while a row edit
 * recomputes the totals. The trace view builds the segment table on construction and replaces it
 * with a connectivity table when a node is selected. The PWL editor's rows are numbered from 1.
 */
#include "qor/si/dialog_models.h"

#include <cmath>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/net_parameters.h"
#include "qor/frontend/number_format.h"
#include "qor/frontend/text_utils.h"
#include "qor/si/pwl_steps.h"

namespace qor::si {

double TypedValue(std::string_view text) {
    std::string value = frontend::TrimBlanks(text);
    // Only the first comma becomes a decimal point, so "1,6m" parses as "1.6m".
    if (const size_t comma = value.find(','); comma != std::string::npos) value[comma] = '.';
    return frontend::ParseEngValue(value);
}

BoardParametersEditor::BoardParametersEditor(const BoardParameters& values, LayerSandwich sandwich)
    : values_(values), sandwich_(std::move(sandwich)) {}

std::string BoardParametersEditor::FieldText(BoardField field) const {
    switch (field) {
        case BoardField::BoardThickness:
            return frontend::FormatEngValue(values_.boardThicknessM, "m");
        case BoardField::CopperThickness:
            return frontend::FormatEngValue(values_.copperThicknessM, "m");
        case BoardField::Permittivity:
            return frontend::FormatEngValue(values_.permittivity, "");
    }
    return {};
}

// Any field commit re-spreads the rows evenly, so row thicknesses typed earlier are lost.
void BoardParametersEditor::CommitField(BoardField field, std::string_view typed) {
    const double value = TypedValue(typed);
    switch (field) {
        case BoardField::BoardThickness:
            values_.boardThicknessM = kBoardThicknessRange.clamp(value);
            break;
        case BoardField::CopperThickness:
            values_.copperThicknessM = kCopperThicknessRange.clamp(value);
            break;
        case BoardField::Permittivity:
            values_.permittivity = kPermittivityRange.clamp(value);
            break;
    }
    RedistributeThicknesses(sandwich_, values_);
}

void BoardParametersEditor::Default() {
    values_ = BoardParameters{};
    RedistributeThicknesses(sandwich_, values_);
}

// Uses the current values and replaces the whole sandwich, including any ground marks.
void BoardParametersEditor::BuildFromTraces() {
    sandwich_ = BuildSandwich(UsedTraceLayers(), values_);
}

bool BoardParametersEditor::BuildFromSelection(const std::vector<int>& selectedItems) {
    const TraceLayerSet layers = SelectedListLayers(selectedItems);
    // An empty selection leaves the sandwich unchanged and returns false.
    if (layers == 0) return false;
    sandwich_ = BuildSandwich(layers, values_);
    return true;
}

bool BoardParametersEditor::ToggleGround(size_t row) {
    if (row >= sandwich_.size() || !sandwich_[row].isCopper()) return false;
    // Ground toggles between 0 and -1; dielectric rows are refused.
    sandwich_[row].ground = sandwich_[row].ground ? 0 : -1;
    return true;
}

bool BoardParametersEditor::CommitRowThickness(size_t row, std::string_view typed) {
    return SetRowThickness(sandwich_, row, TypedValue(typed), values_);
}

BoardParametersEditor::RowTexts BoardParametersEditor::Row(
    size_t row, const std::vector<std::string>& layerNames) const {
    if (row >= sandwich_.size()) return {};
    const SandwichLayer& s = sandwich_[row];
    RowTexts texts;
    texts.thickness = frontend::FormatEngValue(s.thicknessM, "m");
    if (s.isCopper()) {
        texts.layer = s.layer >= 0 && static_cast<size_t>(s.layer) < layerNames.size()
                          ? layerNames[static_cast<size_t>(s.layer)]
                          : std::string();
        texts.ground = frontend::YesNoText(s.ground, frontend::Analyzer::Em);
    } else {
        texts.layer = frontend::LocalText("Dialectric", 43138);
    }
    return texts;
}

TraceInfoView::TraceInfoView(int32_t net, std::string netName, const TraceViewOptions& options)
    : net_(net), netName_(std::move(netName)), options_(options) {
    nodes_ = PropagatingNodes(net_);
    table_ = SegmentTable(net_, netName_, options_);
}

bool TraceInfoView::SelectNode(int index) {
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return false;
    const NodeChoice& choice = nodes_[static_cast<size_t>(index)];
    const NetWalk walk = WalkNet(net_, choice.node, options_.inputs);
    // On failure the selected index stays unchanged.
    if (!ConnectivityTable(walk, netName_, choice.text, accumulated_, options_, table_))
        return false;
    selected_ = index;
    return true;
}

void TraceInfoView::SetAccumulated(bool on) {
    accumulated_ = on;
    // Re-runs the current selection so the table follows the new mode; its result is ignored.
    if (selected_ >= 0) SelectNode(selected_);
}

std::string TraceInfoView::Clipboard(const std::string& designName, bool tab) const {
    return ClipboardText(designName, table_, tab);
}

PwlEditor::PwlEditor(int32_t net, int32_t node, std::vector<PwlStep> steps)
    : net_(net), node_(node), steps_(std::move(steps)) {}

std::string PwlEditor::CountText() const {
    return frontend::DecimalText(count());
}

bool PwlEditor::CommitCount(std::string_view typed) {
    const std::optional<double> value = ParseStepValue(typed);
    return value && ResizeSteps(steps_, *value, net_, node_);
}

std::array<std::string, 3> PwlEditor::RowTexts(int row) const {
    // Row 1 maps to steps_[0]; an out-of-range row gives three empty strings.
    if (row < 1 || row > count()) return {};
    const PwlStep& s = steps_[static_cast<size_t>(row - 1)];
    return {std::to_string(row), frontend::FormatEngValue(s.Time, "s"),
            frontend::FormatEngValue(s.Voltage, "V")};
}

bool PwlEditor::CommitCell(int row, int column, std::string_view typed) {
    // Column 1 is the time and column 2 the voltage; unparseable text leaves the step unchanged.
    if (row < 1 || row > count() || (column != 1 && column != 2)) return false;
    const std::optional<double> value = ParseStepValue(typed);
    if (!value) return false;
    PwlStep& s = steps_[static_cast<size_t>(row - 1)];
    if (column == 1)
        s.Time = *value;
    else
        s.Voltage = *value;
    return true;
}

bool PwlEditor::SelectRows(int first, int last) {
    return SetDisplayWindow(steps_, first, last);
}

std::string PwlEditor::StartTimeText() const {
    // The display window is kept on the first step only.
    return steps_.empty() ? std::string() : frontend::FormatEngValue(steps_[0].DisplayStart, "s");
}

std::string PwlEditor::EndTimeText() const {
    return steps_.empty() ? std::string() : frontend::FormatEngValue(steps_[0].DisplayEnd, "s");
}

bool PwlEditor::Load(frontend::FileAccess& files, const std::string& path, int* refusedLines) {
    const std::optional<PwlFileRead> read = ReadPwlFile(files, path, net_, node_);
    if (!read) return false;
    steps_ = read->steps;
    // The refused-line count is written only on success and only when a pointer is given.
    if (refusedLines) *refusedLines = read->refused;
    return true;
}

bool PwlEditor::Accept(frontend::Messages& messages) const {
    return CheckStepTimes(steps_, messages);
}

}  // namespace qor::si
