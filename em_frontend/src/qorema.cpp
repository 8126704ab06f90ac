// Qorema: the electromagnetic analyzer's front end. It publishes the class clsQorema, whose main
// window is EMAMAIN, over the field engine QOREMA32. Its analysis tools and menus are shown
// disabled while they are not built.
#include <memory>

#include "qor/platform/export.h"
#include "qor/widgets/front_end_factory.h"

namespace qor::em {

namespace {

class EmMainWindow : public widgets::MainFrame {
  public:
    using MainFrame::MainFrame;

  protected:
    // Only the neutral tool works while the analysis tools are not built.
    bool ToolAvailable(int, int tool) const override { return tool == 10; }
};

}  // namespace

}  // namespace qor::em

extern "C" QOR_API qor::frontend::HostComponent* QorCreateObject(const char* className) {
    using namespace qor;
    return widgets::CreateFrontEnd(
        className, frontend::Analyzer::Em,
        [](widgets::FrameDescription d, widgets::StartupValues& v,
           std::unique_ptr<frontend::AnalyzerEngine> e) -> std::unique_ptr<widgets::MainFrame> {
            return std::make_unique<em::EmMainWindow>(std::move(d), v, std::move(e));
        });
}
