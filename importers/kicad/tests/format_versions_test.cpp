// Small boards written in the formats of KiCad 7, 8 and 9 (tests/boards): each imports whole,
// with exact counts, its copper on the right layers (KiCad 9 numbers its layers anew) and its
// pads in their shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "qor/design/design_file.h"
#include "qor/importers/kicad.h"

namespace fs = std::filesystem;
using namespace qor;

namespace {

// The boards are found from the source tree, so the test does not depend on the working directory.
const fs::path kBoards = fs::path(QOR_SOURCE_DIR) / "importers/kicad/tests/boards";

// One row for each board file: the counts the import report must give, and what the loaded design
// must hold.
struct Expected {
    const char* file;
    const char* name;
    int components, padsOnNets, trackPieces, vias, zones, skippedZones, outlineRecords;
    std::set<int32_t> traceLayers;
    std::map<std::string, std::string> devices;  // reference -> value
    // The pads are counted through each component's symbol, so a symbol shared by two components
    // adds its pads twice.
    std::map<int32_t, int> padShapes;            // shape -> pads of that shape
    std::vector<std::string> mirrored, locked;
    std::map<int32_t, std::string> layerNames;
};

// Finds a component by reference with a linear search. A missing one throws out_of_range, which
// gtest reports as a failure of the test.
const design::Component& component(const design::Design& d, const std::string& name) {
    for (const auto& c : d.components)
        if (c.name == name) return c;
    throw std::out_of_range(name);
}

TEST(KicadFormats, BoardsOfKicadSevenEightAndNineImportWhole) {
    const Expected cases[] = {
        {"kicad7.kicad_pcb",
         "Seven",
         4,
         6,
         6,
         1,
         1,
         1,
         5,
         {2, 29},
         {{"J1", "Conn_01x02"}, {"R1", "330"}, {"D1", "LED"}, {"H1", "MountingHole"}},
         {{design::kPadRect, 3}, {design::kPadRound, 2}, {design::kPadRoundRect, 2}},
         {},
         {"D1"},
         {{2, "F.Cu"}, {29, "B.Cu"}}},
        {"kicad8.kicad_pcb",
         "Eight",
         3,
         6,
         5,
         1,
         1,
         0,
         14,
         {2, 29},
         {{"U1", "MCP1700"}, {"C1", "1u"}, {"TP1", "GND"}},
         {{design::kPadRoundRect, 5}, {design::kPadPolygon, 1}},
         {"C1"},
         {},
         {{2, "F.Cu"}, {29, "B.Cu"}}},
        {"kicad9.kicad_pcb",
         "Nine",
         2,
         7,
         5,
         2,
         2,
         0,
         5,
         {2, 3, 4, 29},
         {{"U1", "TPS62177"}, {"L1", "2u2"}},
         {{design::kPadRoundRect, 6}, {design::kPadRect, 1}},
         {"L1"},
         {"L1"},
         {{2, "F.Cu"}, {3, "GND.Plane"}, {4, "In2.Cu"}, {29, "B.Cu"}}},
    };
    // The process id in the name keeps test runs that happen at the same time from writing to the
    // same directory.
    const fs::path out = fs::temp_directory_path() / ("qor_formats_" + std::to_string(::getpid()));
    fs::create_directories(out);
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.file);
        const std::string qdb = (out / (std::string(e.file) + ".qdb")).string();
        kicad::ImportReport report;
        std::string error;
        // ASSERT ends the whole test at the first board that does not import; SCOPED_TRACE names
        // that board.
        ASSERT_TRUE(kicad::importBoardFile((kBoards / e.file).string(), qdb, report, error))
            << error;
        EXPECT_EQ(report.components, e.components);
        EXPECT_EQ(report.padsOnNets, e.padsOnNets);
        EXPECT_EQ(report.trackPieces, e.trackPieces);
        EXPECT_EQ(report.vias, e.vias);
        EXPECT_EQ(report.zones, e.zones);
        EXPECT_EQ(report.skippedZones, e.skippedZones);
        EXPECT_EQ(report.outlineRecords, e.outlineRecords);
        EXPECT_EQ(report.cutouts, 0);
        // The message calls front() only when the expectation fails, which is when there is a
        // warning to read.
        EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();

        auto file = design::DesignFile::open(qdb, error);
        ASSERT_TRUE(file) << error;
        design::Design d;
        ASSERT_TRUE(file->load(d, error)) << error;
        EXPECT_EQ(d.name, e.name);
        EXPECT_EQ(d.components.size(), static_cast<size_t>(e.components));
        // One node stands for each pad that is on a net.
        EXPECT_EQ(d.nodes.size(), static_cast<size_t>(e.padsOnNets));
        EXPECT_EQ(d.vias.size(), static_cast<size_t>(e.vias));

        // Track pieces and layers as the design holds them.
        std::set<int32_t> layers;
        int pieces = 0;
        // A trace with n points that are not arc centres makes n - 1 pieces. For example, points
        // A, an arc centre, B and C count A, B and C, which is two pieces.
        for (const auto& t : d.traces) {
            // The board outline is stored as a trace, but it is not track.
            if (t.number == design::kOutlineTrace) continue;
            int points = 0;
            for (const auto& p : t.points) {
                if (p.flags & design::kPointArcCentre) continue;
                ++points;
                // The layers of every counted point go into the set; the row for the KiCad 9 board
                // also expects its inner layers 3 and 4.
                layers.insert(p.layer);
            }
            pieces += points - 1;
        }
        EXPECT_EQ(pieces, e.trackPieces);
        EXPECT_EQ(layers, e.traceLayers);
        for (const auto& [layer, name] : e.layerNames)
            EXPECT_EQ(d.layers.at(static_cast<size_t>(layer)).name, name) << "layer " << layer;

        for (const auto& [ref, value] : e.devices) {
            const auto& c = component(d, ref);
            // device is a 1-based index into d.devices, and 0 means there is none, so the test
            // checks it before subtracting 1.
            ASSERT_GT(c.device, 0) << ref;
            EXPECT_EQ(d.devices.at(static_cast<size_t>(c.device - 1)).name, value) << ref;
        }
        for (const auto& c : d.components) {
            // Every component is checked, so a component missing from both lists must have both
            // flags clear.
            const bool mirrored = std::count(e.mirrored.begin(), e.mirrored.end(), c.name) > 0;
            const bool locked = std::count(e.locked.begin(), e.locked.end(), c.name) > 0;
            EXPECT_EQ((c.flags & design::kComponentMirrored) != 0, mirrored) << c.name;
            EXPECT_EQ((c.flags & design::kComponentLocked) != 0, locked) << c.name;
        }
        std::map<int32_t, int> shapes;
        for (const auto& c : d.components) {
            // The symbol is matched by its number field, not by its position in the list.
            const auto sym = std::find_if(d.symbols.begin(), d.symbols.end(),
                                          [&](const auto& s) { return s.number == c.symbol; });
            ASSERT_NE(sym, d.symbols.end()) << c.name;
            for (const auto& pad : sym->pads)
                ++shapes[sym->padStacks.at(static_cast<size_t>(pad.padStack - 1)).shape];
        }
        // Map equality also fails when a shape appears that the row does not list.
        EXPECT_EQ(shapes, e.padShapes);
    }
    fs::remove_all(out);
}

}  // namespace
