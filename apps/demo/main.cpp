// qor-demo: builds the demo design into a design file and draws its board into a PNG. The
// analyses of the demo run through qor32 (see ./qor demo).
//
//   qor-demo <output folder> [--nets FILE.enp]
//
// --nets stores the nets of a net parameter file as the design's net parameters, which the EM
// analyzer reads when it starts.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board_pictures.h"
#include "demo_design.h"
#include "qor/design/design_file.h"
#include "qor/em/net_records.h"
#include "qor/kernel/kernel.h"
#include "version.h"

namespace fs = std::filesystem;

namespace {

// Reports a failure on stderr with the program's prefix and gives exit status 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "qor-demo: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: qor-demo <output folder> [--nets FILE.enp]\n"
        "\n"
        "Writes the demo design (demo.qdb) and a picture of its board (demo_board.png) into the\n"
        "folder, creating it when missing; with --nets, the net parameters of the file are stored\n"
        "in the design for the EM analyzer.\n"
        "\n"
        "exit status: 0 done, 1 the design or picture could not be written, 2 wrong arguments\n";
    // Empty when no argument is given, which the check below treats as a wrong command line.
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("qor-demo %s\n", qor::apps::kVersion);
        return 0;
    }
    // --nets is accepted only right after the folder, with its file as the last argument, so
    // exactly four arguments are needed.
    const bool withNets = argc == 4 && std::string(argv[2]) == "--nets";
    // Exit status 2: "qor-demo a b" is reported as one folder expected, and "qor-demo -x" as an
    // unknown option.
    if ((argc != 2 && !withNets) || first.empty() || first.front() == '-') {
        std::fprintf(stderr, "qor-demo: %s\n\n%s",
                     argc != 2 && !withNets ? "one output folder expected"
                                            : ("unknown option " + first).c_str(),
                     kUsage);
        return 2;
    }
    // Texts on the picture (the scale bar's) need fonts: a GUI application without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is chosen when the application is constructed, so the variable must be set
    // before this line; a value the user already set is kept.
    QGuiApplication app(argc, argv);
    const fs::path out = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(out, ec);
    // A folder that already exists is not an error here.
    if (ec) return fail("cannot create " + out.string() + ": " + ec.message());

    // The demo design is generated afresh each run.
    const fs::path qdb = out / "demo.qdb";
    // Leftover SQLite write-ahead log and shared-memory files of an earlier run are removed along
    // with the database, and missing files are ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(qdb.string() + suffix, ec);
    std::string error;
    if (!qor::design::DesignFile::create(qdb.string(), qor::examples::buildDemoDesign(), error))
        return fail(error);
    // From here on, every failure path closes the design before returning.
    if (!DB_OpenDesign(qdb.c_str())) return fail(DB_LastError());

    int storedNets = 0;
    if (withNets) {
        // The whole parameter file is read into memory and parsed as text.
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            DB_CloseDesign();
            return fail(std::string("cannot read ") + argv[3]);
        }
        std::stringstream text;
        text << in.rdbuf();
        qor::frontend::NetParamTable table;
        // Net names in the file are resolved to indices through the open design's net map.
        qor::frontend::LoadNetParameters(text.str(), false, table, [](const std::string& name) {
            return OM_FindName(DB_NetMap(), name.c_str());
        });
        qor::em::KernelDesignRecords records;
        if (!qor::em::SaveNetRecords(records, DB_CurHier(), table)) {
            DB_CloseDesign();
            return fail("cannot store the net parameters: " + std::string(DB_LastError()));
        }
        // Counts the nets the table marks as set, for the summary line.
        storedNets = static_cast<int>(table.setIndices().size());
    }

    const fs::path png = out / "demo_board.png";
    const int32_t surface = qor::apps::openBoardSurface(1200);
    if (surface) {
        qor::apps::drawLayout();
        qor::apps::drawOutline();
    }
    // One message covers both a missing surface and a failed save.
    if (!surface || !qor::apps::closeAndSave(surface, png)) {
        DB_CloseDesign();
        return fail("cannot draw the board into " + png.string());
    }
    // The counts come from the open design's component, net and trace maps, so the summary is
    // printed before the design is closed.
    std::printf("Demo design \"%s\": %d components, %d nets, %d traces\n", O_GetName(DB_DataBase()),
                OM_GetCount(DB_LayCompMap()), OM_GetCount(DB_NetMap()), OM_GetCount(DB_TraceMap()));
    std::printf("  design file:   %s\n", qdb.c_str());
    std::printf("  board picture: %s\n", png.c_str());
    if (withNets) std::printf("  net parameters: %d net(s) stored in the design\n", storedNets);
    DB_CloseDesign();
    return 0;
}
