// What a reload of the thermal engine's board keeps of the session. Loading a board sets the
// board, cooling and environment parameters and the isotherm density back to their defaults and
// takes every component's values from the libraries again; the user's settings of this session
// are taken from the old model before it is deleted and set back once the board has loaded, so
// that only the components the user did not edit take new library values.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qor::frontend {

class ThermalSession {
  public:
    ThermalSession();
    ~ThermalSession();
    ThermalSession(const ThermalSession&) = delete;
    ThermalSession& operator=(const ThermalSession&) = delete;

    // Finds the engine's parameter calls by their exported names ("THM_A_GetBoardParameters");
    // false (with the missing names) when one is not there.
    bool Bind(const std::function<void*(const std::string&)>& resolve, std::string& missing);
    bool bound() const;

    // Takes the session's settings from the loaded model.
    void Keep();
    // Sets what Keep took on the model loaded since; components that are no longer on the board
    // are left out. Nothing happens when nothing was kept; what was kept is used once.
    void Restore();
    bool kept() const;

  private:
    struct Calls;
    struct Settings;
    std::unique_ptr<Calls> calls_;
    std::unique_ptr<Settings> kept_;
};

}  // namespace qor::frontend
