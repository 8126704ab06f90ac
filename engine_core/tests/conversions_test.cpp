// Reals into stored integers, one way: a NaN counts as 0, everything else is clamped into the
// range.
#include "qor/engine/conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qor::engine::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Each row gives an input and the expected result of all four conversions.
TEST(Conversions, NaNCountsAsZeroAndEverythingElseSaturates) {
    struct Case {
        double value;
        // Fiftieths are value × 50 clamped to ±32000: 25 gives 1250, -3.7 gives -185, and 640.01
        // exceeds the limit and gives 32000. The whole part truncates toward zero, so -3.7 gives
        // -3.
        std::int32_t fiftieths, whole;
        std::int64_t count;  // truncClamped to -1 ... 100
        double clamped;      // clampReal to -5 ... 5
    };
    // clang-format off
    const Case cases[] = {
        {kNaN,    0,      0,      0,   0},
        {kInf,    32000,  kMax32, 100, 5},
        {-kInf,   -32000, kMin32, -1,  -5},
        {1e300,   32000,  kMax32, 100, 5},
        {-1e300,  -32000, kMin32, -1,  -5},
        {25,      1250,   25,     25,  5},
        {-0.01,   0,      0,      0,   -0.01},
        {-0.011,  -1,     0,      0,   -0.011},
        {1250.9,  32000,  1250,   100, 5},
        {-3.7,    -185,   -3,     -1,  -3.7},
        {640.01,  32000,  640,    100, 5},
        {0.3,     15,     0,      0,   0.3},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the failing input in the messages, since every row runs the same checks.
        SCOPED_TRACE(c.value);
        // The rows -0.01 (0) and -0.011 (-1) pin down how values near minus half a fiftieth round.
        EXPECT_EQ(toFiftieths(c.value), c.fiftieths);
        EXPECT_EQ(truncToInt32(c.value), c.whole);
        // Truncation happens before clamping: -3.7 becomes -3 and then -1, and NaN gives 0.
        EXPECT_EQ(truncClamped(c.value, -1, 100), c.count);
        // In-range values pass through unchanged, such as -0.011 and 0.3.
        EXPECT_EQ(clampReal(c.value, -5, 5), c.clamped);
    }
}

}  // namespace
}  // namespace qor::engine::test
