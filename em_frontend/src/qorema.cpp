// Qorema: the electromagnetic analyzer's front end. It publishes the class clsQorema, whose main
// window is EMAMAIN, over the field engine QOREMA32 found beside this library.
#include <memory>

#include "qor/em/em_main_window.h"
#include "qor/platform/export.h"
#include "qor/widgets/front_end_factory.h"

extern "C" QOR_API qor::frontend::HostComponent* QorCreateObject(const char* className) {
    using namespace qor;
    return widgets::CreateFrontEnd(
        className, frontend::Analyzer::Em,
        [](widgets::FrameDescription d, widgets::StartupValues& v,
           std::unique_ptr<frontend::AnalyzerEngine>) -> std::unique_ptr<widgets::MainFrame> {
            return std::make_unique<em::EmMainWindow>(std::move(d), v,
                                                      std::make_unique<em::EmEngine>());
        });
}
