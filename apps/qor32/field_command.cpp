/*
 * Implements "qor32 field". It reads a net parameter file of voltages and frequencies, has the EMA
 * engine compute the near electric field of those nets over the design's raster, and writes two
 * legended board pictures and field.json through a ResultSet that is committed last. runField runs
 * these steps in order: parse, find the profile, read the net file, open the result set and the
 * design, load the net table, load the engine database, set the raster step, compute each net with
 * progress and cancellation, then draw, report and commit. Scope guards delete the engine
 * database, close the design and clear the picture notes on every later return. The interrupt flag
 * is checked between stages.
 */
#include "field_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "board_pictures.h"
#include "command_line.h"
#include "installation.h"
#include "progress.h"
#include "qor/frontend/net_parameters.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/number_text.h"
#include "qor/platform/units.h"
#include "qorema32.h"
#include "result_set.h"

namespace fs = std::filesystem;

namespace qor::cli {

namespace {

constexpr double kMinStepMm = 0.01;
constexpr double kMaxStepMm = 5.08;

constexpr const char* kNotes =
    "The net parameter file has one net per line: name,voltage,x ,x,frequency, for example\n"
    "  CLK,3.3V,x ,x,25MHz\n"
    "with an SI prefix where wanted (m milli, k kilo, M mega, G giga: 25mHz is 0.025 Hz);\n"
    "'qor32 nets' writes one. Lines naming no net of the design, or lacking a voltage or a\n"
    "frequency, are left out and counted; a value that is not a finite number is an error.\n"
    "\n"
    "The values are the engine's near-field estimate: the electric field strength in V/m\n"
    "radiated by the nets' traces at each raster cell, summed over the nets. It is an estimate\n"
    "for comparing layouts and finding hot spots, relative rather than a measurement; field.json\n"
    "gives its minimum and maximum in V/m, the pictures' legends the colour bands.\n";

// threads 0 means one worker per core, as the --threads help says. stepMm's default matches the
// fallback given to cl.number.
struct Options {
    std::string design, nets, out, profile;
    double stepMm = 0.254;
    int threads = 0;
    bool quiet = false;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "qor32 field: %s\n", message.c_str());
    return kExitFailed;
}

// Returns -1 to go on, or else an exit status. Both number getters run before failed() is checked,
// so a bad --step and a bad --threads are each reported.
int parse(const std::vector<std::string>& args, Options& o) {
    CommandLine cl("field", "DESIGN.qdb --nets FILE.enp --out DIR [options]",
                   "Computes the near electric field of the nets listed in a net parameter file "
                   "and\nwrites field_board.png, field_isolines.png (each with its legend in V/m) "
                   "and\nfield.json into DIR, all of them or none.\n");
    cl.add({{"n", "nets"}, "FILE.enp", "the net parameter file (see below)"});
    cl.add({{"o", "out"}, "DIR", "folder for the results (created when missing)"});
    cl.add({{"profile"}, "FILE", "the suite's profile file (default: the installed one)"});
    cl.add({{"step"}, "MM", "raster step in mm, 0.01 to 5.08 (default 0.254)"});
    cl.add({{"threads"}, "N", "worker threads, 0 to 1024 (default 0: one per core)"});
    cl.add({{"q", "quiet"}, "", "print nothing but errors and warnings"});
    cl.addNotes(kNotes);
    if (const int status = cl.parse(args); status >= 0) return status;
    o.quiet = cl.isSet("quiet");
    o.nets = cl.value("nets");
    o.out = cl.value("out");
    o.profile = cl.value("profile");
    o.stepMm = cl.number("step", 0.254, kMinStepMm, kMaxStepMm, "mm");
    o.threads = static_cast<int>(cl.wholeNumber("threads", 0, 0, 1024));
    if (cl.failed()) return kExitUsage;
    const std::vector<std::string> positional = cl.positional();
    if (positional.empty()) return cl.usageError("no design given");
    if (positional.size() > 1) return cl.usageError("one design at a time");
    o.design = positional.front();
    if (o.nets.empty()) return cl.usageError("no net parameter file given (--nets FILE.enp)");
    if (o.out.empty()) return cl.usageError("no output folder given (--out DIR)");
    return -1;
}

// A legend's value: three significant digits are enough to tell the colours apart.
std::string legendValue(double voltsPerMetre) {
    char buffer[255];
    // A non-positive length gives an empty text. A single 0xB5 byte in the result is replaced by
    // the UTF-8 micro sign so the legend text is valid UTF-8; only the first such byte is
    // replaced.
    const int32_t n = E_FormatFloatValue(buffer, voltsPerMetre, "V/m", -3, -5, 0);
    std::string text(buffer, static_cast<size_t>(n > 0 ? n : 0));
    if (const size_t micro = text.find('\xB5'); micro != std::string::npos)
        text.replace(micro, 1, "\u00B5");
    return text;
}

// Each net owns the share [first, first + share) of the overall progress bar.
struct ProgressContext {
    Progress* progress;
    double first, share;  // this net's part of the whole work
};

void onProgress(void* context, int64_t done, int64_t total) {
    const auto* c = static_cast<const ProgressContext*>(context);
    // Example: with 4 nets, the net at index 2 at 50 of 100 gives 0.5 + 0.25 × 0.5 = 0.625. A
    // total of 0 counts that net as done.
    c->progress->update(
        c->first +
        c->share * (total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1));
}

}  // namespace

int runField(const std::vector<std::string>& args) {
    Options o;
    if (const int status = parse(args, o); status >= 0) return status;
    std::string error;
    // These failures all happen before the result set is opened, so the output folder is left
    // untouched.
    const auto profilePath = findProfile(o.profile, error);
    if (!profilePath) return fail(error);
    std::ifstream in(o.nets, std::ios::binary);
    if (!in) return fail("cannot read " + o.nets);
    std::stringstream netText;
    netText << in.rdbuf();
    if (!fs::is_regular_file(o.design)) return fail("no design file " + o.design);

    installInterruptHandler();
    ResultSet results;
    if (!results.open(o.out, error)) return fail(error);
    if (!DB_OpenDesign(o.design.c_str())) return fail(DB_LastError());
    // Declared only after DB_OpenDesign succeeded. On every later return, fail() included, it
    // deletes the engine database first and then closes the design.
    struct Closer {
        ~Closer() {
            EMA_A_DeleteDataBase();
            DB_CloseDesign();
        }
    } closer;
    frontend::NetParamTable table;
    // Net names in the file are resolved against the design's net map; names not found there count
    // as skipped lines.
    const auto loaded = frontend::LoadNetParameters(
        netText.str(), false, table,
        [](const std::string& name) { return OM_FindName(DB_NetMap(), name.c_str()); });
    if (!loaded.notFinite.empty())
        return fail(o.nets + ": the net " + loaded.notFinite.front() +
                    " has no finite voltage and positive frequency");
    const std::vector<int32_t> nets = table.setIndices();
    // The table is checked again: any net with a non-finite voltage, a non-finite frequency or a
    // negative frequency ends the run.
    for (const int32_t net : nets) {
        double voltage = 0, frequency = 0;
        table.get(net, voltage, frequency);
        const char* name = O_GetName(N_Net(net));
        if (!std::isfinite(voltage) || !std::isfinite(frequency) || frequency < 0)
            return fail(o.nets + ": the net " + (name ? name : "?") +
                        " has no finite voltage and positive frequency");
    }
    // Skipped lines are reported unless --quiet, before the empty check, so a file with only
    // unknown names shows both messages.
    if (loaded.skipped && !o.quiet)
        std::fprintf(
            stderr,
            "qor32 field: %d line(s) of %s name no net of the design or lack a value; left out\n",
            loaded.skipped, o.nets.c_str());
    if (nets.empty()) return fail("no net of " + o.nets + " has both a voltage and a frequency");

    if (!EMA_A_Qor_LoadDataBase(profilePath->c_str()))
        return fail("the field engine cannot load the design: code " +
                    std::to_string(EMA_A_ErrorCode()) + ", stage " +
                    std::to_string(EMA_A_ErrorFunc()));
    // The engine's current parameters are read back so that only the raster step changes. The step
    // is converted to engine units and rounded to the nearest whole unit.
    FieldParameters parameters{};
    EMA_A_GetFieldParameters(&parameters);
    parameters.stepUnits = static_cast<int32_t>(std::lround(o.stepMm * units::kUnitsPerMillimetre));
    EMA_A_SetFieldParameters(&parameters);
    if (!runStoppable([] { return EMA_A_BoardShapeSet(); }))
        return fail("the raster does not fit the board: code " + std::to_string(EMA_A_ErrorCode()));

    // The field is cleared once before the loop. Each calculateField call then contributes one
    // net, giving the sum over nets that the notes describe.
    EMA_Clear_Field();
    Progress progress(stderr, "Field", Progress::stderrIsTerminal());
    for (size_t i = 0; i < nets.size(); ++i) {
        double voltage = 0, frequency = 0;
        table.get(nets[i], voltage, frequency);
        ProgressContext context{&progress,
                                static_cast<double>(i) / static_cast<double>(nets.size()),
                                1.0 / static_cast<double>(nets.size())};
        ema::FieldCalcControl control;
        control.progress = onProgress;
        control.progressContext = &context;
        // A Cancelled result finishes the progress line before exitInterrupted is called.
        control.cancel = &interruptFlag();
        control.threads = o.threads;
        if (ema::calculateField(nets[i], voltage, frequency, control) ==
            ema::FieldCalcResult::Cancelled) {
            progress.finish();
            exitInterrupted();
        }
    }
    progress.update(1);
    progress.finish();
    // This catches an interrupt that arrives after the last net has finished.
    if (interrupted()) exitInterrupted();
    EMA_Min_Max_Field();
    double fieldMin = 0, fieldMax = 0;
    EMA_A_FieldMinMax(&fieldMin, &fieldMax);
    EMA_A_SetColorTable(apps::kHeatColours);

    // Normalised cell values n = 1 ... 1001 stand for fieldMin ... fieldMax (1e-4 V/m units).
    const auto toVoltsPerMetre = [&](double n) {
        // Example: with fieldMin 0 and fieldMax 20000, n = 501 gives 10000 × 1e-4 = 1 V/m; n = 1
        // and n = 1001 give the two extremes.
        return (fieldMin + (n - 1) / 1000.0 * (fieldMax - fieldMin)) * 1e-4;
    };
    // The pictures carry the design, the nets and the unit in a title line.
    {
        std::vector<std::string> names;
        for (const int32_t net : nets) {
            const char* name = O_GetName(N_Net(net));
            names.push_back(name ? name : "?");
        }
        const char* design = O_GetName(DB_DataBase());
        // The title line is set before any drawing. NotesEnd clears it on every exit from this
        // point on.
        apps::setPictureNotes({apps::fieldTitleLine(design ? design : "", names, "V/m"), {}});
    }
    struct NotesEnd {
        ~NotesEnd() { apps::setPictureNotes({}); }
    } notesEnd;

    struct Picture {
        const char* file;
        const char* title;
        void (*display)();
    };
    for (const Picture& picture :
         {Picture{"field_board.png", "Electric field", EMA_A_DisplayBoard},
          Picture{"field_isolines.png", "Field isolines", EMA_A_DisplayIsotherms}}) {
        // results.file gives the path to write now, while error messages name the path under
        // results.target().
        const fs::path png = results.file(picture.file);
        const int32_t surface = apps::openBoardSurface(1200);
        if (!surface) return fail("cannot draw " + (results.target() / picture.file).string());
        // The isoline picture draws the layout underneath and sets a drawing colour before its
        // display call; the board picture sets a style instead.
        if (picture.display == EMA_A_DisplayIsotherms) {
            apps::drawLayout();
            G_SetColor(15);
        } else {
            G_SetStyle(16);
        }
        picture.display();
        apps::drawOutline();
        std::vector<apps::LegendRow> legend;
        const double min = EMA_A_ColorTempMin(), step = EMA_A_ColorTempGrid();
        // Sixteen bands are listed hottest first. Band k spans min + k·step to min + (k+1)·step in
        // normalised cell values, converted to V/m. The top band is open upward and band 0
        // downward.
        for (int k = 15; k >= 0; --k) {
            const std::string from = legendValue(toVoltsPerMetre(min + k * step));
            const std::string to = legendValue(toVoltsPerMetre(min + (k + 1) * step));
            legend.push_back({apps::kHeatColours[k], k == 15  ? from + " and above"
                                                     : k == 0 ? "below " + to
                                                              : from + " to " + to});
        }
        // A picture counts as written only when both the save and the added legend succeed.
        if (!apps::closeAndSave(surface, png) || !apps::addLegend(png, picture.title, legend))
            return fail("cannot write " + (results.target() / picture.file).string());
        if (interrupted()) exitInterrupted();
    }

    // JSON has no infinity or NaN, so such values become null.
    const auto finite = [](double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); };
    QJsonArray netArray;
    for (const int32_t net : nets) {
        double voltage = 0, frequency = 0;
        table.get(net, voltage, frequency);
        const char* name = O_GetName(N_Net(net));
        netArray.append(QJsonObject{{"name", QString::fromStdString(name ? name : "")},
                                    {"voltage_v", finite(voltage)},
                                    {"frequency_hz", finite(frequency)}});
    }
    const char* designName = O_GetName(DB_DataBase());
    const QJsonObject report{
        {"design", QString::fromStdString(designName ? designName : "")},
        {"parameters", QJsonObject{{"raster_step_mm", o.stepMm},
                                   {"net_file", QString::fromStdString(o.nets)},
                                   {"profile", QString::fromStdString(profilePath->string())}}},
        {"field",
         QJsonObject{{"min_v_m", finite(fieldMin * 1e-4)}, {"max_v_m", finite(fieldMax * 1e-4)}}},
        {"skipped_lines", loaded.skipped},
        {"nets", netArray}};
    if (!results.writeText("field.json",
                           QJsonDocument(report).toJson(QJsonDocument::Indented).toStdString(),
                           error))
        return fail(error);
    if (interrupted()) exitInterrupted();
    // field.json is written after both pictures and the last interrupt check, so commit publishes
    // all three files together or reports the error.
    if (!results.commit(error)) return fail(error);
    if (!o.quiet) {
        std::printf("%s: field of %zu net(s), %s to %s\n", o.design.c_str(), nets.size(),
                    frontend::FormatEngValue(fieldMin * 1e-4, "V/m").c_str(),
                    frontend::FormatEngValue(fieldMax * 1e-4, "V/m").c_str());
        // finalPaths lists the committed files, which are printed only after commit succeeded.
        for (const fs::path& p : results.finalPaths()) std::printf("  %s\n", p.c_str());
    }
    return kExitOk;
}

}  // namespace qor::cli
