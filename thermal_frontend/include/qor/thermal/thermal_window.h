// THMMAIN: the thermal analyzer's main window on the shared frame. It adds the analysis run, the
// display states of its result, the colour legend's temperatures, the read-out under the pointer,
// the temperature unit and the parameter dialogs, and drives QORTHM32 through a binding by name.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "qor/frontend/text_utils.h"
#include "qor/thermal/thermal_engine.h"
#include "qor/thermal/thermal_texts.h"
#include "qor/widgets/front_end_factory.h"
#include "qor/widgets/main_frame.h"

class QAction;

namespace qor::thermal {

class ComponentTableDialog;
class BoundLibraryEngine;
class LibraryMenu;
class TemperatureLabels;

// The tools of the thermal tool panel (menu 1 of THMFSI.MEN).
enum ThermalTool : int {
    kToolComponentTable = 0,
    kToolColours = 1,
    kToolComponentParameters = 2,
    kToolBoardParameters = 3,
    kToolCooling = 4,
    kToolEnvironment = 5,
    kToolIsothermDensity = 6,
    kToolLabels = 7,
    kToolAnalysis = 8,
    kToolNeutral = 9,
    kToolComponentInfo = 10,
};

// The display states of the View menu.
enum DisplayState : int {
    kAsDesigned = 0,
    kColouredBoard = 1,
    kColouredComponents = 2,
    kColouredBoardComponents = 3,
    kIsotherms = 4,
};
inline constexpr int kDisplayStates = 5;

// The component the parameter dialog edits.
struct CurrentComponent {
    int32_t index = 0;  // database index
    std::string name;
    std::string device;  // "none" without one
};

class ThermalWindow : public widgets::MainFrame {
    Q_OBJECT
  public:
    ThermalWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                  std::unique_ptr<ThermalEngine> engine);
    ~ThermalWindow() override;

    ThermalEngine& engine() { return *engine_; }
    const ThermalCalls& calls() const { return engine_->calls(); }

    // "Thermo Analysis" (fromTool: tool 8): true when the analysis ran.
    bool RunAnalysis(bool fromTool);
    // A View menu display item; the current one does nothing.
    void ChooseDisplayState(int state);
    int displayState() const;
    // The Unit menu's temperature items (1 Centigrade, 0 Fahrenheit).
    void SetTemperatureUnit(int unit);
    int temperatureUnit() const { return temperatureUnit_; }

    // The dialogs, from the Setup menu or their tools.
    void EditColours();
    void EditIsothermDensity();
    void EditBoardParameters();
    void EditCoolingParameters();
    // fromTool: the view is repainted and the legend refilled afterwards.
    void EditEnvironment(bool fromTool);
    // The component parameter dialog of a component (database index); true when accepted.
    bool EditComponent(int32_t component);
    // Tool 2's click: the component under a design point; false when there is none.
    bool PickComponent(double x, double y);
    void ShowComponentTable();

    const CurrentComponent& currentComponent() const { return current_; }
    // The colour index table last sent to the engine.
    const ColourTable& sentColourIndexes() const { return sentIndexes_; }
    // The read-out text shown under the pointer.
    std::string readout() const;

  protected:
    void EngineLoaded() override;
    void DesignReloaded() override;
    void FillLegend(widgets::ColourLegend& legend) override;
    void DrawAnalysis(int displayState) override;
    void RunToolAction(int menu, int tool) override;
    bool ToolAvailable(int menu, int tool) const override;
    bool RunEditFunction(double x, double y, QPoint pixel) override;
    void UpdateAnalysisReadout(double x, double y) override;

  private:
    ThermalWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                  ThermalEngine* engine);
    void buildMenus();
    QAction* addItem(QMenu* menu, const char* name, const char* text, int number,
                     std::array<int, 2> helpTopic);
    void EditEnvironmentFromMenu();
    void resetDisplay();
    void checkDisplayItem(int state);
    void sendColourTable();
    bool currentFrom(int32_t component);

    ThermalEngine* engine_;  // owned by the frame
    int temperatureUnit_ = frontend::kCentigrade;
    std::array<QAction*, kDisplayStates> displayItems_{};
    std::array<QAction*, 2> unitItems_{};  // Fahrenheit, Centigrade
    ColourTable sentIndexes_{};
    CurrentComponent current_;
    std::string readout_;
    BoundLibraryEngine* libraryCalls_ = nullptr;  // owned by the Library menu
    LibraryMenu* libraryMenu_ = nullptr;          // owned by the window
    std::unique_ptr<TemperatureLabels> labels_;
};

// The thermal window as the front-end factory makes it; engineFolder: where QORTHM32 lies (empty:
// beside the front-end library).
widgets::MakeMainWindow ThermalWindowMaker(std::string engineFolder = {});

}  // namespace qor::thermal
