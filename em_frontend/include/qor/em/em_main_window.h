// EMAMAIN: the electromagnetic analyzer's main window. On the frame it adds the near-field run
// over the nets that have electrical parameters, the display modes (as designed, coloured board,
// isolines) with the field legend and the µV/m or mV/m unit, the field read-out, net highlighting,
// the field intensity labels, the net parameter files and records, and the EM tools 0 to 10.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "qor/em/design_records.h"
#include "qor/em/em_engine.h"
#include "qor/em/field_display.h"
#include "qor/frontend/layout_items.h"
#include "qor/frontend/net_parameters.h"
#include "qor/si/board_parameters.h"
#include "qor/widgets/main_frame.h"

class QWidget;

namespace qor::em {

// The questions the EM window asks: a yes/no confirmation and the file pickers. A test (or a
// scripted run) puts its own answers behind it.
class EmPrompts {
  public:
    virtual ~EmPrompts() = default;
    virtual bool Confirm(QWidget* parent, const std::string& title, const std::string& text);
    // An existing file to open; "" when cancelled.
    virtual std::string OpenFileName(QWidget* parent, const std::string& title,
                                     const std::string& filter, const std::string& folder);
    // A file to write (the picker asks before replacing one); "" when cancelled.
    virtual std::string SaveFileName(QWidget* parent, const std::string& title,
                                     const std::string& filter, const std::string& folder,
                                     const std::string& proposedName);
};

// The EM tools of the left panel.
enum EmTool : int {
    kToolNetInfo = 0,
    kToolColours = 1,
    kToolNetParameters = 2,
    kToolRemoveParameters = 3,
    kToolTraceInfo = 4,
    kToolFieldParameters = 5,
    kToolIsolineDensity = 6,
    kToolFieldLabels = 7,
    kToolRun = 8,
    kToolSimulation = 9,
    kToolNeutral = 10,
};

class EmMainWindow : public widgets::MainFrame {
    Q_OBJECT
  public:
    EmMainWindow(widgets::FrameDescription description, widgets::StartupValues& values,
                 std::unique_ptr<EmEngine> engine);
    ~EmMainWindow() override;

    // The EM window's menus over the frame's description of it.
    static widgets::FrameDescription Describe(widgets::FrameDescription base);

    EmEngine& engine() { return *engine_; }
    frontend::NetParamTable& netParameters() { return nets_; }
    int displayMode() const;
    int displayUnit() const { return unit_; }
    // The legend's captions as last filled (cell 0 first), kept for printing.
    const std::array<std::string, kLegendCells>& legendTexts() const { return legendTexts_; }
    bool netsHighlighted() const { return highlighted_; }
    int32_t currentNet() const { return currentNet_; }
    const std::string& currentNetName() const { return currentNetName_; }
    // Where the net parameters are kept between sessions (the design unless replaced; not owned,
    // null restores the design's).
    void SetRecords(DesignRecords* records) { records_ = records ? records : &designRecords_; }
    void SetEmPrompts(std::unique_ptr<EmPrompts> prompts);

    // ---- the analysis ----
    // "Electromagnetic Analysis" (tool 8 gives fromTool: its own texts, then the neutral tool).
    void RunFieldAnalysis(bool fromTool = false);
    void SetDisplayMode(int mode);
    void SetDisplayUnit(int unit);
    // The read-out text at a design point: "Field Intensity: " and the value, "" where none.
    std::string FieldReadout(double x, double y);

    // ---- nets ----
    // The net of the trace under a design point within the pick aperture; 0 when none.
    int32_t NetAt(double x, double y) const;
    // Mode 0 highlights, 1 draws normally.
    void HighlightNet(int mode, int32_t net);
    void HighlightAllNets(int mode);
    // The net parameter windows and files.
    void ShowNetParameters(int32_t net);
    void ShowNetInfo();
    void ShowFieldParameters();
    // The trace parameters of a net (tool 4, "ViewTraces" of the net table) and the simulation
    // set-up of a net (tool 9); the net is the current net.
    void ShowTraceParameters(int32_t net);
    void ShowSimulation(int32_t net);
    void LoadNetFile(bool append);
    void SaveNetFile();
    // Writes the net parameters into the design records; false (after the write message) when a
    // write failed: the previous records stay.
    bool SaveNetRecords();

    // ---- field intensity labels ----
    // A click of the label tool at a design point: places a label (its text then follows the
    // pointer until the next click) or deletes the one there after asking.
    void LabelClick(double x, double y);
    // The value texts again, in the current unit, from the field at their markers.
    void RelabelFieldLabels();
    int labelMoveState() const { return movingText_; }

  protected:
    void EngineLoaded() override;
    void DesignReloaded() override;
    void BeforeModelDeleted(ModelRelease why) override;
    void FillLegend(widgets::ColourLegend& legend) override;
    void DrawAnalysis(int displayState) override;
    void RunToolAction(int menu, int tool) override;
    bool ToolAvailable(int menu, int tool) const override;
    bool RunEditFunction(double x, double y, QPoint pixel) override;
    void OperationSubTool(int subTool, bool pressed) override;
    void OperationPointerMoved(double x, double y, QPoint pixel) override;
    void UpdateAnalysisReadout(double x, double y) override;

  private:
    void connectMenus();
    void initializeAnalysis();
    void showModeMenus();
    void showUnitMenus();
    void pickNet(int tool, double x, double y);
    void fixLabel(double x, double y);
    void moveLabelText(const std::function<void(frontend::LayoutItem&)>& change);
    void cancelLabel();
    void passColours();
    bool monochrome() const;

    EmEngine* engine_ = nullptr;  // owned by the frame
    frontend::NetParamTable nets_;
    // The board parameters ("#EMABP") and the layer sandwich of the traces' layers.
    si::BoardParameters board_;
    si::LayerSandwich sandwich_;
    KernelDesignRecords designRecords_;
    DesignRecords* records_ = &designRecords_;
    frontend::KernelLayoutItems items_;
    std::unique_ptr<EmPrompts> prompts_;
    int unit_ = kMicroVolt;
    bool computed_ = false;
    std::array<std::string, kLegendCells> legendTexts_;
    bool highlighted_ = false;
    int32_t currentNet_ = 0;
    std::string currentNetName_;
    // The value text of a label being placed (its position in the layout texts) and its probe.
    int32_t movingText_ = 0;
    int32_t probeX_ = 0, probeY_ = 0;
};

}  // namespace qor::em
