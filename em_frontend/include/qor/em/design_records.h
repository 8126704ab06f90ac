// Named records of the open design (the kernel's file map), read and written whole. The EM window
// keeps its net and board parameters there; tests put a store that fails on demand behind it.
#pragma once

#include <cstdint>
#include <string>

namespace qor::em {

class DesignRecords {
  public:
    virtual ~DesignRecords() = default;
    // The whole record; false when there is none.
    virtual bool Read(const std::string& name, std::string& bytes) = 0;
    // Replaces the record's content (creating it) in one write: the record holds either the old
    // or the new bytes afterwards. False when the write failed.
    virtual bool Write(const std::string& name, const std::string& bytes) = 0;
    virtual void Remove(const std::string& name) = 0;
};

// The records of the design the kernel has open.
class KernelDesignRecords final : public DesignRecords {
  public:
    bool Read(const std::string& name, std::string& bytes) override;
    bool Write(const std::string& name, const std::string& bytes) override;
    void Remove(const std::string& name) override;
};

// "00" followed by the hierarchy level, cut to its last two characters: the hh of record names.
std::string HierarchyDigits(int32_t hierarchy);

}  // namespace qor::em
