// Damaged "!EMANDP" records load without a crash and keep what is sound. This test is built with
// the address and undefined-behaviour sanitizers over the record code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/si/design_records.h"
#include "qor/si/sim_nodes.h"

namespace qor::si {
namespace {

using testing::OpenedDesign;

// Copies the raw object bytes, the same layout the record entries are compared against.
template <typename T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof(T));
}

class CorruptSetupTest : public ::testing::Test {
  protected:
    // build() assigns net_, a_ and c_; their default initializers run first because they are
    // declared before opened_, so the ids survive.
    CorruptSetupTest() : opened_(build()) {}

    design::Design build() {
        design::DesignBuilder b("Corrupt");
        const int32_t pin = b.addSymbol("PIN", {{1, "1", 0, 0, 0}}, {-50000, -50000, 50000, 50000});
        net_ = b.addNet("N");
        a_ = b.connect(net_, b.addComponent("U1", pin, 0, {0, 0}), 1);
        c_ = b.connect(net_, b.addComponent("U2", pin, 0, {1000000, 0}), 1);
        b.setOutline({{-100000, -100000}, {2000000, -100000}, {2000000, 1000000}});
        return b.take();
    }
    // Entry for the fixture's net with the given kind, function and node; all other fields keep
    // SimNode's defaults.
    SimNode node(int32_t kind, int32_t function, int32_t node) const {
        SimNode n;
        n.Kind = kind;
        n.Function = function;
        n.Net = net_;
        n.Node = node;
        return n;
    }
    PwlStep step(double time) const {
        PwlStep s;
        s.Net = net_;
        s.Node = a_;
        s.Time = time;
        s.Voltage = 1;
        return s;
    }
    // Resets stores_ so steps loaded by an earlier case cannot show up; returns the found-flags
    // from LoadNetSetup.
    int load(std::vector<SimNode>& nodes) {
        stores_ = SimStores{};
        return LoadNetSetup(net_, nodes, stores_);
    }

    int32_t net_ = 0, a_ = 0, c_ = 0;
    OpenedDesign opened_;
    SimStores stores_;
};

TEST_F(CorruptSetupTest, DamagedEntriesAreDroppedWithoutCrash) {
    ASSERT_TRUE(opened_.ok());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SimNode unknownFunction = node(kNodeDriver, 9, a_);
    SimNode unknownKind = node(7, kPwlSource, a_);
    unknownKind.Steps = 5;
    SimNode negativeFunction = node(kNodeDriver, -3, a_);
    SimNode notANumber = node(kNodeReceiver, kFunctionNone, c_);
    notANumber.CIn = nan;
    SimNode infiniteVoltage = node(kNodeDriver, kConstant, a_);
    infiniteVoltage.VMax = std::numeric_limits<double>::infinity();
    SimNode sound = node(kNodeReceiver, kFunctionNone, c_);
    sound.RIn = 50;

    struct Case {
        const char* what;
        std::string bytes;
        int flags;
    };
    // Each damaged entry targets U1, except the NaN one, which targets U2. Flags are expected only
    // where the sound receiver entry for U2 follows and survives.
    const Case cases[] = {
        {"function 9", bytesOf(unknownFunction) + bytesOf(sound), kStoredReceiverFound},
        {"kind 7", bytesOf(unknownKind) + bytesOf(sound), kStoredReceiverFound},
        {"negative function", bytesOf(negativeFunction) + bytesOf(sound), kStoredReceiverFound},
        {"not a number", bytesOf(notANumber), 0},
        {"infinite voltage", bytesOf(infiniteVoltage) + bytesOf(sound), kStoredReceiverFound},
        {"a fragment only", std::string(100, '\x7f'), 0},
        {"a fragment after an entry", bytesOf(sound) + std::string(183, '\xff'),
         kStoredReceiverFound},
        {"random bytes", std::string(184 * 3 + 40, '\xa5'), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReplaceDesignRecord(NetSetupRecordName(net_), c.bytes));
        std::vector<SimNode> nodes;
        EXPECT_EQ(load(nodes), c.flags);
        // The list always holds the net's two nodes, U1 then U2, whatever the record contains; U1
        // stays unused because every damaged U1 entry is dropped.
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].Kind, kNodeUnused);
        for (const SimNode& n : nodes) {
            for (const double v : {n.ROut, n.LOut, n.COut, n.RIn, n.LIn, n.CIn, n.VMax})
                EXPECT_TRUE(std::isfinite(v));
        }
        if (c.flags) {
            // The sound entry's RIn of 50 reaches U2; the unary plus reads the packed double by
            // value.
            EXPECT_EQ(+nodes[1].RIn, 50);
        }
    }
}

TEST_F(CorruptSetupTest, HugeStepCountsReadOnlyTheStepsThatAreThere) {
    ASSERT_TRUE(opened_.ok());
    SimNode driver = node(kNodeDriver, kPwlSource, a_);
    // A count far beyond the steps present; the loader reads only the step entries that exist.
    driver.Steps = std::numeric_limits<int32_t>::max();
    PwlStep bad = step(std::numeric_limits<double>::quiet_NaN());
    PwlStep wrongOwner = step(3e-9);
    wrongOwner.Net = 999;
    ASSERT_TRUE(ReplaceDesignRecord(NetSetupRecordName(net_),
                                    bytesOf(driver) + bytesOf(step(0)) + bytesOf(step(1e-9)) +
                                        bytesOf(bad) + bytesOf(wrongOwner) + "tail"));
    std::vector<SimNode> nodes;
    // Of the four steps the NaN one is refused. The other three, including the one naming net 999,
    // are stored under the driver's net and node, and the four-byte tail is ignored.
    EXPECT_EQ(load(nodes), kStoredDriverFound);
    EXPECT_EQ(nodes[0].Steps, 3) << "the step that is not a number is refused";
    ASSERT_EQ(stores_.PwlStepStore.size(), 3u);
    for (const PwlStep& s : stores_.PwlStepStore) {
        EXPECT_EQ(s.Net, net_);
        EXPECT_EQ(s.Node, a_);
    }

    // A negative count reads no steps; the entries after it still load.
    driver.Steps = -4;
    SimNode receiver = node(kNodeReceiver, kFunctionNone, c_);
    ASSERT_TRUE(ReplaceDesignRecord(NetSetupRecordName(net_), bytesOf(driver) + bytesOf(receiver)));
    // Assigning {} clears nodes before the reload; the negative count reads as 0 steps, and the
    // receiver entry right after the driver is still found.
    EXPECT_EQ(load(nodes = {}), kStoredDriverFound | kStoredReceiverFound);
    EXPECT_EQ(nodes[0].Steps, 0);
}

}  // namespace
}  // namespace qor::si
