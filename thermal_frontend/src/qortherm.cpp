// Qortherm: the thermal analyzer's front end. It publishes the class clsQortherm, whose main
// window is THMMAIN.
#include <memory>

#include "qor/platform/export.h"
#include "qor/widgets/front_end_factory.h"

namespace qor::thermal {

namespace {

class ThermalMainWindow : public widgets::MainFrame {
  public:
    using MainFrame::MainFrame;

  protected:
    // The analysis tools are not built yet: the neutral tool and the component information work.
    bool ToolAvailable(int, int tool) const override { return tool == 9 || tool == kInfoTool; }
    bool RunEditFunction(double x, double y, QPoint pixel) override {
        if (toolPanels().currentMenu() != 1 || toolPanels().current().currentTool != kInfoTool)
            return false;
        PickComponentInfo(x, y, pixel);
        return true;
    }

  private:
    static constexpr int kInfoTool = 10;
};

}  // namespace

}  // namespace qor::thermal

extern "C" QOR_API qor::frontend::HostComponent* QorCreateObject(const char* className) {
    using namespace qor;
    return widgets::CreateFrontEnd(
        className, frontend::Analyzer::Thermal,
        [](widgets::FrameDescription d, widgets::StartupValues& v,
           std::unique_ptr<frontend::AnalyzerEngine> e) -> std::unique_ptr<widgets::MainFrame> {
            return std::make_unique<thermal::ThermalMainWindow>(std::move(d), v, std::move(e));
        });
}
