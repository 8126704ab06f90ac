// The demo boards that Debian's kicad-demos package installs: each imports, and the design holds
// what the board file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "qor/design/design_file.h"
#include "qor/importers/kicad.h"
#include "sexpr.h"

namespace fs = std::filesystem;
using namespace qor;

namespace {

// This is the fixed path where the package installs its demo boards.
const fs::path kDemos = "/usr/share/kicad/demos";

// These five figures can be counted both from the parsed file and from the loaded design. The
// defaulted == compares all of them, and operator<< lets gtest print both sides when they differ.
struct Counts {
    size_t components = 0, padsOnNets = 0, trackPieces = 0, vias = 0, zones = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << c.components << " components, " << c.padsOnNets << " pads on nets, "
             << c.trackPieces << " track pieces, " << c.vias << " vias, " << c.zones << " zones";
}

// Counted straight from the file's expressions.
Counts countBoard(const std::string& text) {
    // The file is parsed with the reader the importer uses, and only the top-level items are
    // walked.
    const kicad::Sexpr board = kicad::parseSexpr(text);
    Counts c;
    for (const auto& item : board.items) {
        if (!item.isList) continue;
        const std::string& h = item.head();
        // "module" is the older keyword for a footprint.
        if (h == "footprint" || h == "module") {
            ++c.components;
            for (const auto* pad : item.all("pad"))
                if (const auto* net = pad->find("net"); net && net->number(1) != 0) ++c.padsOnNets;
        } else if (h == "segment" || h == "arc") {
            // An arc counts as one piece, as a segment does.
            ++c.trackPieces;
        } else if (h == "via") {
            ++c.vias;
        } else if (h == "zone" && !item.find("keepout")) {
            ++c.zones;
        }
    }
    return c;
}

// Counted from the design file that the import wrote.
Counts countDesign(const design::Design& d) {
    Counts c;
    c.components = d.components.size();
    c.padsOnNets = d.nodes.size();
    c.vias = d.vias.size();
    for (const auto& t : d.traces) {
        if (t.number == design::kOutlineTrace) continue;
        size_t points = 0;
        // This counts the pieces the same way as the format test: every point except arc centres,
        // less one for each trace.
        for (const auto& p : t.points) points += !(p.flags & design::kPointArcCentre);
        c.trackPieces += points - 1;
    }
    // Zones are counted as the distinct attributes values of the "@COPPAR" symbols' items, so
    // several items with one value count as one zone.
    std::set<int32_t> zones;
    for (const auto& s : d.symbols)
        if (s.name == "@COPPAR")
            for (const auto& it : s.items) zones.insert(it.attributes);
    c.zones = zones.size();
    return c;
}

TEST(RealBoards, EveryDemoBoardImportsWhole) {
    // Without the package the test fails instead of being skipped.
    ASSERT_TRUE(fs::exists(kDemos)) << "the kicad-demos package is missing (./qor installs it)";
    const fs::path out = fs::temp_directory_path() / ("qor_real_" + std::to_string(::getpid()));
    fs::create_directories(out);
    int boards = 0;
    // The search is recursive, so boards in subdirectories of the demos are included.
    for (const auto& entry : fs::recursive_directory_iterator(kDemos)) {
        if (entry.path().extension() != ".kicad_pcb") continue;
        ++boards;
        SCOPED_TRACE(entry.path().string());
        // The file is read in binary mode, so the parser gets its bytes unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const Counts expected = countBoard(text.str());

        const std::string qdb = (out / (entry.path().stem().string() + ".qdb")).string();
        kicad::ImportReport report;
        std::string error;
        ASSERT_TRUE(kicad::importBoardFile(entry.path().string(), qdb, report, error)) << error;
        auto file = design::DesignFile::open(qdb, error);
        ASSERT_TRUE(file) << error;
        design::Design d;
        ASSERT_TRUE(file->load(d, error)) << error;
        EXPECT_EQ(countDesign(d), expected);

        // The first trace must be the outline, and ASSERT stops the test if it is not.
        const auto& outline = d.traces.front();
        ASSERT_EQ(outline.number, design::kOutlineTrace);
        // A closed outline needs at least three corners plus the first point repeated at the end.
        ASSERT_GE(outline.points.size(), 4u);
        EXPECT_EQ(outline.points.front().x, outline.points.back().x) << "outline closed";
        EXPECT_EQ(outline.points.front().y, outline.points.back().y) << "outline closed";
        EXPECT_LE(outline.points.size(), 99u);
    }
    fs::remove_all(out);
    // At least 14 boards must be found, so a demos directory that is nearly empty does not pass
    // with little tested.
    EXPECT_GE(boards, 14);
}

}  // namespace
