// The EM window's parameter dialogs: EMANPARA (one net picked on the board), EMAINFO (the table of
// all nets) and EMAFPARA (field calculation parameters). Their rules live in parameter_forms.h.
#pragma once

#include <QString>
#include <vector>

#include "qor/em/parameter_forms.h"
#include "qor/frontend/net_parameters.h"
#include "qor/widgets/shared_dialogs.h"

// Forward declarations are enough here because each dialog holds only pointers to these widgets.
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qor::em {

// Declared only: NetInfoDialog holds a reference to the window and never a copy, so this header
// needs no full definition.
class EmMainWindow;

// Edits one net's voltage and frequency through a NetValueForm built with its default argument, so
// a frequency of 0 Hz passes validation here.
class NetParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    NetParametersDialog(frontend::NetParamTable& nets, int32_t net, QWidget* parent = nullptr);
    const NetValueForm& form() const { return form_; }

  signals:
    // A typed value was out of range (the window beeps).
    void refused();

  private:
    void validate();

    // A reference into the caller's table, so that table must outlive the dialog.
    frontend::NetParamTable& nets_;
    int32_t net_;
    NetValueForm form_;
    QLineEdit* voltage_ = nullptr;
    QLineEdit* frequency_ = nullptr;
};

class NetInfoDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    NetInfoDialog(EmMainWindow& window, QWidget* parent = nullptr);
    const NetValueForm& form() const { return form_; }
    bool addMode() const { return addMode_; }
    const std::vector<int32_t>& selectedNets() const { return selected_; }

  signals:
    void refused();
    // "ViewTraces" for the net shown.
    void traceViewRequested(int32_t net);

  private:
    void fillGrid();
    void fillList();
    void listSelected();
    void gridSelected();
    void restoreSelected();
    void showSelection();
    void validate();
    void acceptValues();
    void deleteRows();

    EmMainWindow& window_;
    // Built with true, unlike NetParametersDialog's form: this table refuses a frequency of 0 Hz.
    NetValueForm form_{true};
    std::vector<int32_t> selected_;
    bool addMode_ = true;
    bool filling_ = false;
    QTableWidget* grid_ = nullptr;
    QListWidget* list_ = nullptr;
    QGroupBox* setFrame_ = nullptr;
    QLabel* name_ = nullptr;
    QLineEdit* voltage_ = nullptr;
    QLineEdit* frequency_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* traceView_ = nullptr;
    QPushButton* delete_ = nullptr;
};

class FieldParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // The form stores its own copy of the record, so the caller's FieldParameters stays unchanged
    // until it reads form().record(). The gridTable is handed to the form to build the six raster
    // presets of the unit.
    FieldParametersDialog(const FieldParameters& record, int unit, const int32_t* gridTable,
                          QWidget* parent = nullptr);
    const FieldParameterForm& form() const { return form_; }

  signals:
    void refused();

  private:
    // FieldParameterForm::EnterRaster accepts only 1 to 25.4 mm and keeps the held raster when it
    // refuses a text.
    void rasterEntered(const QString& text);
    void showMode();
    void showAll();

    // Holds the edited copy of the record. The combo boxes and line edits only show and feed its
    // texts.
    FieldParameterForm form_;
    QComboBox* raster_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* maximum_ = nullptr;
    QLineEdit* minimum_ = nullptr;
    QLabel* maximumLabel_ = nullptr;
    QLabel* minimumLabel_ = nullptr;
};

}  // namespace qor::em
