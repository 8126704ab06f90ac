/*
 * Runs the thermal analysis of one design and writes its pictures, table and report as one set of
 * results. Options are parsed and checked first. Then the profile, libraries, parameter file and
 * design are checked before the output folder is touched. Next a ResultSet is opened, the design
 * is loaded into the database and the thermal engine, and the raster, ambient and cooling settings
 * are written. Each component's library match and power are then decided. The engine's board and
 * analysis steps run stoppably; then three pictures, components.csv, report.json and an optional
 * report.html are staged and committed together. Last come the messages on standard output and
 * error, and the exit status for the junction limit.
 */
#include "thermal_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "board_pictures.h"
#include "command_line.h"
#include "html_report.h"
#include "installation.h"
#include "progress.h"
#include "qor/importers/kicad.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"
#include "qor/thermal/component_results.h"
#include "qorthm32.h"
#include "result_set.h"
#include "thermal_inputs.h"

namespace fs = std::filesystem;

namespace qor::cli {

namespace {

// Limits of the inputs: beyond them a value is refused as impossible.
constexpr double kAbsoluteZeroC = -273.15;
constexpr double kMaxAmbientC = 500;  // the engine's scale ends at 640 degrees
constexpr double kMaxPowerW = 1000;
constexpr double kMinStepMm = 0.01;
constexpr double kMaxStepMm = 5.08;  // the engine's largest raster step
constexpr double kMaxAirVelocityMPerS = 100;

constexpr const char* kNotes =
    "Powers: a component's power is, in this order of precedence, the one of --power, of\n"
    "--parameters, of the board (the KiCad footprint property \"Power\", read at import), of the\n"
    "design's saved thermal parameters, or the library's (the mean of its minimal and maximal\n"
    "dissipation at the default 50 % duty cycle); otherwise 0 W.\n"
    "\n"
    "Parameters file (--parameters FILE.csv): a header line, then one line per component, e.g.\n"
    "  component,power_w,theta_jc,theta_ca,heatsink,interface\n"
    "  U1,0.5,,,,\n"
    "  Q1,1.2,3.5,40,8,0.5\n"
    "power_w in W, the thermal resistances in \u00B0C/W: junction to case, case to air, of a\n"
    "heatsink and of an interface material (a heatsink or interface value turns it on). An\n"
    "empty field keeps the value the component has.\n"
    "\n"
    "Library matching: a component's device (its KiCad value) is looked up in the libraries of\n"
    "the set in order; when none has it, a device that is the value without a maker prefix or\n"
    "suffix is taken (\"7805\" finds \"LM7805\") and components.csv says so (match \"value\").\n"
    "Parts matched by neither are listed on standard error.\n"
    "\n"
    "components.csv columns: component, device, match (library, value or none), library,\n"
    "library_device, package, theta_jc_c_w, theta_ca_c_w, power_w, power_source (option,\n"
    "parameters, board, saved, library or none), case_c, junction_c. Case temperatures are\n"
    "computed in whole degrees above ambient, so case_c has one decimal; report.json holds the\n"
    "same values unrounded. The profile is found as --profile says, else beside the program\n"
    "(PREFIX/share/qor32/profiles/qor32.ini) or in the build tree; a relative LibDir in it is\n"
    "taken from the profile's folder.\n";

// These words fill the power_source column of components.csv and report.json. Row compares them to
// its std::string by content.
struct PowerSource {
    static constexpr const char* kOption = "option";
    static constexpr const char* kParameters = "parameters";
    static constexpr const char* kBoard = "board";
    static constexpr const char* kSaved = "saved";
    static constexpr const char* kLibrary = "library";
    static constexpr const char* kNone = "none";
};

// The numeric defaults repeat the ones parse() passes to cl.number. cooling is an index from 0 to
// 4 into kCoolingNames.
struct Options {
    std::string design, out, profile, libDir, parameterFile;
    std::vector<std::string> libraries;
    double ambientC = 25, airVelocity = 0, stepMm = 0.254, maxJunctionC = 0;
    int32_t cooling = 0;
    std::map<std::string, double> powerW;
    bool hasMaxJunction = false, quiet = false, html = false;
};

// Parts named on the pictures, hottest first.
constexpr size_t kNamedHottestParts = 5;

// One row per component, keyed by the engine's component index. match is "library", "value" or
// "none".
struct Row {
    int32_t index = 0;
    std::string name, device, match = "none", library, libraryDevice, package;
    double thetaJc = 0, thetaCa = 0, powerW = 0, caseC = 0, junctionC = 0;
    std::string powerSource = PowerSource::kNone;
};

// The order follows the kCooling map in parse(), so kCoolingNames[o.cooling] gives back the word
// that was given.
constexpr const char* kCoolingNames[] = {"none", "left", "right", "bottom", "top"};

// Returns the failure status, so a caller can write return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "qor32 thermal: %s\n", message.c_str());
    return kExitFailed;
}

// Returns -1 when the run should go on; otherwise it returns the exit status to end with. That
// covers any status of 0 or more from cl.parse and every usage error.
int parse(const std::vector<std::string>& args, Options& o) {
    CommandLine cl("thermal", "DESIGN.qdb --out DIR [options]",
                   "Computes the steady temperatures of the design's components and board and "
                   "writes\nthermal_board.png, thermal_components.png, thermal_isotherms.png "
                   "(each with its legend),\ncomponents.csv (hottest first) and report.json into "
                   "DIR, all of them or none.\n");
    cl.add({{"o", "out"}, "DIR", "folder for the results (created when missing)"});
    cl.add({{"profile"}, "FILE", "the suite's profile file (default: the installed one)"});
    cl.add({{"libdir"}, "DIR", "folder of the thermal libraries (.TAL)"});
    cl.add({{"lib"}, "NAME", "a library to use, in order; may be repeated"});
    cl.add({{"ambient"}, "C", "ambient temperature in \u00B0C (default 25)"});
    cl.add({{"cooling"}, "DIR", "forced air: none, left, right, bottom or top (default none)"});
    cl.add({{"air-velocity"}, "M/S", "air velocity of the forced cooling in m/s (default 0)"});
    cl.add({{"step"},
            "MM",
            "raster step in mm, 0.01 to 5.08 (default 0.254); the engine\n"
            "coarsens it until the raster fits"});
    cl.add({{"power"}, "REF=W", "a component's power in watts; may be repeated"});
    cl.add({{"parameters"}, "FILE.csv", "components' power and thermal resistances (below)"});
    cl.add({{"max-junction"}, "C", "exit with status 3, naming them, when any junction is hotter"});
    cl.add({{"html"}, "", "also write report.html: pictures, sortable table, parameters"});
    cl.add({{"q", "quiet"}, "", "print nothing but errors and warnings"});
    cl.addNotes(kNotes);
    if (const int status = cl.parse(args); status >= 0) return status;
    o.quiet = cl.isSet("quiet");
    o.html = cl.isSet("html");
    o.out = cl.value("out");
    o.profile = cl.value("profile");
    o.libDir = cl.value("libdir");
    o.parameterFile = cl.value("parameters");
    for (const std::string& lib : cl.values("lib")) {
        // The name becomes folder/NAME.TAL, so empty names, names over 15 characters and path
        // separators are refused.
        if (lib.empty() || lib.size() > 15 || lib.find_first_of("/\\") != std::string::npos)
            return cl.usageError("--lib needs a library name of 1 to 15 characters, not '" + lib +
                                 "'");
        o.libraries.push_back(lib);
    }
    // Only temperatures above absolute zero exist.
    o.ambientC = cl.number("ambient", 25, kAbsoluteZeroC + 1e-9, kMaxAmbientC, "\u00B0C");
    o.airVelocity = cl.number("air-velocity", 0, 0, kMaxAirVelocityMPerS, "m/s");
    o.stepMm = cl.number("step", 0.254, kMinStepMm, kMaxStepMm, "mm");
    if (cl.isSet("max-junction")) {
        o.hasMaxJunction = true;
        o.maxJunctionC = cl.number("max-junction", 0, kAbsoluteZeroC + 1e-9, 1000, "\u00B0C");
    }
    // Range errors from the cl.number calls above are acted on here, after all of them have been
    // read.
    if (cl.failed()) return kExitUsage;
    static const std::map<std::string, int32_t> kCooling{
        {"none", 0}, {"left", 1}, {"right", 2}, {"bottom", 3}, {"top", 4}};
    if (cl.isSet("cooling")) {
        const std::string v = cl.value("cooling");
        if (!kCooling.count(v))
            return cl.usageError("--cooling takes none, left, right, bottom or top, not '" + v +
                                 "'");
        o.cooling = kCooling.at(v);
    }
    for (const std::string& v : cl.values("power")) {
        const size_t eq = v.find('=');
        // The number is parsed only when an '=' exists; otherwise watts stays empty and the next
        // test reports the form.
        const auto watts = eq == std::string::npos ? std::nullopt : parseNumber(v.substr(eq + 1));
        // eq == 0 catches "=1.5", which has no reference.
        if (eq == std::string::npos || eq == 0)
            return cl.usageError("--power takes REF=WATTS, for example U1=1.5, not '" + v + "'");
        // "U1=abc", "U1=-1" and "U1=2000" are refused; "U1=0" is allowed.
        if (!watts || *watts < 0 || *watts > kMaxPowerW)
            return cl.usageError("--power " + v +
                                 ": the power must be a number of watts from 0 to " +
                                 fixedText(kMaxPowerW, 0));
        // A repeated reference keeps its last value.
        o.powerW[v.substr(0, eq)] = *watts;
    }
    const std::vector<std::string> positional = cl.positional();
    if (positional.empty()) return cl.usageError("no design given");
    if (positional.size() > 1) return cl.usageError("one design at a time");
    o.design = positional.front();
    if (o.out.empty()) return cl.usageError("no output folder given (--out DIR)");
    // These cases only warn; the run goes on with the values as given.
    if (o.airVelocity > 0 && o.cooling == 0)
        cl.warn("--air-velocity has no effect without a cooling direction (--cooling)");
    if (o.cooling != 0 && o.airVelocity == 0)
        cl.warn("--cooling " + cl.value("cooling") + " has no effect at an air velocity of 0");
    // Ambients outside -55 to 150 °C warn but still run, up to the 500 °C limit.
    if (o.ambientC < -55 || o.ambientC > 150)
        cl.warn("an ambient of " + fixedText(o.ambientC, 1) + " \u00B0C is unusual");
    return -1;
}

// Returns the stored power record as text. It is empty when there is no file map, no record, or a
// zero length. The text is cut to the bytes actually read, and a negative read leaves it empty.
std::string readDesignPowerRecord() {
    const int32_t map = DB_FileMap();
    const int32_t handle = map ? OM_FindName(map, kicad::kPowerRecordName) : 0;
    const int32_t length = handle ? F_GetLength(handle) : 0;
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    F_Seek(handle, 0, 0);
    const int32_t read = F_Read(handle, text.data(), length);
    text.resize(static_cast<size_t>(std::max(0, read)));
    return text;
}

// The board's "Power" properties, as the import stored them.
std::map<std::string, double> boardPowers() {
    std::map<std::string, double> powers;
    std::istringstream in(readDesignPowerRecord());
    for (std::string line; std::getline(in, line);) {
        // Splits at the last comma, so a reference that contains commas stays whole: "A,B,0.5"
        // gives "A,B" and 0.5. A line whose tail is not a number is skipped.
        const size_t comma = line.rfind(',');
        if (comma == std::string::npos) continue;
        if (const auto watts = parseNumber(line.substr(comma + 1)))
            powers[line.substr(0, comma)] = *watts;
    }
    return powers;
}

struct Library {
    std::string name;
    fs::path path;
    std::vector<std::string> devices;
};

// Each chosen library keeps its place in the list. Its device names are listed only when it can be
// selected; a library that cannot be selected still takes part in the by-path lookups, with no
// device names.
std::vector<Library> libraryContents(const LibraryChoice& choice) {
    std::vector<Library> libraries;
    for (const std::string& name : choice.names) {
        Library library{name, choice.folder / (name + ".TAL"), {}};
        if (THM_L_LibrarySelect(library.path.c_str()) == 0) {
            // The engine writes each device name into this 17-byte buffer. Zeroing it makes the
            // first name end in a NUL.
            char device[17] = {};
            for (int32_t more = THM_L_DeviceGetFirst(device); more;
                 more = THM_L_DeviceGetNext(device))
                library.devices.emplace_back(device);
            THM_L_LibraryFree();
        }
        libraries.push_back(std::move(library));
    }
    return libraries;
}

// Power at the duty cycle between minimum and maximum: 0.2 W and 1.0 W at 50 % give 0.2 + 0.8 *
// 0.5 = 0.6 W.
double effectivePowerW(const ComponentParameters& p) {
    return p.minPowerW + (p.maxPowerW - p.minPowerW) * p.dutyCyclePercent * 0.01;
}

void applySettings(ComponentParameters& p, const ComponentSettings& s) {
    // A given power sets both the minimum and the maximum, so the effective power equals it
    // whatever the duty cycle.
    if (s.powerW) p.minPowerW = p.maxPowerW = *s.powerW;
    if (s.thetaJcCPerW) p.junctionCaseCPerW = *s.thetaJcCPerW;
    if (s.thetaCaCPerW) p.caseAirCPerW = *s.thetaCaCPerW;
    // The comma operator places the value and its on-flag under one if, so a given heatsink or
    // interface value also turns it on.
    if (s.heatsinkCPerW) p.heatsinkCPerW = *s.heatsinkCPerW, p.heatsinkOn = 1;
    if (s.interfaceCPerW) p.interfaceCPerW = *s.interfaceCPerW, p.interfaceOn = 1;
}

std::string componentName(int32_t index) {
    KComponentRecord component{};
    // A component that cannot be read, or has no name, gives an empty string.
    return L_ReadComponent(index, &component) == 1 && component.name ? component.name : "";
}

// Matches, parameters and powers of every component before the analysis.
int prepareComponents(const Options& o, const LibraryChoice& choice,
                      const std::map<std::string, ComponentSettings>& fromFile,
                      std::map<int32_t, Row>& rows) {
    // Builds a Row per engine component and settles its parameters. Later power sources overwrite
    // earlier ones: library or saved, then board, then parameter file, then --power. The result is
    // written back into the engine. Returns -1 on success, and the failure status when --power or
    // the file names a component the design lacks.
    const std::vector<Library> libraries = libraryContents(choice);
    const std::map<std::string, double> fromBoard = boardPowers();
    std::set<std::string> known;
    for (const thm::ComponentResult& e : thm::componentResults()) {
        Row& r = rows[e.index];
        r.index = e.index;
        r.name = componentName(e.index);
        r.device = e.deviceName;
        known.insert(r.name);
        ComponentParameters p = e.parameters;
        // The engine already knows the device; this only finds the first library, in the given
        // order, that holds it.
        if (e.known) {
            r.match = "library";
            for (const Library& library : libraries) {
                DeviceRecord record{};
                if (!THM_G_GetDeviceParametersLib(r.device.c_str(), library.path.c_str(), &record))
                    continue;
                r.library = library.name;
                r.libraryDevice =
                    std::string(record.name, strnlen(record.name, sizeof record.name));
                break;
            }
        } else if (!r.device.empty()) {
            for (const Library& library : libraries) {
                const auto it = std::find_if(
                    library.devices.begin(), library.devices.end(),
                    [&](const std::string& d) { return matchesWithoutMakerAffixes(r.device, d); });
                if (it == library.devices.end()) continue;
                DeviceRecord record{};
                if (!THM_G_GetDeviceParametersLib(it->c_str(), library.path.c_str(), &record))
                    continue;
                r.match = "value";
                r.library = library.name;
                r.libraryDevice = *it;
                // A component whose parameters were changed and saved keeps them; only the match
                // itself is recorded.
                if (!e.changed) {
                    p.packageType = record.packageType;
                    p.minPowerW = record.minPowerW;
                    p.maxPowerW = record.maxPowerW;
                    p.junctionCaseCPerW = record.junctionCaseCPerW;
                    p.caseAirCPerW = record.caseAirCPerW;
                }
                break;
            }
        }
        if (effectivePowerW(p) > 0)
            r.powerSource = r.match != "none" ? PowerSource::kLibrary : PowerSource::kNone;
        if (e.changed && effectivePowerW(p) > 0) r.powerSource = PowerSource::kSaved;
        // Board powers override library and saved power, as kNotes orders them.
        if (const auto it = fromBoard.find(r.name); it != fromBoard.end()) {
            p.minPowerW = p.maxPowerW = it->second;
            r.powerSource = PowerSource::kBoard;
        }
        if (const auto it = fromFile.find(r.name); it != fromFile.end()) {
            applySettings(p, it->second);
            // A file line that leaves power_w empty changes resistances only and keeps the earlier
            // power source.
            if (it->second.powerW) r.powerSource = PowerSource::kParameters;
        }
        if (const auto it = o.powerW.find(r.name); it != o.powerW.end()) {
            p.minPowerW = p.maxPowerW = it->second;
            r.powerSource = PowerSource::kOption;
        }
        // Reports "none" when the power ended at 0 but was still credited to the library, as with
        // a library device whose powers are both 0.
        if (effectivePowerW(p) == 0 && r.powerSource == PowerSource::kLibrary)
            r.powerSource = PowerSource::kNone;
        // The parameters reach the engine here, before runThermal starts the board and analysis
        // steps.
        THM_A_ComponentSet(e.index, &p);
    }
    // Unknown names are checked only after every component is set, and they fail the run before
    // any analysis.
    for (const auto& [name, watts] : o.powerW)
        if (!known.count(name)) return fail("no component " + name + " in the design (--power)");
    for (const auto& [name, settings] : fromFile)
        if (!known.count(name))
            return fail("no component " + name + " in the design (" + o.parameterFile + ")");
    return -1;
}

// JSON has no NaN or infinity; such values are written as null.
QJsonValue finite(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

}  // namespace

int runThermal(const std::vector<std::string>& args) {
    Options o;
    if (const int status = parse(args, o); status >= 0) return status;

    std::string error;
    // Every input is checked before the output folder is opened, so a bad input leaves the output
    // untouched.
    const auto profilePath = findProfile(o.profile, error);
    if (!profilePath) return fail(error);
    const auto libraries = checkLibraries(*profilePath, o.libDir, o.libraries, error);
    if (!libraries) return fail(error);
    std::map<std::string, ComponentSettings> fromFile;
    if (!o.parameterFile.empty()) {
        std::ifstream in(o.parameterFile, std::ios::binary);
        if (!in) return fail("cannot read " + o.parameterFile);
        std::stringstream text;
        text << in.rdbuf();
        if (!parseParameterFile(text.str(), o.parameterFile, fromFile, error)) return fail(error);
    }
    if (!fs::is_regular_file(o.design)) return fail("no design file " + o.design);

    // The handler is in place before the staging folder exists, so a stop from here on removes it.
    installInterruptHandler();
    ResultSet results;
    if (!results.open(o.out, error)) return fail(error);
    // The working profile lives in the staging folder as scratch, so commit removes it instead of
    // publishing it.
    const fs::path workingProfile = results.scratch("profile.ini");
    if (!writeWorkingProfile(*profilePath, *libraries, workingProfile, error)) return fail(error);

    if (!DB_OpenDesign(o.design.c_str())) return fail(DB_LastError());
    // Declared only after the design opened, so every later return deletes the engine's database
    // and then closes the design.
    struct Closer {
        ~Closer() {
            THM_A_DeleteDataBase();
            DB_CloseDesign();
        }
    } closer;
    if (!THM_A_Qor_LoadDataBase(workingProfile.c_str()))
        return fail("the thermal engine cannot load the design: code " +
                    std::to_string(THM_A_ErrorCode()) + ", stage " +
                    std::to_string(THM_A_ErrorFunc()));
    THM_A_LoadParameters();
    THM_A_SetColorTable(apps::kHeatColours);
    TemperatureParameters t{};
    THM_A_GetTemperatureParameters(&t);
    // The step is rounded to whole database units: 0.254 mm becomes std::lround(0.254 *
    // units::kUnitsPerMillimetre).
    t.stepUnits = static_cast<int32_t>(std::lround(o.stepMm * units::kUnitsPerMillimetre));
    t.ambientC = o.ambientC;
    t.scaleMode = 0;
    THM_A_SetTemperatureParameters(&t);
    CoolingParameters cooling{};
    THM_A_GetCoolingParameters(&cooling);
    cooling.direction = o.cooling;
    cooling.airVelocityMPerS = o.airVelocity;
    THM_A_SetCoolingParameters(&cooling);
    std::map<int32_t, Row> rows;
    // Runs after the engine has loaded the design and its parameters, and reads its component list
    // through thm::componentResults().
    if (const int status = prepareComponents(o, *libraries, fromFile, rows); status >= 0)
        return status;

    // The bar appears only if the run lasts more than a second.
    Progress progress(stderr, "Thermal analysis", Progress::stderrIsTerminal());
    // These engine calls cannot poll the stop flag, so runStoppable runs them on a thread of their
    // own and ends the run through exitInterrupted() when a stop arrives.
    if (!runStoppable([] { return THM_A_BoardShapeSet(); }))
        return fail("the raster does not fit the board: code " + std::to_string(THM_A_ErrorCode()));
    progress.update(0.1);
    if (!runStoppable([] { return THM_A_AnalyseBoard(); }))
        return fail("the analysis failed: code " + std::to_string(THM_A_ErrorCode()));
    progress.update(0.8);
    // A stop that arrived just as the analysis ended is still honoured before any picture is
    // drawn.
    if (interrupted()) exitInterrupted();

    // The pictures name the hottest parts and carry the run's conditions in a title line.
    {
        std::vector<apps::PartTemperature> parts;
        double powerW = 0;
        for (const thm::ComponentResult& e : thm::componentResults()) {
            parts.push_back({componentName(e.index), e.junctionC});
            // The title line's total is the sum of each component's effective power.
            powerW += effectivePowerW(e.parameters);
        }
        const char* design = O_GetName(DB_DataBase());
        apps::setPictureNotes({apps::thermalTitleLine(design ? design : "", o.ambientC, powerW,
                                                      o.cooling, o.airVelocity),
                               apps::hottestParts(std::move(parts), kNamedHottestParts)});
    }
    // Clears the picture notes on every way out of runThermal, failures included.
    struct NotesEnd {
        ~NotesEnd() { apps::setPictureNotes({}); }
    } notesEnd;

    struct Picture {
        const char* file;
        const char* title;
        void (*display)();
    };
    const Picture pictures[] = {
        {"thermal_board.png", "Board temperature", THM_A_DisplayBoard},
        {"thermal_components.png", "Case and junction", THM_A_DisplayComponents},
        {"thermal_isotherms.png", "Isotherms", THM_A_DisplayIsotherms}};
    for (const Picture& picture : pictures) {
        // Each picture is registered through file() before it is drawn, so commit() fails if it
        // was never saved.
        const fs::path png = results.file(picture.file);
        const int32_t surface = apps::openBoardSurface(1200);
        if (!surface) return fail("cannot draw " + (results.target() / picture.file).string());
        // The layout is drawn under the components and isotherm pictures, but not under the board
        // picture.
        if (picture.display != THM_A_DisplayBoard) apps::drawLayout();
        if (picture.display == THM_A_DisplayIsotherms)
            G_SetColor(15);
        else
            G_SetStyle(16);  // filled cells and tiles
        picture.display();
        apps::drawOutline();
        const auto legend = apps::scaleLegend(apps::kHeatColours, THM_A_ColorTempMin() / 50.0,
                                              THM_A_ColorTempGrid() / 50.0, "\u00B0C", 1);
        if (!apps::closeAndSave(surface, png) || !apps::addLegend(png, picture.title, legend))
            return fail("cannot write " + (results.target() / picture.file).string());
        // The pointer difference is the picture's 0-based index, so progress reaches 0.85, 0.90
        // and 0.95.
        progress.update(0.8 + 0.05 * static_cast<double>(&picture - pictures + 1));
        if (interrupted()) exitInterrupted();
    }

    // Rows from prepareComponents are completed with the engine's results; the index keys tie them
    // together.
    for (const thm::ComponentResult& e : thm::componentResults()) {
        Row& r = rows[e.index];
        // A component matched by no library has no package type of its own.
        r.package = r.match == "none" && e.parameters.packageType == 0 ? "" : e.packageName;
        r.thetaJc = e.parameters.junctionCaseCPerW;
        r.thetaCa = e.parameters.caseAirCPerW;
        r.powerW = effectivePowerW(e.parameters);
        r.caseC = e.caseC;
        r.junctionC = e.junctionC;
    }
    std::vector<Row> sorted;
    for (const auto& [index, row] : rows) sorted.push_back(row);
    // Hottest junction first, with a hotter case breaking ties. The stable sort keeps rows that
    // are fully tied in index order, the order of the rows map.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) {
        return a.junctionC != b.junctionC ? a.junctionC > b.junctionC : a.caseC > b.caseC;
    });

    // The header order must match the fields written for each row below.
    std::string csv =
        "component,device,match,library,library_device,package,theta_jc_c_w,theta_ca_c_w,"
        "power_w,power_source,case_c,junction_c\n";
    // Free text goes through csvField. match and power_source are fixed words and are written as
    // they are.
    for (const Row& r : sorted)
        csv += csvField(r.name) + "," + csvField(r.device) + "," + r.match + "," +
               csvField(r.library) + "," + csvField(r.libraryDevice) + "," + csvField(r.package) +
               "," + fixedText(r.thetaJc, 2) + "," + fixedText(r.thetaCa, 2) + "," +
               fixedText(r.powerW, 4) + "," + r.powerSource + "," + fixedText(r.caseC, 1) + "," +
               fixedText(r.junctionC, 2) + "\n";
    if (!results.writeText("components.csv", csv, error)) return fail(error);

    // A default BoardRange stands in when the engine reports no range.
    const thm::BoardRange range = thm::boardRange().value_or(thm::BoardRange{});
    QJsonObject parameters{{"ambient_c", o.ambientC},
                           {"raster_step_mm", o.stepMm},
                           {"cooling_direction", o.cooling},
                           {"air_velocity_m_s", o.airVelocity},
                           {"profile", QString::fromStdString(profilePath->string())},
                           {"library_folder", QString::fromStdString(libraries->folder.string())}};
    QJsonArray libraryNames;
    for (const std::string& name : libraries->names)
        libraryNames.append(QString::fromStdString(name));
    parameters["libraries"] = libraryNames;
    if (!o.parameterFile.empty())
        parameters["parameter_file"] = QString::fromStdString(o.parameterFile);
    QJsonArray components;
    // The report's total is summed over the same rows that are written.
    double totalPowerW = 0;
    for (const Row& r : sorted) {
        totalPowerW += r.powerW;
        components.append(QJsonObject{{"name", QString::fromStdString(r.name)},
                                      {"device", QString::fromStdString(r.device)},
                                      {"match", QString::fromStdString(r.match)},
                                      {"library", QString::fromStdString(r.library)},
                                      {"library_device", QString::fromStdString(r.libraryDevice)},
                                      {"package", QString::fromStdString(r.package)},
                                      {"theta_jc_c_w", finite(r.thetaJc)},
                                      {"theta_ca_c_w", finite(r.thetaCa)},
                                      {"power_w", finite(r.powerW)},
                                      {"power_source", QString::fromStdString(r.powerSource)},
                                      {"case_c", finite(r.caseC)},
                                      {"junction_c", finite(r.junctionC)}});
    }
    const char* designName = O_GetName(DB_DataBase());
    const QJsonObject report{
        {"design", QString::fromStdString(designName ? designName : "")},
        {"parameters", parameters},
        {"board", QJsonObject{{"min_c", finite(range.minC)}, {"max_c", finite(range.maxC)}}},
        {"total_power_w", finite(totalPowerW)},
        {"components", components}};
    if (!results.writeText("report.json",
                           QJsonDocument(report).toJson(QJsonDocument::Indented).toStdString(),
                           error))
        return fail(error);
    if (o.html) {
        HtmlReport page;
        // Falls back to the design's path when the database has no name.
        page.design = designName ? designName : o.design;
        page.parameters = {{"Ambient", FixedText(o.ambientC, 1) + " \u00B0C"},
                           {"Raster step", FixedText(o.stepMm, 3) + " mm"},
                           {"Cooling", kCoolingNames[o.cooling]},
                           {"Air velocity", FixedText(o.airVelocity, 2) + " m/s"},
                           {"Profile", profilePath->string()}};
        page.boardMinC = range.minC;
        page.boardMaxC = range.maxC;
        page.limitChecked = o.hasMaxJunction;
        page.limitC = o.maxJunctionC;
        for (const Row& r : sorted)
            page.components.push_back({r.name, r.device, r.powerW, r.caseC, r.junctionC});
        for (const Picture& picture : pictures)
            page.pictures.emplace_back(picture.title, results.scratch(picture.file));
        if (!WriteHtmlReport(results.file("report.html"), page, error)) return fail(error);
    }
    // This is the last point where a stop discards everything; once commit succeeds, the results
    // stay.
    if (interrupted()) exitInterrupted();
    // On failure the output folder holds what it held before the run.
    if (!results.commit(error)) return fail(error);
    progress.update(1);
    progress.finish();

    // The unmatched list is sorted by name and goes to standard error, so --quiet does not hide
    // it.
    std::vector<std::string> unmatched;
    for (const Row& r : sorted)
        if (r.match == "none")
            unmatched.push_back(r.name + (r.device.empty() ? "" : " (" + r.device + ")"));
    if (!unmatched.empty()) {
        std::sort(unmatched.begin(), unmatched.end());
        std::string list;
        for (size_t i = 0; i < unmatched.size(); ++i) list += (i ? ", " : "") + unmatched[i];
        std::fprintf(stderr,
                     "qor32 thermal: %zu of %zu components matched no library device and use the "
                     "default resistances: %s\n",
                     unmatched.size(), sorted.size(), list.c_str());
    }
    // --quiet suppresses only this summary on standard output.
    if (!o.quiet) {
        std::printf("%s: board %s to %s \u00B0C, %zu components, %s W\n", o.design.c_str(),
                    fixedText(range.minC, 1).c_str(), fixedText(range.maxC, 1).c_str(),
                    sorted.size(), fixedText(totalPowerW, 3).c_str());
        for (const fs::path& p : results.finalPaths()) std::printf("  %s\n", p.c_str());
        std::printf("Five hottest components:\n");
        // At most five rows; a smaller design shows all of its components.
        const size_t shown = std::min<size_t>(5, sorted.size());
        // The column widths start at 4 and 6 and grow to the widest name and device among the rows
        // shown.
        size_t nameWidth = 4, deviceWidth = 6;
        for (size_t i = 0; i < shown; ++i) {
            nameWidth = std::max(nameWidth, textWidth(sorted[i].name));
            deviceWidth = std::max(deviceWidth, textWidth(sorted[i].device));
        }
        for (size_t i = 0; i < shown; ++i)
            std::printf("  %s  %s  %8s W  case %6s \u00B0C  junction %6s \u00B0C\n",
                        padRight(sorted[i].name, nameWidth).c_str(),
                        padRight(sorted[i].device, deviceWidth).c_str(),
                        fixedText(sorted[i].powerW, 3).c_str(),
                        fixedText(sorted[i].caseC, 1).c_str(),
                        fixedText(sorted[i].junctionC, 1).c_str());
    }
    // The limit is checked after commit, so results are written even when it is exceeded. The test
    // is strictly greater: a 125.0 °C junction passes a 125 °C limit.
    if (o.hasMaxJunction) {
        std::string offenders;
        for (const Row& r : sorted)
            if (r.junctionC > o.maxJunctionC)
                offenders += " " + r.name + " (" + fixedText(r.junctionC, 1) + " \u00B0C)";
        if (!offenders.empty()) {
            std::fprintf(stderr, "qor32 thermal: junctions above %s \u00B0C:%s\n",
                         fixedText(o.maxJunctionC, 1).c_str(), offenders.c_str());
            return kExitJunctionLimit;
        }
    }
    return kExitOk;
}

}  // namespace qor::cli
