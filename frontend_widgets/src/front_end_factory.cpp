/*
 * Describes the two analyzer front ends, thermal and electromagnetic: window names, texts, menus,
 * tool pictures and engine library. CreateFrontEnd checks the requested class name against the
 * description for the analyzer and builds a FrameComponent whose factory makes the main window
 * with an engine binding for that library and prefix.
 */
#include "qor/widgets/front_end_factory.h"

#include <string_view>

#include "qor/frontend/engine_binding.h"
#include "qor/widgets/frame_component.h"

namespace qor::widgets {

namespace {

FrameDescription ThermalWindow() {
    FrameDescription d;
    d.analyzer = frontend::Analyzer::Thermal;
    d.windowName = "THMMAIN";
    d.labelName = "THMLABEL";
    d.labelText = "Automatic Thermo Analyzer";
    d.labelTextNumber = 3916;
    d.caption = "Qor32 - Thermal Analyzer";
    d.captionNumber = 0;
    d.componentName = "Qortherm";
    d.helpContents = "QORTHERM.HLP";
    d.menuProfile = "THMFSI.MEN";
    d.readoutLabel = "Temp: ";
    d.readoutNumber = 3995;
    d.toolHelpItem = 1;
    d.editMenus = {{1, "&Components", 9922}};
    d.toolPictures = {"CT", "CL", "CP", "BP", "CO", "EP", "ID", "TL", "TA", "--", "CI"};
    d.subToolPictures = {"45", "", "", "", "", "", "", "", "", "", "Esc"};
    return d;
}

FrameDescription EmWindow() {
    FrameDescription d;
    d.analyzer = frontend::Analyzer::Em;
    d.windowName = "EMAMAIN";
    d.labelName = "EMALABEL";
    d.labelText = "Electromagnetic Analyzer";
    d.labelTextNumber = 4337;
    d.caption = "Qor32 - Electromagnetic Analyzer";
    d.captionNumber = 4323;
    d.componentName = "Qorema";
    d.helpContents = "QOREMA.HLP";
    d.menuProfile = "EMAFSI.MEN";
    d.readoutLabel = "Field: ";
    d.readoutNumber = 4324;
    d.toolHelpItem = 2;
    d.editMenus = {{1, "&Components", 9922}};
    // File items go before Exit; the others go into menus named by title, created when missing,
    // all disabled.
    d.pendingItems = {
        {"&File", "M_FNetParam(0)", "Load Net Parameters", 4325},
        {"&File", "M_FNetParam(1)", "Append Net Parameters", 4326},
        {"&File", "M_FNetParamSave", "Save Net Parameters", 4327},
        {"&Setup", "M_BParams", "&Board parameters", 4329},
        {"&Setup", "M_TemPar", "&Field Calculation Parameters", 4330},
        {"&Setup", "M_isoPar", "&Isoline Density", 4331},
        {"&Run", "M_Riso", "Electromagnetic Analysis", 4332},
        {"&Display", "NetsView", "Ne&ts", 4333},
        {"&Display", "M_DDesigned", "As Designed", 3915},
        {"&Display", "M_DBoard", "Colored Board", 3930},
        {"&Display", "M_DIso", "Isolines", 4334},
    };
    // The first eleven tool pictures are empty.
    d.toolPictures = {"",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",
                      "NI", "CL", "NP", "RP", "TP", "FP", "ID", "FL", "FA", "SI", "--"};
    d.subToolPictures = {"45", "", "", "", "", "", "", "", "", "", "Esc"};
    return d;
}

constexpr FrontEndDescription kFrontEnds[] = {
    {frontend::Analyzer::Thermal, "clsQortherm", "libQORTHM32.so", "THM_", true, ThermalWindow},
    {frontend::Analyzer::Em, "clsQorema", "libQOREMA32.so", "EMA_", false, EmWindow},
};

}  // namespace

std::span<const FrontEndDescription> FrontEnds() {
    return kFrontEnds;
}

const FrontEndDescription& FrontEnd(frontend::Analyzer analyzer) {
    for (const FrontEndDescription& f : kFrontEnds)
        if (f.analyzer == analyzer) return f;
    // An analyzer not in the table falls back to the first entry, the thermal one.
    return kFrontEnds[0];
}

frontend::HostComponent* CreateFrontEnd(const char* className, frontend::Analyzer analyzer,
                                        const MakeMainWindow& make) {
    const FrontEndDescription& f = FrontEnd(analyzer);
    // A null or mismatched class name gives nullptr, e.g. the thermal analyzer with "clsQorema".
    if (!className || std::string_view(className) != f.className) return nullptr;
    // One set of startup values per description, static so it persists across calls; the index is
    // the description's position in kFrontEnds, so repeat calls for one analyzer share it.
    static StartupValues values[std::size(kFrontEnds)];
    StartupValues& own = values[&f - kFrontEnds];
    return new FrameComponent(
        [&f, make](StartupValues& v) {
            return make(f.window(), v,
                        std::make_unique<frontend::EngineBinding>(f.engineLibrary, f.enginePrefix,
                                                                  f.engineParameters));
        },
        own);
}

}  // namespace qor::widgets
