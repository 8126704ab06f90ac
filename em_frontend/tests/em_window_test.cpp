// The EM window over the demo design and the real field engine: the run, units, legend, read-out,
// display modes, labels, the net parameter records and files, and the same numbers as qor32 field.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <cstdlib>
#include <sstream>

#include "qor/em/field_labels.h"
#include "qor/em/net_records.h"
#include "qor/si/board_parameters.h"
#include "qor/si/logic_families.h"
#include "qor/widgets/colour_legend.h"
#include "qor/widgets/settings_panel.h"
#include "window_fixture.h"

namespace qor::em::testing {
namespace {

// A point on the first segment of the net's first trace.
KTracePoint PointOn(int32_t net) {
    // The search starts at the first record of the trace map and returns the net's first trace.
    // Records 1 and 2 are the ends of its first segment, and their midpoint (rounded toward zero
    // by integer division) lies on that segment.
    int32_t cursor = OM_GetFirst(DB_TraceMap());
    const int32_t trace = T_SearchNet(&cursor, net);
    KTracePoint a{}, b{};
    T_ReadRecord(trace, 1, &a);
    T_ReadRecord(trace, 2, &b);
    a.x = (a.x + b.x) / 2;
    a.y = (a.y + b.y) / 2;
    return a;
}

// A snapshot of one placed label item; position is its index in the layout text array, and link
// ties together the items of one label.
struct Label {
    int32_t position, kind, link, x, y;
    std::string text;
};

// OA_SearchMask is called again from the index after each hit and returns 0 once no item carries
// the EM label mask; a null text is stored as an empty string.
std::vector<Label> Labels() {
    std::vector<Label> out;
    const int32_t texts = DB_LayoutTextArray();
    for (int32_t at = OA_SearchMask(texts, 1, K_MASK_EM_LABEL); at != 0;
         at = OA_SearchMask(texts, at + 1, K_MASK_EM_LABEL)) {
        KItemRecord r{};
        I_ReadItem(texts, at, &r);
        out.push_back({at, r.kind, r.link, r.x, r.y, r.text ? r.text : ""});
    }
    return out;
}

// A missing menu item counts as unchecked or disabled instead of being dereferenced.
bool Checked(EmMainWindow& w, const char* name) {
    return w.MenuItem(name) && w.MenuItem(name)->isChecked();
}
bool Enabled(EmMainWindow& w, const char* name) {
    return w.MenuItem(name) && w.MenuItem(name)->isEnabled();
}

using EmWindow = EmWindowTest;

TEST_F(EmWindow, StartsAsDesignedWithTheCombinedCaption) {
    Load();
    EmMainWindow& w = window();
    EXPECT_EQ(w.windowTitle().toStdString(),
              "Signal Integrity Simulation  & Qor32 - Electromagnetic Analyzer");
    EXPECT_EQ(w.displayMode(), kAsDesigned);
    EXPECT_EQ(w.displayUnit(), kMicroVolt);
    EXPECT_TRUE(Checked(w, "M_microVolt"));
    EXPECT_FALSE(Checked(w, "M_miliVolt"));
    for (const char* name : {"M_isoPar", "M_DBoard", "M_DIso"})
        EXPECT_FALSE(Enabled(w, name)) << name;
    for (const char* name : {"M_Riso", "M_TemPar", "NetsView", "M_FNetParam(0)", "M_FNetParam(1)",
                             "M_FNetParamSave", "M_Colors", "M_DDesigned", "M_BParams"})
        EXPECT_TRUE(Enabled(w, name)) << name;
    EXPECT_TRUE(Checked(w, "M_Copper"));
    EXPECT_EQ(w.MenuItem("M_Inches")->text(), "&Inches");
    EXPECT_EQ(w.MenuItem("M_Millimetres")->text(), "&Millimeters");
    // box.shown.front() is read only when the expectation fails, which is when the list is not
    // empty.
    EXPECT_TRUE(box.shown.empty()) << box.shown.front().text;
}

TEST_F(EmWindow, RunOfTwoNetsShowsIsolinesWithTheLegend) {
    Load();
    EmMainWindow& w = window();
    RunTwoNets();
    EXPECT_EQ(w.displayMode(), kIsolines);
    EXPECT_TRUE(Checked(w, "M_DIso"));
    EXPECT_FALSE(Checked(w, "M_DBoard"));
    EXPECT_FALSE(Checked(w, "M_DDesigned"));
    for (const char* name : {"M_isoPar", "M_DBoard", "M_DIso"}) EXPECT_TRUE(Enabled(w, name));
    double lo = 0, hi = 0;
    w.engine().FieldMinMax(lo, hi);
    ASSERT_GT(hi, lo);
    // The unit is chosen from the engine's maximum converted to microvolts, and the unit's menu
    // mark must follow it.
    EXPECT_EQ(w.displayUnit(), ChooseDisplayUnit(hi * kEngineToMicroVolt));
    EXPECT_TRUE(Checked(w, w.displayUnit() == kMilliVolt ? "M_miliVolt" : "M_microVolt"));
    widgets::ColourLegend& legend = w.legend();
    // The legend has 16 cells: cell 0 is captioned with the minimum and cell 15 with the maximum.
    EXPECT_EQ(legend.caption(0), FormatFieldValue(lo * kEngineToMicroVolt, w.displayUnit()));
    EXPECT_EQ(legend.caption(15), FormatFieldValue(hi * kEngineToMicroVolt, w.displayUnit()));
    EXPECT_EQ(w.legendTexts()[15], legend.caption(15));
    EXPECT_EQ(legend.textColour(7), QColor(Qt::white)) << "grey cell";
    auto* top = legend.findChild<QLabel*>("F_TColor(15)");
    ASSERT_NE(top, nullptr);
    EXPECT_GE(top->width(), top->fontMetrics().horizontalAdvance(top->text())) << "caption fits";
    EXPECT_GE(legend.width(), top->width());
    EXPECT_LT(top->y(), legend.findChild<QLabel*>("F_TColor(0)")->y()) << "the highest on top";
    EXPECT_EQ(legend.textColour(0), widgets::ColourLegend::RgbColour(0xFFFFFF - 255));

    // The field of one net alone is weaker where the other one runs.
    const KTracePoint onSer = PointOn(Net("SER"));
    double both = 0, alone = 0;
    // A return of 2 is required before the value is used, both with both nets driven and, after
    // SER's record is cleared and the analysis rerun, with OSC_IN alone.
    ASSERT_EQ(w.engine().FieldGet(onSer.x, onSer.y, both), 2);
    w.netParameters().clear(Net("SER"));
    w.RunFieldAnalysis();
    ASSERT_EQ(w.engine().FieldGet(onSer.x, onSer.y, alone), 2);
    EXPECT_LT(alone, both);

    // The display modes: a mode already shown does nothing; the coloured board refills the legend.
    const int repaints = view().fullDrawCount();
    w.SetDisplayMode(kIsolines);
    EXPECT_EQ(view().fullDrawCount(), repaints);
    w.RunMenuItem("M_DBoard");
    EXPECT_EQ(w.displayMode(), kColouredBoard);
    EXPECT_TRUE(Checked(w, "M_DBoard"));
    EXPECT_FALSE(Checked(w, "M_DIso"));
    w.RunMenuItem("M_DDesigned");
    EXPECT_EQ(w.displayMode(), kAsDesigned);
}

TEST_F(EmWindow, RunWithoutNetsComputesNothing) {
    Load();
    EmMainWindow& w = window();
    // The fixture's design has no net records here, so the run computes nothing: the isoline mode
    // stays disabled and the legend stays empty.
    w.RunFieldAnalysis();
    EXPECT_EQ(w.displayMode(), kAsDesigned);
    EXPECT_FALSE(Enabled(w, "M_DIso"));
    EXPECT_TRUE(Checked(w, "M_DDesigned")) << "the marks follow the mode";
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(w.legend().caption(0), "");
}

TEST_F(EmWindow, ReadoutOverAndOffTheBoard) {
    Load();
    EmMainWindow& w = window();
    const KTracePoint on = PointOn(Net("OSC_IN"));
    EXPECT_EQ(w.FieldReadout(on.x, on.y), "") << "nothing before a run";
    RunTwoNets();
    const std::string text = w.FieldReadout(on.x, on.y);
    // rfind with a start position of 0 is a starts-with check.
    EXPECT_EQ(text.rfind("Field Intensity: ", 0), 0u) << text;
    double field = 0;
    ASSERT_EQ(w.engine().FieldGet(on.x, on.y, field), 2);
    // The read-out is the engine's value times 100, formatted in the current display unit; off the
    // design it is empty.
    EXPECT_EQ(text, "Field Intensity: " + FormatFieldValue(field * 100, w.displayUnit()));
    EXPECT_EQ(w.FieldReadout(-5000000, -5000000), "");
    EXPECT_EQ(w.FieldReadout(1e12, -1e12), "") << "far outside the design area";
}

TEST_F(EmWindow, LabelsArePlacedDeletedAndRelabelledOnAUnitSwitch) {
    Load();
    EmMainWindow& w = window();
    RunTwoNets();
    // With the label tool, the first click on an isoline starts a label move and the second click
    // drops the text, leaving four items that share one link.
    w.PressTool(kToolFieldLabels);
    const KTracePoint probe = PointOn(Net("OSC_IN"));
    Click(probe.x, probe.y);
    ASSERT_NE(w.labelMoveState(), 0);
    EXPECT_EQ(view().operationCode(), frontend::kOperationLabelMove);
    Click(probe.x + 1000000, probe.y + 500000);
    EXPECT_EQ(w.labelMoveState(), 0);
    EXPECT_EQ(view().operationCode(), frontend::kOperationIdle);
    std::vector<Label> labels = Labels();
    ASSERT_EQ(labels.size(), 4u);
    for (const Label& l : labels) EXPECT_EQ(l.link, labels[0].link);
    // Clicks land on whole pixels, and the text on the snap step.
    const double pixel = view().zoom();
    const double step = std::max<double>(pixel, view().state().snapStep);
    EXPECT_EQ(labels[0].kind, 6);
    EXPECT_NEAR(labels[0].x, probe.x + 1000000, step);
    // Item 1 is the marker character at the probe; item 0 holds the formatted field value read at
    // the marker's point.
    EXPECT_EQ(labels[1].text, std::string(1, kMarkerChar));
    EXPECT_NEAR(labels[1].x, probe.x, pixel);
    double field = 0;
    ASSERT_EQ(w.engine().FieldGet(labels[1].x, labels[1].y, field), 2);
    EXPECT_EQ(labels[0].text, FormatFieldValue(field * 100, w.displayUnit()));
    EXPECT_EQ(labels[2].kind, 1);
    EXPECT_EQ(labels[3].kind, 3);

    // A unit switch there and back gives every label its first text, link and place.
    const int other = w.displayUnit() == kMicroVolt ? kMilliVolt : kMicroVolt;
    const int first = w.displayUnit();
    w.RunMenuItem(other == kMilliVolt ? "M_miliVolt" : "M_microVolt");
    EXPECT_EQ(w.displayUnit(), other);
    std::vector<Label> switched = Labels();
    ASSERT_EQ(switched.size(), 4u);
    // The value item is the kind-6 item whose text does not start with the marker character.
    const auto value = std::find_if(switched.begin(), switched.end(), [](const Label& l) {
        return l.kind == 6 && l.text[0] != kMarkerChar;
    });
    ASSERT_NE(value, switched.end());
    EXPECT_EQ(value->text, FormatFieldValue(field * 100, other));
    EXPECT_EQ(w.legend().caption(0).substr(w.legend().caption(0).size() - 4),
              other == kMilliVolt ? "mV/m" : "uV/m");
    w.SetDisplayUnit(first);
    std::vector<Label> back = Labels();
    ASSERT_EQ(back.size(), 4u);
    // A relabel may store items at new positions, so labels are matched by kind, link, place and
    // text, not by array index.
    for (const Label& l : labels) {
        const bool found = std::any_of(back.begin(), back.end(), [&](const Label& b) {
            return b.kind == l.kind && b.link == l.link && b.x == l.x && b.y == l.y &&
                   b.text == l.text;
        });
        EXPECT_TRUE(found) << l.text;
    }

    // A click on the label asks, and Yes deletes all its items.
    Click(labels[0].x, labels[0].y);
    ASSERT_EQ(answers_->asked.size(), 1u);
    EXPECT_EQ(answers_->asked[0], "Delete Field Intensity label text?");
    EXPECT_TRUE(Labels().empty());

    // Outside the isolines the tool places nothing; a run deletes what was placed.
    Click(probe.x, probe.y);
    // Two clicks place a new label, and a fresh run removes it.
    Click(probe.x + 500000, probe.y);
    EXPECT_EQ(Labels().size(), 4u);
    w.RunFieldAnalysis();
    EXPECT_TRUE(Labels().empty());
    // In the coloured board mode the tool neither starts a move nor places anything.
    w.SetDisplayMode(kColouredBoard);
    Click(probe.x, probe.y);
    EXPECT_EQ(w.labelMoveState(), 0);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(EmWindow, LabelPlacingCancelledBySubTool) {
    Load();
    EmMainWindow& w = window();
    RunTwoNets();
    w.PressTool(kToolFieldLabels);
    const KTracePoint probe = PointOn(Net("SER"));
    // The first click alone places one item and leaves the move open for the sub-tools.
    Click(probe.x, probe.y);
    ASSERT_NE(w.labelMoveState(), 0);
    EXPECT_EQ(Labels().size(), 1u);
    auto* turn = w.findChild<QToolButton*>("F_OST(0)");
    ASSERT_NE(turn, nullptr);
    turn->click();
    KItemRecord turned{};
    ASSERT_EQ(I_ReadItem(DB_LayoutTextArray(), Labels()[0].position, &turned), 1);
    EXPECT_EQ(turned.angle, 45000) << "sub-tool 0 turns the text by 45 degrees";
    auto* cancel = w.findChild<QToolButton*>("F_OST(10)");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled());
    // Cancel ends the open move and deletes the item placed so far.
    cancel->click();
    EXPECT_EQ(w.labelMoveState(), 0);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(view().operationCode(), frontend::kOperationIdle);
}

TEST_F(EmWindow, NetParametersSurviveCloseAndReopen) {
    Load();
    window().netParameters().set(Net("OSC_IN"), 3.3, 8e6);
    window().netParameters().set(Net("SER"), 5, 1e7);
    // Unload writes the records into the design: one NetParameterEntry for each set net.
    Unload();
    std::string bytes;
    ASSERT_TRUE(KernelDesignRecords().Read(NetRecordName(DB_CurHier(), 1), bytes));
    EXPECT_EQ(bytes.size(), 2 * sizeof(NetParameterEntry));
    Reopen(designPath_);
    Load();
    double v = 0, f = 0;
    ASSERT_TRUE(window().netParameters().get(Net("SER"), v, f));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(f, 1e7);
    EXPECT_EQ(window().netParameters().setIndices().size(), 2u);
    // Labels are not kept in the design, so none come back on reopen.
    EXPECT_TRUE(Labels().empty());
}

TEST_F(EmWindow, NetFileCommandsUseTheChosenPaths) {
    Load();
    EmMainWindow& w = window();
    answers_->openPath = QOR_SOURCE_DIR "/examples/demo_design/demo_nets.enp";
    ASSERT_TRUE(w.RunMenuItem("M_FNetParam(0)"));
    EXPECT_EQ(w.netParameters().setIndices().size(), 2u);
    answers_->savePath = (dir_ / "saved.enp").string();
    ASSERT_TRUE(w.RunMenuItem("M_FNetParamSave"));
    // The save dialog proposes the design name with an .ENP extension.
    EXPECT_EQ(answers_->proposedName, w.values().designName + ".ENP");
    EXPECT_TRUE(fs::exists(dir_ / "saved.enp"));
    w.netParameters().clearAll();
    w.netParameters().set(Net("SER"), 1, 1);
    answers_->openPath = answers_->savePath;
    // Appending keeps SER's existing values (1 V), and OSC_IN comes in from the file.
    ASSERT_TRUE(w.RunMenuItem("M_FNetParam(1)"));
    double v = 0, f = 0;
    ASSERT_TRUE(w.netParameters().get(Net("SER"), v, f));
    EXPECT_EQ(v, 1) << "append keeps a net that is set";
    EXPECT_TRUE(w.netParameters().get(Net("OSC_IN"), v, f));
    answers_->openPath.clear();
    // An empty open path stands for a cancelled dialog: the command still reports success, and the
    // records stay as they were.
    ASSERT_TRUE(w.RunMenuItem("M_FNetParam(0)")) << "cancelled: nothing changes";
    EXPECT_EQ(w.netParameters().setIndices().size(), 2u);
}

TEST_F(EmWindow, PickToolsFindTheNetOfATrace) {
    Load();
    EmMainWindow& w = window();
    const KTracePoint on = PointOn(Net("SER"));
    EXPECT_EQ(w.NetAt(on.x, on.y), Net("SER"));
    // A point away from all traces gives net 0.
    EXPECT_EQ(w.NetAt(-5000000, -5000000), 0);
    w.netParameters().set(Net("SER"), 3.3, 1e7);
    // This tool highlights the nets, and a click on a trace clears that net's record; choosing
    // another tool ends the highlight.
    w.PressTool(kToolRemoveParameters);
    EXPECT_TRUE(w.netsHighlighted());
    Click(on.x, on.y);
    double v = 0, f = 0;
    EXPECT_FALSE(w.netParameters().get(Net("SER"), v, f));
    w.PressTool(kToolTraceInfo);
    EXPECT_FALSE(w.netsHighlighted()) << "another tool ends the highlight";
    // The trace parameters of the picked net open: its segment table, titled with the net.
    std::string shown, title;
    int rows = 0;
    WhenModalShown([&](QWidget* dialog) {
        shown = dialog->objectName().toStdString();
        title = dialog->windowTitle().toStdString();
        if (auto* grid = dialog->findChild<QTableWidget*>("GL_List")) rows = grid->rowCount();
        dialog->close();
    });
    Click(on.x, on.y);
    EXPECT_EQ(w.currentNet(), Net("SER"));
    EXPECT_EQ(w.findChild<QLabel*>("F_MsgLine")->text().toStdString(), "Net Name: SER");
    EXPECT_EQ(shown, "EMATINFO");
    EXPECT_NE(title.find("SER"), std::string::npos) << title;
    EXPECT_GT(rows, 1);
}

TEST_F(EmWindow, BoardParametersAreEditedAndKeptInTheDesign) {
    Load();
    EmMainWindow& w = window();
    std::string shown;
    WhenModalShown([&](QWidget* dialog) {
        shown = dialog->objectName().toStdString();
        auto* permittivity = dialog->findChild<QLineEdit*>("F_Permeability");
        ASSERT_NE(permittivity, nullptr);
        permittivity->setText("4.2");
        emit permittivity->editingFinished();
        auto* accept = dialog->findChild<QPushButton*>("Com_Accept");
        ASSERT_NE(accept, nullptr);
        accept->click();
    });
    w.RunMenuItem("M_BParams");
    EXPECT_EQ(shown, "EMABPARAM");
    EXPECT_DOUBLE_EQ(si::LoadBoardParameters().permittivity, 4.2);
}

TEST_F(EmWindow, NumbersEqualThoseOfTheBatchCommand) {
    Load();
    EmMainWindow& w = window();
    const std::string nets = QOR_SOURCE_DIR "/examples/demo_design/demo_nets.enp";
    const fs::path out = dir_ / "field";
    const std::string command = std::string(QOR_BINARY_DIR "/bin/qor32 field '") + designPath_ +
                                "' --nets '" + nets + "' --out '" + out.string() + "' --profile '" +
                                profile_ + "' --step 0.5 -q";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out / "field.json");
    std::stringstream json;
    json << in.rdbuf();
    // Finds the text "key": followed by a space and parses the number after it; the offset
    // key.size() + 4 skips the two quotes, the colon and the space.
    const auto number = [&](const std::string& key) {
        const std::string text = json.str();
        const size_t at = text.find("\"" + key + "\": ");
        EXPECT_NE(at, std::string::npos) << key;
        return std::strtod(text.c_str() + at + key.size() + 4, nullptr);
    };

    answers_->openPath = nets;
    w.LoadNetFile(false);
    FieldParameters p{};
    w.engine().GetFieldParameters(p);
    // The raster is set before the run so that both computations use the same step.
    p.stepUnits = 50000;
    w.engine().SetFieldParameters(p);
    w.RunFieldAnalysis();
    double lo = 0, hi = 0;
    w.engine().FieldMinMax(lo, hi);
    // The tolerance is relative, 1e-5 of the batch value, plus 1e-12 so that a minimum of exactly
    // 0 can still match.
    EXPECT_NEAR(lo * 1e-4, number("min_v_m"), 1e-5 * std::abs(number("min_v_m")) + 1e-12);
    EXPECT_NEAR(hi * 1e-4, number("max_v_m"), 1e-5 * number("max_v_m"));
    EXPECT_EQ(w.legend().caption(15), FormatFieldValue(hi * 100, w.displayUnit()));
}

}  // namespace
}  // namespace qor::em::testing

namespace qor::em::testing {
namespace {

// The design's records with every write failing.
struct BrokenRecords : DesignRecords {
    // Reads and removals go to the real design records; only writes fail.
    bool Read(const std::string& name, std::string& bytes) override {
        return design.Read(name, bytes);
    }
    bool Write(const std::string&, const std::string&) override { return false; }
    void Remove(const std::string& name) override { design.Remove(name); }
    KernelDesignRecords design;
};

TEST_F(EmWindowTest, AFailedRecordWriteAtCloseKeepsTheStoredParametersAndTellsIt) {
    Load();
    window().netParameters().set(Net("OSC_IN"), 3.3, 8e6);
    Unload();
    std::string before;
    ASSERT_TRUE(KernelDesignRecords().Read(NetRecordName(DB_CurHier(), 1), before));

    Load();
    BrokenRecords broken;
    window().SetRecords(&broken);
    window().netParameters().clearAll();
    window().netParameters().set(Net("SER"), 1, 1);
    Unload();
    // The failed write is reported in a message box, and the record written at the earlier close
    // is left as it was.
    EXPECT_TRUE(box.saw("Can't create/write to file: ")) << "the write message";
    Reopen(designPath_);
    std::string after;
    ASSERT_TRUE(KernelDesignRecords().Read(NetRecordName(DB_CurHier(), 1), after));
    EXPECT_EQ(after, before);
}

TEST_F(EmWindowTest, ReloadKeepsTheParametersAndStartsAsDesigned) {
    Load();
    RunTwoNets();
    window().PressTool(kToolFieldLabels);
    const KTracePoint probe = PointOn(Net("OSC_IN"));
    Click(probe.x, probe.y);
    Click(probe.x + 300000, probe.y);
    ASSERT_EQ(Labels().size(), 4u);
    // A reload notice sends the window back to the as-designed view, deletes placed labels and
    // disables the isoline mode, but keeps the net records.
    component_->NotifyMe("QOREMA", "All,UP");
    EXPECT_EQ(window().displayMode(), kAsDesigned);
    EXPECT_TRUE(Labels().empty());
    EXPECT_FALSE(window().MenuItem("M_DIso")->isEnabled());
    EXPECT_EQ(window().netParameters().setIndices().size(), 2u);
}

}  // namespace
}  // namespace qor::em::testing

namespace qor::em::testing {
namespace {

TEST_F(EmWindowTest, StartUpLoadsTheLogicFamiliesOfTheSystemFolder) {
    // file null means the shipped system folder is used; "-" means a fresh folder with no
    // FAMILIES.EMA, which falls back to the shipped 25 families and shows one read error.
    struct Case {
        const char* what;
        const char* file;  // the FAMILIES.EMA written, null for none
        int families;
        const char* first;
        bool box;
    } cases[] = {
        {"the shipped file", nullptr, 25, "TTL", false},
        {"a file of the site", "FAST,1k,1n,2p,10,1n,3p\r\nshort,1,2\r\n", 1, "FAST", false},
        {"an empty file", "", 0, nullptr, false},
        {"no file", "-", 25, "TTL", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.shown.clear();
        std::string sysDir = QOR_SOURCE_DIR "/examples/sys";
        if (c.file) {
            sysDir = (dir_ / "sys").string();
            // The folder is rebuilt for each case so that a file from an earlier case cannot
            // remain.
            fs::remove_all(sysDir);
            fs::create_directories(sysDir);
            if (std::string(c.file) != "-") std::ofstream(sysDir + "/FAMILIES.EMA") << c.file;
        }
        WriteProfile(sysDir);
        Load();
        const si::FamilyTable& table = si::ProcessFamilyTable();
        EXPECT_EQ(table.count(), c.families);
        if (c.first) {
            ASSERT_NE(table.family(1), nullptr);
            EXPECT_EQ(table.family(1)->Name, c.first);
        }
        EXPECT_EQ(box.saw("Can't read file: "), c.box);
        if (c.box) {
            EXPECT_EQ(box.shown.size(), 1u) << "one box";
        }
        // Start-up must carry on even when the family file is missing.
        EXPECT_TRUE(window().isVisible()) << "start-up goes on";
        Unload();
    }
}

}  // namespace
}  // namespace qor::em::testing
