// EMABPARAM "Board parameters": board thickness, copper thickness, permittivity and the layer
// sandwich with its ground marks and row thicknesses.
#pragma once

#include <string>
#include <vector>

#include "qor/si/dialog_models.h"
#include "qor/widgets/shared_dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace qor::widgets {
class MainFrame;
}

namespace qor::em {

class BoardParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // layerNames: the names of layers 0 ... 31.
    BoardParametersDialog(const si::BoardParameters& values, const si::LayerSandwich& sandwich,
                          std::vector<std::string> layerNames, QWidget* parent = nullptr);

    const si::BoardParametersEditor& editor() const { return editor_; }

  private:
    void showFields();
    void showSandwich();
    void showRow(int row);
    void commitField(si::BoardField field, QLineEdit* edit);
    void cellClicked(int row, int column);
    void commitRow();

    si::BoardParametersEditor editor_;
    std::vector<std::string> layerNames_;
    QLineEdit* board_ = nullptr;
    QLineEdit* permittivity_ = nullptr;
    QLineEdit* copper_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QListWidget* layers_ = nullptr;
    QGroupBox* paramFrame_ = nullptr;
    QLabel* paramLabel_ = nullptr;
    QLineEdit* param_ = nullptr;
    int paramRow_ = -1;
    bool paramTyped_ = false;
};

// Opens the dialog over the front end's board parameters and sandwich; on "Accept" both are
// replaced and true is returned.
bool ShowBoardParameters(widgets::MainFrame& frame, si::BoardParameters& values,
                         si::LayerSandwich& sandwich);

}  // namespace qor::em
