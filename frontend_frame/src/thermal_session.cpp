/*
 * Resolves the thermal library's board, cooling, temperature, density and component entry points
 * through a caller-supplied lookup, then saves and reapplies those settings. Bind must succeed
 * before Keep or Restore do anything. Keep takes a snapshot, and Restore writes it back once and
 * then drops it. The snapshot holds the library's parameter structs as they were read, plus only
 * the components the enumeration flags as changed, keyed by their database index.
 */
#include "qor/frontend/thermal_session.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "qorthm32.h"

namespace qor::frontend {

// Each pointer takes its type from the library's own declaration, so every call through it is
// checked against that signature.
struct ThermalSession::Calls {
    decltype(&THM_A_GetBoardParameters) getBoard = nullptr;
    decltype(&THM_A_SetBoardParameters) setBoard = nullptr;
    decltype(&THM_A_GetCoolingParameters) getCooling = nullptr;
    decltype(&THM_A_SetCoolingParameters) setCooling = nullptr;
    decltype(&THM_A_GetTemperatureParameters) getTemperature = nullptr;
    decltype(&THM_A_SetTemperatureParameters) setTemperature = nullptr;
    decltype(&THM_A_GetITDensity) getDensity = nullptr;
    decltype(&THM_A_SetITDensity) setDensity = nullptr;
    decltype(&THM_A_Components) components = nullptr;
    decltype(&THM_A_LLComponentFirst) firstComponent = nullptr;
    decltype(&THM_A_LLComponentNext) nextComponent = nullptr;
    decltype(&THM_A_ComponentGet) getComponent = nullptr;
    decltype(&THM_A_ComponentSet) setComponent = nullptr;
};

// The snapshot taken by Keep and consumed by Restore.
struct ThermalSession::Settings {
    BoardParameters board{};
    CoolingParameters cooling{};
    TemperatureParameters temperature{};
    // Stored exactly as getDensity returns it and handed back unchanged to setDensity.
    int32_t densityFiftieths = 0;
    // The edited components by database index.
    std::vector<std::pair<int32_t, ComponentParameters>> components;
};

ThermalSession::ThermalSession() = default;
ThermalSession::~ThermalSession() = default;

bool ThermalSession::Bind(const std::function<void*(const std::string&)>& resolve,
                          std::string& missing) {
    // The pointers are collected in a local object, so a failed Bind leaves calls_ and any earlier
    // binding untouched.
    auto calls = std::make_unique<Calls>();
    missing.clear();
    // The resolved address is cast to the field's own pointer type. Each name that fails to
    // resolve is appended, comma-separated, so two failures give "A, B".
    const auto find = [&](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(resolve(name));
        if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
    find("THM_A_GetBoardParameters", calls->getBoard);
    find("THM_A_SetBoardParameters", calls->setBoard);
    find("THM_A_GetCoolingParameters", calls->getCooling);
    find("THM_A_SetCoolingParameters", calls->setCooling);
    find("THM_A_GetTemperatureParameters", calls->getTemperature);
    find("THM_A_SetTemperatureParameters", calls->setTemperature);
    find("THM_A_GetITDensity", calls->getDensity);
    find("THM_A_SetITDensity", calls->setDensity);
    find("THM_A_Components", calls->components);
    find("THM_A_LLComponentFirst", calls->firstComponent);
    find("THM_A_LLComponentNext", calls->nextComponent);
    find("THM_A_ComponentGet", calls->getComponent);
    find("THM_A_ComponentSet", calls->setComponent);
    // Every name is looked up before this test, so missing lists all absent entry points, not just
    // the first.
    if (!missing.empty()) return false;
    calls_ = std::move(calls);
    return true;
}

bool ThermalSession::bound() const {
    return calls_ != nullptr;
}

bool ThermalSession::kept() const {
    return kept_ != nullptr;
}

void ThermalSession::Keep() {
    if (!calls_) return;
    const Calls& c = *calls_;
    // The snapshot is built separately and only replaces kept_ once it is complete.
    auto s = std::make_unique<Settings>();
    c.getBoard(&s->board);
    c.getCooling(&s->cooling);
    c.getTemperature(&s->temperature);
    s->densityFiftieths = c.getDensity();
    // The enumeration gives each component once; its count bounds the walk.
    const int32_t count = c.components();
    for (int32_t i = 0; i < count; ++i) {
        // The first call starts the enumeration and each later call continues it; the known flag
        // is read but not used.
        int32_t known = 0, changed = 0;
        const int32_t index =
            i == 0 ? c.firstComponent(&known, &changed) : c.nextComponent(&known, &changed);
        // Unchanged components are not saved, so Restore only rewrites the ones that were edited.
        if (changed == 0) continue;
        ComponentParameters p{};
        c.getComponent(index, &p);
        s->components.emplace_back(index, p);
    }
    // Replaces any earlier snapshot.
    kept_ = std::move(s);
}

void ThermalSession::Restore() {
    if (!calls_ || !kept_) return;
    const Calls& c = *calls_;
    // Moving the snapshot out makes Restore one-shot: afterwards kept() is false, and a second
    // call does nothing until Keep runs again.
    const std::unique_ptr<Settings> s = std::move(kept_);
    // Board, cooling, temperature and density are written first, then each saved component.
    c.setBoard(&s->board);
    c.setCooling(&s->cooling);
    c.setTemperature(&s->temperature);
    c.setDensity(s->densityFiftieths);
    // An index without a component on the new board changes nothing.
    for (const auto& [index, parameters] : s->components) c.setComponent(index, &parameters);
}

}  // namespace qor::frontend
