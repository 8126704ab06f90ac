// EMAPWL "PWL Source Setup": the steps of one piecewise-linear driver, typed or loaded from a
// ".pwl" file, with the display window chosen by selecting rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qor/si/dialog_models.h"
#include "qor/widgets/shared_dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qor::widgets {
class MainFrame;
}

namespace qor::em {

class PwlDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // label: the driver's COMP/PIN; steps: its current steps.
    PwlDialog(const std::string& label, int32_t net, int32_t node, std::vector<si::PwlStep> steps,
              frontend::FileAccess& files, frontend::Messages& messages, QWidget* parent = nullptr);

    // The ".pwl" file to load, "" when the choice was cancelled. The window asks with a file
    // dialog in the job folder; a test answers.
    std::function<std::string()> chooseFile;
    // The job folder the file dialog starts in.
    std::string jobDir;

    const si::PwlEditor& editor() const { return editor_; }
    // After "Accept" the edited steps; after "Cancel" none (which the caller takes as no change).
    std::vector<si::PwlStep> result() const;

  private:
    void showList();
    void showRow(int row);
    void commitCount();
    void openEditor(int row, int column);
    void commitCell();
    void selectionChanged();
    void loadFile();
    void acceptSteps();

    si::PwlEditor editor_;
    frontend::FileAccess& files_;
    frontend::Messages& messages_;
    bool accepted_ = false;
    QLineEdit* count_ = nullptr;
    bool countTyped_ = false;
    QLabel* startTime_ = nullptr;
    QLabel* endTime_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QGroupBox* paramFrame_ = nullptr;
    QLabel* paramLabel_ = nullptr;
    QLineEdit* param_ = nullptr;
    int paramRow_ = -1, paramColumn_ = -1;
    bool paramTyped_ = false;
};

// Opens the dialog for one driver: the new steps after "Accept", none after "Cancel".
std::vector<si::PwlStep> ShowPwlSetup(widgets::MainFrame& frame, const std::string& label,
                                      int32_t net, int32_t node, std::vector<si::PwlStep> steps);

}  // namespace qor::em
