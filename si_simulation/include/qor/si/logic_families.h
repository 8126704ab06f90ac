// Logic families ("technologies"): the input and output resistance, inductance and capacitance
// that drivers and receivers of the signal-integrity simulation take when a family is chosen.
// A site supplies its own families in FAMILIES.EMA in the system folder; without that file the
// 25 built-in families apply.
#pragma once

#include <string>
#include <vector>

#include "qor/frontend/files.h"

namespace qor::si {

struct LogicFamily {
    std::string Name;
    double InputR = 0;   // ohm
    double InputL = 0;   // henry
    double InputC = 0;   // farad
    double OutputR = 0;  // ohm
    double OutputL = 0;  // henry
    double OutputC = 0;  // farad
};

// The families in file or list order, numbered from 1 (list position k is family k + 1).
class FamilyTable {
  public:
    int count() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    // Family number 1 ... count(); nullptr for any other number.
    const LogicFamily* family(int number) const;
    std::vector<std::string> names() const;

    void clear() { rows_.clear(); }
    void append(LogicFamily family) { rows_.push_back(std::move(family)); }

  private:
    std::vector<LogicFamily> rows_;
};

inline constexpr const char* kFamilyFileName = "FAMILIES.EMA";

// The 25 families built into the analyzer, "TTL" first and "LVTZ" last.
FamilyTable BuiltInFamilies();

// The family file of a system folder: the folder, "/" and FAMILIES.EMA.
std::string FamilyFilePath(const std::string& sysDir);

// Reads the family file of the system folder: one family per line as name, R in, L in, C in,
// R out, L out, C out (SI units, engineering text; an empty number is 0; fields after the seventh
// are ignored; lines with fewer than seven fields are skipped). A file that cannot be opened or
// read shows the standard read message and gives the built-in families; an existing file with no
// family line gives an empty table.
FamilyTable LoadFamilyTable(frontend::FileAccess& files, const std::string& sysDir);

// The table of the process: loaded once at the EM analyzer's start-up, read by the simulation
// set-up.
FamilyTable& ProcessFamilyTable();

}  // namespace qor::si
