/*
 * Keeps named records as files in the kernel's file map of the open design. Read rewinds a record
 * and gathers it in 4096-byte chunks. Write overwrites an existing record in place and trims its
 * length, or creates a new one. Remove deletes by name. Each call fetches the map from DB_FileMap
 * first and treats a zero map as having no records.
 */
#include "qor/em/design_records.h"

#include <climits>

#include "qor/kernel/kernel.h"

namespace qor::em {

namespace {

// Origin handed to F_Seek so that offset 0 is the record's start.
constexpr int32_t kFromStart = 0;
constexpr int32_t kReadChunk = 4096;

}  // namespace

// Worked examples: 3 gives "003" and then "03"; 123 gives "00123" and then "23".
std::string HierarchyDigits(int32_t hierarchy) {
    const std::string text = "00" + std::to_string(hierarchy);
    return text.substr(text.size() - 2);
}

bool KernelDesignRecords::Read(const std::string& name, std::string& bytes) {
    bytes.clear();
    const int32_t map = DB_FileMap();
    const int32_t handle = map ? OM_FindName(map, name.c_str()) : 0;
    if (!handle || F_Seek(handle, 0, kFromStart) < 0) return false;
    char chunk[kReadChunk];
    for (int32_t got; (got = F_Read(handle, chunk, kReadChunk)) > 0;) {
        bytes.append(chunk, static_cast<size_t>(got));
        // A short chunk marks the end, which saves one more read. A record whose length is an
        // exact multiple of 4096 ends when F_Read returns 0.
        if (got < kReadChunk) break;
    }
    return true;
}

bool KernelDesignRecords::Write(const std::string& name, const std::string& bytes) {
    const int32_t map = DB_FileMap();
    // An empty content is refused, so Write never leaves a zero-length record.
    if (!map || bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    const auto size = static_cast<int32_t>(bytes.size());
    int32_t handle = OM_FindName(map, name.c_str());
    if (!handle) {
        handle = F_CreateFile(0, name.c_str());
        if (!handle) return false;
        if (F_Write(handle, bytes.data(), size) == size) return true;
        // A new record that could not be written holds nothing worth keeping.
        OM_Delete(map, handle);
        return false;
    }
    // The old bytes stay until the one write of the new ones has succeeded.
    if (F_Seek(handle, 0, kFromStart) < 0 || F_Write(handle, bytes.data(), size) != size)
        return false;
    // Overwriting leaves an old longer tail in place, so the length is cut. For example, an old
    // 104-byte record rewritten with 52 bytes is set to 52.
    return F_GetLength(handle) == size || F_SetLength(handle, size) == 1;
}

void KernelDesignRecords::Remove(const std::string& name) {
    const int32_t map = DB_FileMap();
    // A name with no record, or no open map, does nothing.
    if (const int32_t handle = map ? OM_FindName(map, name.c_str()) : 0) OM_Delete(map, handle);
}

}  // namespace qor::em
