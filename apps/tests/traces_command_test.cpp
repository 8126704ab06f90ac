// qor32 traces: its text is the trace parameter window's clipboard text, and its JSON carries each
// segment's line model from the layer sandwich.
#include "traces_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "demo_design.h"
#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/frontend/messages.h"
#include "qor/kernel/kernel.h"
#include "qor/si/board_parameters.h"
#include "qor/si/net_traces.h"

namespace qor::cli {
namespace {

// Design units per millimetre. 20 * kMm is 20 mm, and a trace width of 30000 is 0.3 mm.
constexpr int32_t kMm = 100000;

// open writes a design to a folder of its own and opens it as the kernel's current design. Both
// TracesOutput and windowText then read that same open design, and TearDown closes it and deletes
// the folder.
class TracesCommandTest : public ::testing::Test {
  protected:
    void open(const design::Design& d) {
        // The process id and test name keep concurrent processes and tests from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("qor_traces_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "board.qdb").string();
        std::string error;
        // ASSERT inside a void helper returns only from open. The test goes on and fails on what
        // follows.
        ASSERT_TRUE(design::DesignFile::create(path_, d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(path_.c_str()), 1) << DB_LastError();
    }
    void TearDown() override {
        DB_CloseDesign();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A failure of TracesOutput is recorded, but the output is returned anyway, so the comparison
    // that follows still runs.
    std::string run(const TracesOptions& o) {
        std::string output, error;
        EXPECT_TRUE(TracesOutput(o, output, error)) << error;
        return output;
    }
    // The number after "key": at or after position from.
    static double jsonNumber(const std::string& json, const std::string& key, size_t from = 0) {
        // This needs exactly one space after the colon. The offset skips the quote, key, quote,
        // colon and space, key.size() + 4 characters, so for "z0_ohm" it skips 10. strtod stops at
        // the comma. A missing key gives NaN, so any NEAR check on it fails.
        const size_t at = json.find("\"" + key + "\": ", from);
        if (at == std::string::npos) return std::nan("");
        return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
    }

    std::filesystem::path dir_;
    std::string path_;
};

// The window's clipboard text for the same net and inputs, through the trace module.
std::string windowText(const std::string& netName, const std::string& from, bool accumulated,
                       bool tab) {
    // The same segment table is built through the trace module. If a start pin is given, its node
    // is found by the pin's text (it stays 0 when none matches), and the connectivity rows are
    // added.
    const si::BoardParameters board = si::LoadBoardParameters();
    si::TraceViewOptions options;
    options.inputs = {0, board.copperThicknessM, board.permittivity};
    const int32_t net = si::FindNet(netName);
    si::TraceTable table = si::SegmentTable(net, netName, options);
    if (!from.empty()) {
        int32_t node = 0;
        for (const si::NodeChoice& n : si::PropagatingNodes(net))
            if (n.text == from) node = n.node;
        si::ConnectivityTable(si::WalkNet(net, node, options.inputs), netName, from, accumulated,
                              options, table);
    }
    return si::ClipboardText(O_GetName(DB_DataBase()), table, tab);
}

TEST_F(TracesCommandTest, TextIsTheWindowsClipboardText) {
    open(examples::buildDemoDesign());
    const std::string net = "OSC_IN";
    ASSERT_NE(si::FindNet(net), 0);
    const auto nodes = si::PropagatingNodes(si::FindNet(net));
    ASSERT_FALSE(nodes.empty());
    struct Case {
        std::string from;
        bool accumulated, tab;
    };
    // The cases are: no start pin with comma and tab separators, then the first pin with tabs, the
    // first pin accumulated, and the last pin.
    const Case cases[] = {{"", false, false},
                          {"", false, true},
                          {nodes[0].text, false, true},
                          {nodes[0].text, true, false},
                          {nodes.back().text, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + (c.accumulated ? " accumulated" : "") + (c.tab ? " tab" : ""));
        TracesOptions o;
        o.design = path_;
        o.net = net;
        o.from = c.from;
        o.accumulated = c.accumulated;
        o.tab = c.tab;
        o.frequencyHz = 0;
        const std::string text = run(o);
        EXPECT_EQ(text, windowText(net, c.from, c.accumulated, c.tab));
        // Every form of the text begins with CR LF.
        EXPECT_TRUE(text.starts_with("\r\n"));
    }
    TracesOptions o;
    o.design = path_;
    o.net = net;
    o.frequencyHz = 0;
    const std::string text = run(o);
    EXPECT_NE(text.find("Net: OSC_IN - Trace Parameters"), std::string::npos);
    // find equals rfind, so "Total Length:" appears at most once in the text.
    EXPECT_EQ(text.find("Total Length:"), text.rfind("Total Length:"));
}

// o.design is left unset. The lookup uses the design that open already made current, and each
// error names the unknown net or pin.
TEST_F(TracesCommandTest, UnknownNetsAndPinsAreErrors) {
    open(examples::buildDemoDesign());
    std::string output, error;
    TracesOptions o;
    o.net = "NO_SUCH_NET";
    EXPECT_FALSE(TracesOutput(o, output, error));
    EXPECT_NE(error.find("NO_SUCH_NET"), std::string::npos);
    o.net = "OSC_IN";
    o.from = "X99/1";
    EXPECT_FALSE(TracesOutput(o, output, error));
    EXPECT_NE(error.find("X99/1"), std::string::npos);
}

// The Hammerstad-Jensen microstrip (1980) with its thickness correction.
struct Microstrip {
    double z0, epsEff;
};
// u and th are the width and copper thickness over the substrate height. du1 widens the trace for
// its thickness in air, and dur is the smaller widening in the dielectric. The impedance z0 is the
// air impedance over the square root of the effective permittivity at the widened width. That
// permittivity is then scaled by the square of the ratio of the two air impedances.
Microstrip hammerstadJensen(double w, double h, double t, double er) {
    const double pi = std::numbers::pi, eta0 = 376.730313668;
    const auto air = [&](double u) {
        const double f = 6 + (2 * pi - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
        return eta0 / (2 * pi) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
    };
    const auto eff = [&](double u) {
        const double a =
            1 + std::log((std::pow(u, 4) + std::pow(u / 52, 2)) / (std::pow(u, 4) + 0.432)) / 49 +
            std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
        const double b = 0.564 * std::pow((er - 0.9) / (er + 3), 0.053);
        return (er + 1) / 2 + (er - 1) / 2 * std::pow(1 + 10 / u, -a * b);
    };
    const double u = w / h, th = t / h;
    const double coth = 1 / std::tanh(std::sqrt(6.517 * u));
    const double du1 = th / pi * std::log(1 + 4 * std::numbers::e / (th * coth * coth));
    const double dur = 0.5 * (1 + 1 / std::cosh(std::sqrt(er - 1))) * du1;
    const double zr = air(u + dur), er0 = eff(u + dur), z1 = air(u + du1);
    return {zr / std::sqrt(er0), er0 * (z1 / zr) * (z1 / zr)};
}

TEST_F(TracesCommandTest, JsonImpedanceOfATraceOnFr4) {
    // A 0.3 mm trace, 20 mm long, on the top of a 1.6 mm FR-4 board with 35 um copper.
    design::DesignBuilder b("FR-4");
    b.setLayerName(2, "Top");
    const int32_t net = b.addNet("LINE");
    b.trace(net, 2, 30000).from({0, 0}).bendTo({20 * kMm, 0});
    b.setOutline({{-kMm, -kMm}, {30 * kMm, -kMm}, {30 * kMm, 10 * kMm}});
    open(b.take());
    // Any message box shown while the parameters are saved fails the test.
    struct NoBox : frontend::MessageBox {
        void show(const frontend::MessageRequest&) override { ADD_FAILURE() << "a message box"; }
    } box;
    frontend::Messages messages(frontend::Analyzer::Em, box);
    // The values are board thickness, copper thickness and relative permittivity. The reference
    // below uses the height under the trace, 1.6 mm minus 35 um.
    ASSERT_TRUE(si::SaveBoardParameters({1.6e-3, 35e-6, 4.5}, messages));

    TracesOptions o;
    o.design = path_;
    o.net = "LINE";
    o.json = true;
    const std::string json = run(o);
    ASSERT_NE(json.find("\"kind\": \"microstrip\""), std::string::npos) << json;
    const Microstrip reference = hammerstadJensen(0.3e-3, 1.6e-3 - 35e-6, 35e-6, 4.5);
    const double z0 = jsonNumber(json, "z0_ohm");
    const double epsEff = jsonNumber(json, "eps_eff");
    EXPECT_NEAR(z0, reference.z0, 0.02 * reference.z0) << json;
    EXPECT_NEAR(epsEff, reference.epsEff, 0.02 * reference.epsEff);
    // Delay is length times the square root of epsEff over the speed of light. With epsEff near
    // 3.4, that is 0.02 × 1.84 / 299792458 ≈ 1.23e-10 s.
    const double delay = 0.02 * std::sqrt(reference.epsEff) / 299792458.0;
    EXPECT_NEAR(jsonNumber(json, "propagation_delay_s"), delay, 0.02 * delay);
    // The table's delay column stays the free-space figure of the window.
    EXPECT_EQ(jsonNumber(json, "delay_s"), 0) << "no frequency stored: no delay shown";
    EXPECT_DOUBLE_EQ(jsonNumber(json, "length_m"), 0.02);
    EXPECT_DOUBLE_EQ(jsonNumber(json, "thickness_m"), 1.6e-3);
}

TEST_F(TracesCommandTest, JsonInnerLayersAreStriplines) {
    design::DesignBuilder b("Four layers");
    const int32_t net = b.addNet("INNER");
    // Four 0.2 mm traces, each 10 mm long and 1 mm apart, on layers 3, 2, 28 and 29.
    b.trace(net, 3, 20000).from({0, 0}).bendTo({10 * kMm, 0});
    b.trace(net, 2, 20000).from({0, kMm}).bendTo({10 * kMm, kMm});
    b.trace(net, 28, 20000).from({0, 2 * kMm}).bendTo({10 * kMm, 2 * kMm});
    b.trace(net, 29, 20000).from({0, 3 * kMm}).bendTo({10 * kMm, 3 * kMm});
    b.setOutline({{-kMm, -kMm}, {30 * kMm, -kMm}, {30 * kMm, 10 * kMm}});
    open(b.take());
    TracesOptions o;
    o.design = path_;
    o.net = "INNER";
    o.json = true;
    o.frequencyHz = 1e6;
    const std::string json = run(o);
    // Trace map order: layers 3, 2, 28, 29.
    const size_t first = json.find("\"segments\"");
    // Both searches start at the segments, so the first stripline, from the layer-3 trace, must
    // come before the first microstrip.
    const size_t inner = json.find("\"kind\": \"stripline\"", first);
    const size_t outer = json.find("\"kind\": \"microstrip\"", first);
    ASSERT_NE(inner, std::string::npos) << json;
    ASSERT_NE(outer, std::string::npos);
    EXPECT_LT(inner, outer);
    // This is searched from the segments on. With a 1 MHz frequency the table's delay column is
    // filled.
    EXPECT_GT(jsonNumber(json, "delay_s", first), 0) << "a frequency gives the delay column";
    EXPECT_EQ(jsonNumber(json, "frequency_hz"), 1e6);
}

}  // namespace
}  // namespace qor::cli
