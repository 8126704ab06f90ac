// qor32: headless work on boards and designs.
//
//   qor32 import BOARD.kicad_pcb -o DESIGN.qdb
//   qor32 thermal DESIGN.qdb --out DIR
//   qor32 nets DESIGN.qdb [--voltage V --frequency F]
//   qor32 field DESIGN.qdb --nets FILE.enp --out DIR
//   qor32 traces DESIGN.qdb --net NAME [--from COMP/PIN] [--accumulated] [--tab] [--json]
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "design_target.h"
#include "field_command.h"
#include "nets_command.h"
#include "qor/importers/kicad.h"
#include "thermal_command.h"
#include "traces_command.h"

namespace {

using namespace qor::cli;

// Qt's note about a missing runtime folder means nothing to a batch run.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Messages starting with "QStandardPaths:" are dropped. All others go to stderr, and those
    // whose type is at or above QtCriticalMsg get the "qor32: " prefix.
    if (message.startsWith("QStandardPaths:")) return;
    std::fprintf(stderr, "%s%s\n", type >= QtCriticalMsg ? "qor32: " : "",
                 message.toLocal8Bit().constData());
}

std::string usageText() {
    // The help on exit statuses from the command-line module is appended after the list of
    // commands.
    return std::string(
               "usage: qor32 <command> [options]\n"
               "\n"
               "commands:\n"
               "  import   read a KiCad board (.kicad_pcb) into a design file (.qdb)\n"
               "  thermal  thermal analysis of a design: pictures, components.csv, report.json\n"
               "  nets     the routed nets of a design as a net parameter file (.enp)\n"
               "  field    near field of the nets of a net parameter file: pictures, field.json\n"
               "  traces   trace parameters of a net, or its connectivity from a pin, as text or "
               "JSON\n"
               "\n"
               "'qor32 <command> --help' describes a command; 'qor32 --version' prints the "
               "version.\n\n") +
           kExitStatusHelp;
}

int runImport(const std::vector<std::string>& args) {
    // The description is what --help shows for this command.
    CommandLine cl("import", "BOARD.kicad_pcb [-o DESIGN.qdb] [options]",
                   "Reads a KiCad 5 to 9 board and writes a design file: outline, components, "
                   "pads, nets,\ntracks, vias, zones and the footprints' \"Power\" properties. "
                   "The design file is\nwritten only when the whole import succeeds. It never "
                   "replaces the board, and it\nreplaces an existing file only when that is a "
                   "design file, or with --force.\n");
    cl.add({{"o", "output"}, "FILE", "design file to write (default: the board's name with .qdb)"});
    cl.add({{"force"}, "", "replace the output file even when it is not a design file"});
    cl.add({{"q", "quiet"}, "", "print nothing but errors and warnings"});
    // A non-negative status from parse ends the command with that status, for example after --help
    // or a bad option. A negative one lets the command go on.
    if (const int status = cl.parse(args); status >= 0) return status;
    const std::vector<std::string> positional = cl.positional();
    if (positional.empty()) return cl.usageError("no board given");
    if (positional.size() > 1) return cl.usageError("one board at a time");
    const std::string board = positional.front();
    std::string output = cl.value("output");
    // The default swaps the board's extension, so boards/a.kicad_pcb becomes boards/a.qdb in the
    // same folder.
    if (output.empty()) output = std::filesystem::path(board).replace_extension(".qdb").string();

    // The target is checked before the import runs, and a non-empty refusal ends the run with
    // kExitFailed before importBoardFile is called.
    const auto target = qor::apps::checkDesignTarget(board, output);
    if (const std::string refusal =
            qor::apps::designTargetRefusal(target, output, cl.isSet("force"));
        !refusal.empty()) {
        std::fprintf(stderr, "qor32 import: %s\n", refusal.c_str());
        return kExitFailed;
    }
    qor::kicad::ImportReport report;
    std::string error;
    // On failure only the error is printed, not the warnings.
    if (!qor::kicad::importBoardFile(board, output, report, error)) {
        std::fprintf(stderr, "qor32 import: %s\n", error.c_str());
        return kExitFailed;
    }
    // Warnings go to stderr even with --quiet.
    for (const std::string& w : report.warnings)
        std::fprintf(stderr, "qor32 import: warning: %s\n", w.c_str());
    if (!cl.isSet("quiet"))
        std::printf(
            "%s%s: %d components, %d pads on nets, %d track pieces, %d vias, %d zones, outline "
            "of %d points, %zu \"Power\" properties\n",
            output.c_str(), target == qor::apps::DesignTarget::kNew ? "" : " (replaced)",
            report.components, report.padsOnNets, report.trackPieces, report.vias, report.zones,
            report.outlineRecords, report.componentPowerW.size());
    return kExitOk;
}

// The message and the full usage go to stderr, and the status is kExitUsage.
int usageError(const std::string& message) {
    std::fprintf(stderr, "qor32: %s\n\n%s", message.c_str(), usageText().c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, and then the command word is removed so each command sees only
    // its own arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    // Help and version are recognised only as the first word; after a command they are that
    // command's options.
    if (command == "-h" || command == "--help") {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (command == "--version") {
        std::printf("%s\n", kVersion.c_str());
        return kExitOk;
    }
    if (command == "import") return runImport(args);
    if (command == "nets") return runNets(args);
    if (command == "traces") return qor::cli::runTraces(args);
    // Only thermal and field create a QGuiApplication; the other commands run without one.
    if (command == "thermal" || command == "field") {
        // Pictures and their legends are drawn with Qt; no window system is needed.
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The handler is installed before the application object, so messages during its setup are
        // filtered as well.
        qInstallMessageHandler(quietQtMessages);
        // The application object lives until the command below returns.
        QGuiApplication app(argc, argv);
        // Numbers in result files never follow the user's locale; Qt set it from the
        // environment, so put the C numeric conventions back.
        std::setlocale(LC_NUMERIC, "C");
        return command == "thermal" ? runThermal(args) : runField(args);
    }
    // An unknown command prints the usage and returns kExitUsage.
    return usageError("unknown command " + command);
}
