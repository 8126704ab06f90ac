// EMATINFO "Trace parameters": the segment table of a net, the connectivity walk from a chosen
// pin, and the table as text on the clipboard.
#pragma once

#include <functional>
#include <string>

#include "qor/si/dialog_models.h"
#include "qor/widgets/shared_dialogs.h"

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace qor::widgets {
class MainFrame;
}

namespace qor::em {

class TraceInfoDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    TraceInfoDialog(int32_t net, const std::string& netName, const si::TraceViewOptions& options,
                    std::string designName, QWidget* parent = nullptr);

    // "Tab as delimeter?": true for Yes. The window asks with a message box; a test answers.
    std::function<bool()> askTab;

    const si::TraceInfoView& view() const { return view_; }

  private:
    void showTable();
    void copyGrid();

    si::TraceInfoView view_;
    std::string designName_;
    QTableWidget* grid_ = nullptr;
    QComboBox* nodes_ = nullptr;
    QCheckBox* accumulated_ = nullptr;
};

// Shows the trace parameters of a net modally.
void ShowTraceInfo(widgets::MainFrame& frame, int32_t net, const std::string& netName,
                   const si::TraceViewOptions& options);

}  // namespace qor::em
