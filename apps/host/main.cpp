// qor32-host: the host stand-in.
//
//   qor32-host [--design FILE.qdb | --import BOARD.kicad_pcb] [--open QORTHERM|QOREMA]...
//              [--profile FILE.ini] [--server-path DIR] [--command TEXT]... [--snapshot DIR]
//
// --command passes a command to the running analyzers as the command box does, once they are up.
// --snapshot saves a picture of each opened analyzer's main window into DIR (NAME.png) and quits.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "design_target.h"
#include "host_window.h"
#include "qor/importers/kicad.h"
#include "version.h"

namespace {

// Turns a KiCad board or a design file into a running host window with analyzers started and
// commands sent to them, or into PNG snapshots of those analyzers. The command line is read twice.
// The first pass, over raw argv, answers --help and --version and rejects a bad --open name before
// any QApplication exists. The second pass, over QApplication::arguments(), fills HostSettings and
// the local lists. Without --snapshot the Qt event loop runs until the user quits. With
// --snapshot, pending events are handled once, each visible THMMAIN or EMAMAIN window is saved,
// and the program exits.
constexpr const char* kUsage =
    "usage: qor32-host [--design FILE.qdb | --import BOARD.kicad_pcb [--force]]\n"
    "                  [--open QORTHERM|QOREMA]... [--profile FILE.ini] [--server-path DIR]\n"
    "                  [--command TEXT]... [--snapshot DIR] [--help] [--version]\n"
    "\n"
    "--import writes the design beside the board (BOARD.qdb) and says so; it replaces an\n"
    "existing design file there, and any other file only with --force.\n"
    "\n"
    "exit status: 0 done, 1 a design or analyzer could not be opened or a snapshot written,\n"
    "2 the command line is wrong\n";

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no window system.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A wrong analyzer name is refused here with status 2 before any window appears. A
        // trailing "--open" with nothing after it passes this test and is reported by the second
        // pass as lacking its value.
        if (a == "--open" && i + 1 < argc && std::string(argv[i + 1]) != "QORTHERM" &&
            std::string(argv[i + 1]) != "QOREMA") {
            std::fprintf(stderr, "qor32-host: --open takes QORTHERM or QOREMA, not '%s'\n\n%s",
                         argv[i + 1], kUsage);
            return 2;
        }
        if (a == "--version") {
            std::printf("qor32-host %s\n", qor::apps::kVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    qor::host::HostSettings settings;
    // These start from build-time defaults. --profile and --server-path override the last two; the
    // library folder has no option.
    settings.libraryDir = QOR_FRONTEND_LIBRARY_DIR;
    settings.serverPath = QOR_SERVER_PATH;
    settings.profileFile = QOR_DEFAULT_PROFILE;
    std::string design, board;
    std::vector<std::string> open, commands;
    std::string snapshot;
    bool force = false;
    const QStringList args = QApplication::arguments();
    // Each option that takes a value consumes the next argument through ++i, and --force is the
    // only flag. A repeated --design, --import, --profile, --server-path or --snapshot keeps its
    // last value, while --open and --command accumulate in order.
    for (int i = 1; i < args.size(); ++i) {
        const std::string a = args[i].toStdString();
        const bool hasValue = i + 1 < args.size();
        const std::string v = hasValue ? args[i + 1].toStdString() : std::string();
        if (a == "--design" && hasValue)
            design = v, ++i;
        else if (a == "--import" && hasValue)
            board = v, ++i;
        else if (a == "--open" && hasValue)
            open.push_back(v), ++i;
        else if (a == "--force")
            force = true;
        else if (a == "--profile" && hasValue)
            settings.profileFile = v, ++i;
        else if (a == "--server-path" && hasValue)
            settings.serverPath = v, ++i;
        else if (a == "--command" && hasValue)
            commands.push_back(v), ++i;
        else if (a == "--snapshot" && hasValue)
            snapshot = v, ++i;
        else {
            std::fprintf(stderr, "qor32-host: unexpected %s%s\n\n%s", a.c_str(),
                         hasValue || a.rfind("--", 0) != 0 ? "" : " without its value", kUsage);
            return 2;
        }
    }
    qor::host::HostWindow window(settings);
    window.show();
    std::string why;
    if (!board.empty()) {
        // --import overrides --design: the design becomes the board path with its extension
        // swapped, so boards/x.kicad_pcb gives boards/x.qdb.
        design = std::filesystem::path(board).replace_extension(".qdb").string();
        const auto target = qor::apps::checkDesignTarget(board, design);
        // A non-empty refusal means the file already at the design path may not be written given
        // --force. Per the usage text, only an existing design file is replaced without --force.
        if (const std::string refusal = qor::apps::designTargetRefusal(target, design, force);
            !refusal.empty()) {
            std::fprintf(stderr, "qor32-host: %s\n", refusal.c_str());
            return 1;
        }
        std::fprintf(stderr, "qor32-host: importing %s into %s%s\n", board.c_str(), design.c_str(),
                     target == qor::apps::DesignTarget::kNew ? "" : " (replacing that file)");
        qor::kicad::ImportReport report;
        if (!qor::kicad::importBoardFile(board, design, report, why)) {
            std::fprintf(stderr, "qor32-host: %s\n", why.c_str());
            return 1;
        }
    }
    if (!design.empty() && !window.OpenDesign(design, why)) {
        std::fprintf(stderr, "qor32-host: %s\n", why.c_str());
        return 1;
    }
    // A failure to start one analyzer does not stop the others. It only turns the snapshot run's
    // final status into 1; without --snapshot the status is whatever exec() returns.
    bool started = true;
    for (const std::string& key : open)
        if (!window.StartAnalyzer(key)) {
            std::fprintf(stderr, "qor32-host: cannot start %s\n", key.c_str());
            started = false;
        }
    // Commands go out in the given order, after every requested analyzer start has been attempted.
    for (const std::string& command : commands) window.SendCommand(command);
    if (snapshot.empty()) return QApplication::exec();
    QApplication::processEvents();
    std::filesystem::create_directories(snapshot);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        // Only visible top-level widgets with one of these two object names are saved, each as
        // DIR/NAME.png; any other top-level widget is passed over.
        if (!w->isVisible() || (name != "THMMAIN" && name != "EMAMAIN")) continue;
        const std::string png = snapshot + "/" + name.toStdString() + ".png";
        // The first PNG that cannot be written ends the run with status 1, and PNGs already saved
        // stay in DIR.
        if (!w->grab().save(QString::fromStdString(png))) {
            std::fprintf(stderr, "qor32-host: cannot write %s\n", png.c_str());
            return 1;
        }
        std::printf("  %s window:  %s\n", name.toStdString().c_str(), png.c_str());
    }
    return started ? 0 : 1;
}
