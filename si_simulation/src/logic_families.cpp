/*
 * Provides the logic-family table of input and output resistance, inductance and capacitance. The
 * table is either the built-in rows or rows read from the family file in the system folder, one
 * family per line with at least seven list fields. A file that cannot be opened or read fully
 * falls back to the built-in rows. Families are numbered from 1, and ProcessFamilyTable is one
 * process-wide table that starts empty.
 */
#include "qor/si/logic_families.h"

#include "qor/frontend/list_parser.h"
#include "qor/frontend/net_parameters.h"

namespace qor::si {

namespace {

constexpr double kNano = 1e-9;
constexpr double kPico = 1e-12;
// The fields are a name plus six values; shorter lines are skipped.
constexpr int kFamilyFields = 7;

struct BuiltInRow {
    const char* name;
    double inputR, inputNanohenry, inputPicofarad;
    double outputR, outputNanohenry, outputPicofarad;
};

// Inductances in nanohenries and capacitances in picofarads; the table stores their products with
// 1e-9 and 1e-12.
constexpr BuiltInRow kBuiltIn[] = {
    {"TTL", 5000, 3, 3, 150, 3, 7},      {"ABT", 1000000, 1, 3, 12, 1, 7},
    {"ABTE", 500000, 1, 10, 25, 1, 13},  {"AC", 1000000, 1, 3.5, 100, 1, 10},
    {"ACT", 1000000, 2, 3, 100, 2, 10},  {"AHC", 1000000, 3, 10, 50, 3, 15},
    {"AHCT", 1000000, 3, 10, 50, 3, 15}, {"ALVC", 500000, 3, 3, 50, 3, 7},
    {"ALB", 20000, 1, 4.5, 100, 1, 5.5}, {"ALS", 20000, 3, 3, 130, 3, 2},
    {"AS", 10000, 1, 5, 50, 1, 10},      {"BCT", 10000, 1, 5, 50, 1, 5},
    {"CBT", 1000000, 1, 3, 5, 1, 4},     {"CBTLV", 1000000, 2, 2, 50, 1, 2},
    {"F", 10000, 1, 5, 50, 1, 5},        {"FB", 20000, 1, 5.5, 50, 1, 5.5},
    {"GTL", 100000, 1, 5, 100, 1, 8},    {"HC", 1000000, 3, 10, 50, 3, 15},
    {"HCT", 1000000, 3, 10, 50, 3, 15},  {"LS", 20000, 3, 3, 130, 3, 7},
    {"S", 3000, 3, 3, 50, 3, 7},         {"LV", 1000000, 1, 2.5, 50, 1, 5},
    {"LVC", 200000, 1, 5, 50, 1, 10},    {"LVT", 1000000, 1, 4, 50, 1, 10},
    {"LVTZ", 1000000, 1, 4, 50, 1, 8},
};

}  // namespace

const LogicFamily* FamilyTable::family(int number) const {
    // Numbering starts at 1, so number n is rows_[n - 1]; anything else gives nullptr.
    if (number < 1 || number > count()) return nullptr;
    return &rows_[static_cast<size_t>(number - 1)];
}

std::vector<std::string> FamilyTable::names() const {
    std::vector<std::string> list;
    list.reserve(rows_.size());
    for (const LogicFamily& f : rows_) list.push_back(f.Name);
    return list;
}

FamilyTable BuiltInFamilies() {
    FamilyTable table;
    for (const BuiltInRow& r : kBuiltIn) {
        // Example: TTL input 3 nH becomes 3e-9 H and 3 pF becomes 3e-12 F.
        table.append({r.name, r.inputR, kNano * r.inputNanohenry, kPico * r.inputPicofarad,
                      r.outputR, kNano * r.outputNanohenry, kPico * r.outputPicofarad});
    }
    return table;
}

std::string FamilyFilePath(const std::string& sysDir) {
    // The name is joined with '/' unless the folder already ends in a separator; an empty folder
    // gives the bare name.
    if (sysDir.empty()) return kFamilyFileName;
    const char last = sysDir.back();
    if (last == '/' || last == '\\') return sysDir + kFamilyFileName;
    return sysDir + "/" + kFamilyFileName;
}

FamilyTable LoadFamilyTable(frontend::FileAccess& files, const std::string& sysDir) {
    const std::string path = FamilyFilePath(sysDir);
    frontend::LineFile file;
    // A missing or unopenable file gives the built-in rows.
    if (files.OpenForReading(path, file) != 0) return BuiltInFamilies();
    files.SetCurrentFileName(path);

    FamilyTable table;
    bool failed = false;
    std::string line;
    while (!file.atEnd()) {
        if (files.ReadLine(file, line) != 0) {
            failed = true;
            break;
        }
        if (line.empty()) continue;
        const frontend::ParsedList fields = frontend::ParseList(line);
        if (fields.count() < kFamilyFields) continue;
        // File values are read in engineering notation as written and are not scaled like the
        // built-in rows.
        const auto value = [&fields](int i) { return frontend::ParseEngValue(fields.word(i)); };
        table.append({frontend::TrimBlanks(fields.word(1)), value(2), value(3), value(4), value(5),
                      value(6), value(7)});
    }
    files.CloseFile(file, false, path);
    // A read error discards every row read so far.
    return failed ? BuiltInFamilies() : table;
}

FamilyTable& ProcessFamilyTable() {
    // A function-local static is created on the first call and shared for the rest of the process.
    static FamilyTable table;
    return table;
}

}  // namespace qor::si
