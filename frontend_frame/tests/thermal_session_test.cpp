// The session's settings carried across a reload of the thermal engine's board, on the real
// engine bound by name over the demo design: the user's parameters and edited components survive,
// and new libraries reach only the components the user did not edit.
#include "qor/frontend/thermal_session.h"

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <map>

#include "fixture.h"
#include "qorthm32.h"

namespace qor::frontend {
namespace {

// An engine call by its exported name (the engine is bound, not linked).
#define THM(name) fn<decltype(&THM_##name)>("THM_" #name)

// Hands EXPECT_EQ a copy, so it compares a plain value rather than a reference to the struct's
// field.
template <class T>
T val(T value) {
    return value;
}

// Compares the structs byte for byte, padding included, which is why every struct here is
// value-initialised with {} before it is filled.
template <class R>
bool same(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}

// Opens the engine library and binds the session to its exports through dlsym. It also writes two
// profiles, one naming three libraries and one naming none, and starts each test with an empty
// database.
class ThermalSessionTest : public testing::DemoDesignTest {
  protected:
    void SetUp() override {
        DemoDesignTest::SetUp();
        engine_ = dlopen(QORTHM32_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(engine_, nullptr) << dlerror();
        std::string missing;
        // On failure, Bind lists the exports it could not resolve in missing.
        ASSERT_TRUE(session_.Bind(
            [this](const std::string& n) { return dlsym(engine_, n.c_str()); }, missing))
            << missing;
        withLibraries_ = dir_.write("with.ini", "[Qor32]\nLibDir=" QOR_EXAMPLE_LIB_DIR
                                                "\n[Library]\nNumber=3\nLibrary#1=ICS\n"
                                                "Library#2=PASSIVE\nLibrary#3=POWER\n");
        withoutLibraries_ =
            dir_.write("without.ini", "[Qor32]\nLibDir=" QOR_EXAMPLE_LIB_DIR "\n[Library]\n");
        // Drops any database left over from an earlier test.
        THM(A_DeleteDataBase)();
    }
    void TearDown() override {
        // engine_ is null when SetUp stopped before dlopen succeeded, and the engine's functions
        // cannot be called then.
        if (engine_) THM(A_DeleteDataBase)();
        DemoDesignTest::TearDown();
    }

    // Returns null for a name the engine does not export.
    template <class F>
    F fn(const char* name) {
        return reinterpret_cast<F>(dlsym(engine_, name));
    }

    void load(const std::string& profile) {
        // The engine answers 1 for a successful load.
        ASSERT_EQ(THM(A_Qor_LoadDataBase)(profile.c_str()), 1);
    }
    // Keep must run while the old database is still present, and Restore must run once the new one
    // is loaded; in any other order there is nothing to keep or nothing to restore into.
    void reload(const std::string& profile) {
        session_.Keep();
        THM(A_DeleteDataBase)();
        load(profile);
        session_.Restore();
    }
    // Every component by database index, with its known and changed flags.
    struct Component {
        ComponentParameters parameters;
        int32_t known, changed;
    };
    // Counts with A_Components, walks the components with First and then Next (each call returns a
    // database index and fills both flags), and fetches each component's parameters by index.
    // Keying the map by index lets before and after be matched.
    std::map<int32_t, Component> components() {
        std::map<int32_t, Component> all;
        const int32_t count = THM(A_Components)();
        for (int32_t i = 0; i < count; ++i) {
            int32_t known = 0, changed = 0;
            const int32_t index = i == 0 ? THM(A_LLComponentFirst)(&known, &changed)
                                         : THM(A_LLComponentNext)(&known, &changed);
            Component c{{}, known, changed};
            THM(A_ComponentGet)(index, &c.parameters);
            all[index] = c;
        }
        return all;
    }

    void* engine_ = nullptr;
    ThermalSession session_;
    std::string withLibraries_, withoutLibraries_;
};

TEST_F(ThermalSessionTest, AReloadKeepsTheUsersParametersAndEditedComponents) {
    load(withLibraries_);
    BoardParameters board{};
    THM(A_GetBoardParameters)(&board);
    // Kept so the test can show that a fresh load brings the engine's defaults back.
    const BoardParameters defaults = board;
    board.emissivity = 0.71;
    board.orientation = 0;
    CoolingParameters cooling{};
    THM(A_GetCoolingParameters)(&cooling);
    cooling.direction = 2;
    cooling.airVelocityMPerS = 3.5;
    TemperatureParameters temperature{};
    THM(A_GetTemperatureParameters)(&temperature);
    temperature.ambientC = 41.5;
    THM(A_SetBoardParameters)(&board);
    THM(A_SetCoolingParameters)(&cooling);
    THM(A_SetTemperatureParameters)(&temperature);
    THM(A_SetITDensity)(123);
    auto before = components();
    ASSERT_GE(before.size(), 2u);
    // The component with the lowest index is the one the user edits.
    const int32_t edited = before.begin()->first;
    ComponentParameters p = before.begin()->second.parameters;
    p.minPowerW = 0.125;
    p.heatsinkOn = 1;
    p.heatsinkCPerW = 7.5;
    THM(A_ComponentSet)(edited, &p);

    // Loaded afresh, the board forgets all of it.
    THM(A_DeleteDataBase)();
    load(withLibraries_);
    BoardParameters fresh{};
    THM(A_GetBoardParameters)(&fresh);
    EXPECT_TRUE(same(fresh, defaults));
    // Sets everything again on a new load, since deleting the database dropped it.
    THM(A_DeleteDataBase)();
    load(withLibraries_);
    THM(A_SetBoardParameters)(&board);
    THM(A_SetCoolingParameters)(&cooling);
    THM(A_SetTemperatureParameters)(&temperature);
    THM(A_SetITDensity)(123);
    THM(A_ComponentSet)(edited, &p);

    reload(withLibraries_);
    BoardParameters b{};
    CoolingParameters c{};
    TemperatureParameters t{};
    THM(A_GetBoardParameters)(&b);
    THM(A_GetCoolingParameters)(&c);
    THM(A_GetTemperatureParameters)(&t);
    EXPECT_TRUE(same(b, board));
    EXPECT_TRUE(same(c, cooling));
    EXPECT_TRUE(same(t, temperature));
    EXPECT_EQ(THM(A_GetITDensity)(), 123);
    const auto after = components();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [index, component] : after) {
        SCOPED_TRACE(index);
        if (index == edited) {
            EXPECT_TRUE(same(component.parameters, p));
            EXPECT_EQ(component.changed, 1) << "still the user's, and saved as such";
        } else {
            // Unedited components must come back unchanged, since the libraries were the same
            // before and after.
            EXPECT_TRUE(same(component.parameters, before[index].parameters));
            EXPECT_EQ(component.changed, 0);
        }
    }
    // Restore clears what Keep stored.
    EXPECT_FALSE(session_.kept()) << "used once";
}

// The first load has no libraries, so no component is known. After the reload, the library values
// reach the known components that were not edited, while the edited one keeps the user's maximum
// power.
TEST_F(ThermalSessionTest, NewLibrariesReachOnlyTheComponentsTheUserDidNotEdit) {
    load(withoutLibraries_);
    auto before = components();
    ASSERT_GE(before.size(), 2u);
    for (const auto& [index, component] : before) EXPECT_EQ(component.known, 0) << index;
    const int32_t edited = before.begin()->first;
    ComponentParameters p = before.begin()->second.parameters;
    p.maxPowerW = 2.25;
    THM(A_ComponentSet)(edited, &p);

    reload(withLibraries_);
    const auto after = components();
    int known = 0;
    for (const auto& [index, component] : after) {
        SCOPED_TRACE(index);
        if (index == edited) {
            EXPECT_EQ(val(component.parameters.maxPowerW), 2.25);
        } else if (component.known) {
            ++known;
            EXPECT_FALSE(same(component.parameters, before[index].parameters))
                << "the library's values";
        }
    }
    EXPECT_GT(known, 0);
}

// Restore with nothing kept leaves the density the user set. A resolver that finds nothing makes
// Bind fail and name the missing exports, and Keep on an unbound session keeps nothing.
TEST_F(ThermalSessionTest, NothingKeptRestoresNothing) {
    load(withLibraries_);
    THM(A_SetITDensity)(77);
    session_.Restore();
    EXPECT_EQ(THM(A_GetITDensity)(), 77);
    std::string missing;
    ThermalSession unbound;
    EXPECT_FALSE(unbound.Bind([](const std::string&) { return nullptr; }, missing));
    EXPECT_NE(missing.find("THM_A_ComponentSet"), std::string::npos);
    unbound.Keep();
    EXPECT_FALSE(unbound.kept());
}

}  // namespace
}  // namespace qor::frontend
