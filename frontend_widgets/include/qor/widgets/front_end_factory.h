// The host-facing classes of the analyzers' front ends (clsQortherm, clsQorema), made by one
// factory from a table that describes each analyzer: its class name, its engine and its main
// window. A front-end library's QorCreateObject passes its analyzer and how to make its own main
// window (a MainFrame subclass with the analyzer's tools).
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "qor/frontend/analyzer.h"
#include "qor/frontend/component.h"
#include "qor/frontend/engine.h"
#include "qor/widgets/main_frame.h"

namespace qor::widgets {

struct FrontEndDescription {
    frontend::Analyzer analyzer;
    const char* className;      // the class the host asks for, "clsQortherm"
    const char* engineLibrary;  // bound by name at first use, "libQORTHM32.so"
    const char* enginePrefix;   // its exports' prefix, "THM_"
    // The engine keeps analysis parameter records of its own (the EM front end keeps its own).
    bool engineParameters;
    FrameDescription (*window)();  // the main window's description
};

// Both analyzers, thermal first.
std::span<const FrontEndDescription> FrontEnds();
const FrontEndDescription& FrontEnd(frontend::Analyzer analyzer);

// Makes the analyzer's main window over its description, the library's start-up values and its
// engine.
using MakeMainWindow =
    std::function<std::unique_ptr<MainFrame>(FrameDescription description, StartupValues& values,
                                             std::unique_ptr<frontend::AnalyzerEngine> engine)>;

// The host-facing class of the analyzer when className is its class; null otherwise (a library
// publishes its own analyzer's class only). The start-up values live as long as the library.
frontend::HostComponent* CreateFrontEnd(const char* className, frontend::Analyzer analyzer,
                                        const MakeMainWindow& make);

}  // namespace qor::widgets
