// The net parameters kept in the design: records "#EMANP" + hh + k (k = 1, 2, ...), each a
// sequence of at most 2049 entries of 52 bytes in ascending net order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qor/em/design_records.h"
#include "qor/frontend/net_parameters.h"

namespace qor::em {

#pragma pack(push, 4)
struct NetParameterEntry {
    char name[15];  // the net's name, cut to 15 characters and padded with blanks
    char padding;
    int32_t net;
    double voltage;    // V
    double frequency;  // Hz
    char reserved[16];
};
#pragma pack(pop)
static_assert(sizeof(NetParameterEntry) == 52);
static_assert(offsetof(NetParameterEntry, name) == 0);
static_assert(offsetof(NetParameterEntry, padding) == 15);
static_assert(offsetof(NetParameterEntry, net) == 16);
static_assert(offsetof(NetParameterEntry, voltage) == 20);
static_assert(offsetof(NetParameterEntry, frequency) == 28);
static_assert(offsetof(NetParameterEntry, reserved) == 36);

inline constexpr int kNetEntriesPerRecord = 2049;
inline constexpr size_t kStoredNameChars = 15;
// Records 1 to 8 are looked for even when one of them is missing; past the eighth the records
// end at the first missing one.
inline constexpr int kNetRecordsAlwaysRead = 8;

std::string NetRecordName(int32_t hierarchy, int k);
// A name as stored and compared: trimmed, cut to 15 characters, trimmed again.
std::string StoredNetName(std::string_view name);

// Fills the table (cleared first) from the records. An entry is taken when its net exists and its
// stored name equals the net's current name as it would be stored; the entries taken.
int LoadNetRecords(DesignRecords& records, int32_t hierarchy, frontend::NetParamTable& table);
// Writes the set slots. Each record is replaced in one write, and records no longer needed are
// removed only after every write succeeded, so a failed save leaves the stored parameters as
// they were (up to the records written before the failure). False when a write failed.
bool SaveNetRecords(DesignRecords& records, int32_t hierarchy,
                    const frontend::NetParamTable& table);

}  // namespace qor::em
