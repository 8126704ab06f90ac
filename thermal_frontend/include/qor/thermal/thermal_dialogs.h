// The thermal window's parameter dialogs: board (BParamFRM), cooling (CoolFRM), environment
// (TempFRM), one component (CParamFRM) and the component table (THMINFO). Each works on a form of
// parameter_forms.h; the window reads the engine's record before and writes it after "Accept".
#pragma once

#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qor/thermal/parameter_forms.h"
#include "qor/thermal/thermal_texts.h"
#include "qor/widgets/shared_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTableWidget;

namespace qor::thermal {

class BoardParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    BoardParametersDialog(const BoardParameters& record, int lengthUnit, QWidget* parent);
    const BoardParameters& record() const { return form_.record(); }

  private:
    void fill();

    BoardForm form_;
    std::array<QScrollBar*, BoardForm::kBars> bars_{};
    std::array<QLabel*, BoardForm::kBars> labels_{};
    std::array<QRadioButton*, 2> orientation_{};
};

class CoolingParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    CoolingParametersDialog(const CoolingParameters& record, int lengthUnit, QWidget* parent);
    const CoolingParameters& record() const { return form_.record(); }

  private:
    void fill(bool opening);
    void changed();

    CoolingForm form_;
    bool filling_ = false;
    QScrollBar* velocity_ = nullptr;
    QLabel* velocityLabel_ = nullptr;
    std::array<QRadioButton*, CoolingForm::kDirections> directions_{};
    QLineEdit* distance_ = nullptr;
    QPushButton* accept_ = nullptr;
};

class EnvironmentDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // gridTable: the kernel's grid table (the raster choices); beep: a refused raster.
    EnvironmentDialog(const TemperatureParameters& record, int lengthUnit, int temperatureUnit,
                      const int32_t* gridTable, std::function<void()> beep, QWidget* parent);
    TemperatureParameters record() const { return form_.Accepted(); }

  private:
    void fill();
    void rasterEntered(const QString& text);

    EnvironmentForm form_;
    int lengthUnit_;
    std::vector<std::string> choices_;
    std::function<void()> beep_;
    QComboBox* raster_ = nullptr;
    QComboBox* scaleMode_ = nullptr;
    QComboBox* windowMode_ = nullptr;
    std::array<QLineEdit*, EnvironmentForm::kTemperatures> boxes_{};
    std::array<bool, EnvironmentForm::kTemperatures> typed_{};
    std::array<QWidget*, EnvironmentForm::kTemperatures> rows_{};
};

class ComponentParametersDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // caption: the window title; lookup: the device's library record for "Default"; report: a
    // failed check's message (4001 to 4003).
    ComponentParametersDialog(const ComponentParameters& record, const std::string& caption,
                              int lengthUnit, int temperatureUnit,
                              std::function<std::optional<DeviceRecord>()> lookup,
                              std::function<void(int)> report, QWidget* parent);
    ComponentParameters record() const { return form_.Accepted(); }

  private:
    void fill();

    ComponentForm form_;
    std::function<std::optional<DeviceRecord>()> lookup_;
    std::function<void(int)> report_;
    bool filling_ = false;
    QComboBox* package_ = nullptr;
    std::array<QLineEdit*, ComponentForm::kEntries> boxes_{};
    QCheckBox* fan_ = nullptr;
    QCheckBox* heatsink_ = nullptr;
    QCheckBox* interface_ = nullptr;
};

// THMINFO: one row per component of the engine; choosing a row edits that component.
class ComponentTableDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // edit: the parameter dialog of a component (database index), true when accepted; reread:
    // the component's row again from the engine.
    ComponentTableDialog(std::vector<ComponentRow> rows, std::function<bool(int32_t)> edit,
                         std::function<ComponentRow(int32_t)> reread, QWidget* parent);
    // A row (1 = first component) as a click chooses it.
    void ChooseRow(int row);
    QTableWidget* grid() const { return grid_; }

  private:
    void setRow(int row, const ComponentRow& component);

    std::function<bool(int32_t)> edit_;
    std::function<ComponentRow(int32_t)> reread_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace qor::thermal
