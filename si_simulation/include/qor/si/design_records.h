// Named records of the open design that the EM analyzer keeps: reading one whole, and replacing
// one so that the stored content is either the old or the new one, never a mixture or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::si {

// The current hierarchy level as two digits, as record names carry it ("01" for level 1).
std::string HierarchyDigits();

// The whole content of a named record; nullopt when the design has no record of that name.
std::optional<std::string> ReadDesignRecord(const std::string& name);

// Replaces the content of a named record (creating it when needed) by bytes. The new content is
// written in one write over the old one, so a failed write leaves the old record as it was; a
// record that cannot be cut to its new length gets its old content back. False on failure, with
// the kernel's reason in DB_LastError().
bool ReplaceDesignRecord(const std::string& name, std::string_view bytes);

}  // namespace qor::si
