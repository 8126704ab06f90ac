// The thermal window's reload over the real engine: the host's "UP" keeps what the user set in
// the session (board, cooling and environment parameters, isotherm density, edited components),
// and the parameters saved at unload are those.
#include <cstring>

#include "fixture.h"

namespace qor::thermal::testing {
namespace {

template <class R>
bool Same(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}

class ReloadTest : public ThermalTest {};

TEST_F(ReloadTest, TheSessionsSettingsSurviveTheHostsReload) {
    OpenAndLoad();
    BoardParameters board{};
    calls().A_GetBoardParameters(&board);
    board.emissivity = 0.55;
    CoolingParameters cooling{};
    calls().A_GetCoolingParameters(&cooling);
    cooling.direction = 3;
    TemperatureParameters environment{};
    calls().A_GetTemperatureParameters(&environment);
    environment.ambientC = 38;
    calls().A_SetBoardParameters(&board);
    calls().A_SetCoolingParameters(&cooling);
    calls().A_SetTemperatureParameters(&environment);
    calls().A_SetITDensity(150);
    const int32_t u1 = ComponentIndex("U1");
    ComponentParameters edited{};
    calls().A_ComponentGet(u1, &edited);
    edited.maxPowerW = 3.25;
    edited.dutyCyclePercent = 40;
    calls().A_ComponentSet(u1, &edited);

    window().AP_ExeCmd("QORTHERM,UP");
    ASSERT_TRUE(window().isVisible());
    BoardParameters b{};
    CoolingParameters c{};
    TemperatureParameters t{};
    ComponentParameters p{};
    calls().A_GetBoardParameters(&b);
    calls().A_GetCoolingParameters(&c);
    calls().A_GetTemperatureParameters(&t);
    calls().A_ComponentGet(u1, &p);
    EXPECT_TRUE(Same(b, board));
    EXPECT_TRUE(Same(c, cooling));
    EXPECT_TRUE(Same(t, environment));
    EXPECT_EQ(calls().A_GetITDensity(), 150);
    EXPECT_TRUE(Same(p, edited));

    // Saved at unload and loaded with the design again.
    Unload();
    OpenAndLoad();
    calls().A_ComponentGet(ComponentIndex("U1"), &p);
    EXPECT_TRUE(Same(p, edited));
    calls().A_GetBoardParameters(&b);
    EXPECT_TRUE(Same(b, board));
}

}  // namespace
}  // namespace qor::thermal::testing
