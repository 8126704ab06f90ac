/*
 * Stores the per-net parameter table in design records named by hierarchy and a 1-based index,
 * each packing up to kNetEntriesPerRecord fixed-size entries. Each entry carries the net index,
 * its name cut to kStoredNameChars, and the two values. Loading accepts an entry only when the net
 * still exists under the same stored name, so entries for renamed or renumbered nets are dropped.
 * Saving rewrites records from 1 upward, then removes any higher-numbered records left from an
 * earlier, longer table.
 */
#include "qor/em/net_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qor/frontend/list_parser.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"

namespace qor::em {

std::string NetRecordName(int32_t hierarchy, int k) {
    return "#EMANP" + HierarchyDigits(hierarchy) + std::to_string(k);
}

std::string StoredNetName(std::string_view name) {
    const std::string trimmed = frontend::TrimBlanks(name);
    // Trimming again after the cut drops blanks that the cut left at the end. "  NET A  " becomes
    // "NET A".
    return frontend::TrimBlanks(std::string_view(trimmed).substr(0, kStoredNameChars));
}

namespace {

std::string CurrentNetName(int32_t net) {
    const int32_t object = N_Net(net);
    return object ? frontend::HostText(O_GetName(object)) : std::string();
}

}  // namespace

int LoadNetRecords(DesignRecords& records, int32_t hierarchy, frontend::NetParamTable& table) {
    table.clearAll();
    int taken = 0;
    for (int k = 1;; ++k) {
        std::string bytes;
        if (!records.Read(NetRecordName(hierarchy, k), bytes)) {
            // Gaps among the first kNetRecordsAlwaysRead records are skipped. Past them, the first
            // missing record ends the scan.
            if (k <= kNetRecordsAlwaysRead) continue;
            break;
        }
        // Trailing bytes too short for a whole entry are ignored.
        for (size_t at = 0; at + sizeof(NetParameterEntry) <= bytes.size();
             at += sizeof(NetParameterEntry)) {
            NetParameterEntry e{};
            std::memcpy(&e, bytes.data() + at, sizeof e);
            if (!N_Net(e.net) || !std::isfinite(e.voltage) || !std::isfinite(e.frequency)) continue;
            const std::string stored = StoredNetName(std::string_view(e.name, sizeof e.name));
            // The saved name must match the net's current name under the same trim and cut.
            if (stored != StoredNetName(CurrentNetName(e.net))) continue;
            // Only entries the table accepts are counted.
            if (table.set(e.net, e.voltage, e.frequency)) ++taken;
        }
    }
    return taken;
}

bool SaveNetRecords(DesignRecords& records, int32_t hierarchy,
                    const frontend::NetParamTable& table) {
    std::vector<std::string> contents;
    // Starting full makes the first net open a new record. An empty table writes no records, and
    // the loop below then removes the old ones.
    int inRecord = kNetEntriesPerRecord;
    for (const int32_t net : table.setIndices()) {
        if (inRecord == kNetEntriesPerRecord) {
            contents.emplace_back();
            inRecord = 0;
        }
        NetParameterEntry e{};
        std::memset(e.name, ' ', sizeof e.name);
        const std::string name = StoredNetName(CurrentNetName(net));
        // Names shorter than the field stay blank-padded, and longer ones are cut to fit.
        std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
        e.net = net;
        // The entry is packed: its values go through locals.
        double voltage = 0, frequency = 0;
        table.get(net, voltage, frequency);
        e.voltage = voltage;
        e.frequency = frequency;
        contents.back().append(reinterpret_cast<const char*>(&e), sizeof e);
        ++inRecord;
    }
    for (size_t k = 0; k < contents.size(); ++k)
        if (!records.Write(NetRecordName(hierarchy, static_cast<int>(k) + 1), contents[k]))
            return false;
    // The records past the new ones held nets that are no longer set.
    for (int k = static_cast<int>(contents.size()) + 1;; ++k) {
        std::string bytes;
        const std::string name = NetRecordName(hierarchy, k);
        if (!records.Read(name, bytes)) {
            if (k <= kNetRecordsAlwaysRead) continue;
            break;
        }
        records.Remove(name);
    }
    return true;
}

}  // namespace qor::em
