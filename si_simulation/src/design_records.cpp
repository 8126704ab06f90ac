/*
 * Keeps named binary records in the design database's file map. ReadDesignRecord returns a
 * record's whole content, or nothing. ReplaceDesignRecord creates or overwrites a record and tries
 * to leave the old state when a write fails. HierarchyDigits gives the two-digit level used in
 * record names.
 */
#include "qor/si/design_records.h"

#include <climits>

#include "qor/kernel/kernel.h"

namespace qor::si {

std::string HierarchyDigits() {
    const std::string level = "00" + std::to_string(DB_CurHier());
    // Keeps the last two digits: level 3 gives "003" and then "03", and level 123 gives "23".
    return level.substr(level.size() - 2);
}

std::optional<std::string> ReadDesignRecord(const std::string& name) {
    const int32_t map = DB_FileMap();
    const int32_t handle = map ? OM_FindName(map, name.c_str()) : 0;
    if (!handle) return std::nullopt;
    const int32_t length = F_GetLength(handle);
    if (length < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (F_Seek(handle, 0, 0) != 0) return std::nullopt;
    if (length > 0)
        bytes.resize(static_cast<size_t>(std::max(0, F_Read(handle, bytes.data(), length))));
    return bytes;
}

bool ReplaceDesignRecord(const std::string& name, std::string_view bytes) {
    const int32_t map = DB_FileMap();
    if (!map || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    const auto size = static_cast<int32_t>(bytes.size());
    const int32_t existing = OM_FindName(map, name.c_str());
    if (!existing) {
        const int32_t handle = F_CreateFile(0, name.c_str());
        if (!handle) return false;
        if (size == 0 || F_Write(handle, bytes.data(), size) == size) return true;
        OM_Delete(map, handle);  // nothing was stored before: leave nothing behind
        return false;
    }
    // The old content is read first so it can be written back if truncation fails.
    const std::optional<std::string> old = ReadDesignRecord(name);
    if (!old) return false;
    if (F_Seek(existing, 0, 0) != 0) return false;
    if (size > 0 && F_Write(existing, bytes.data(), size) != size) return false;
    // Success needs the length to equal the new size already, or to be cut to it.
    if (F_GetLength(existing) == size || F_SetLength(existing, size) == 1) return true;
    // The record kept its longer tail: put the old content back.
    if (F_Seek(existing, 0, 0) == 0 && !old->empty())
        F_Write(existing, old->data(), static_cast<int32_t>(old->size()));
    return false;
}

}  // namespace qor::si
