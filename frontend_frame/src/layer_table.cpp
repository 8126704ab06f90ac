/*
 * Mirrors the kernel's layer names, one-letter codes and visibility into a LayerTable, and writes
 * visibility back. The kernel holds visibility as two 16-bit halves of a 32-bit mask, with one bit
 * per table entry. ReadFromKernel fills the names and codes and then the enabled flags;
 * WriteToKernel stores only the flags.
 */
#include "qor/frontend/layer_table.h"

#include "qor/kernel/kernel.h"

namespace qor::frontend {

uint32_t KernelLayerMask() {
    const int32_t* t = E_SysTable(K_SYSTABLE_LAYER_VISIBLE);
    if (!t) return 0;
    // For example, t[0] = 0x0005 and t[1] = 0x0001 give the mask 0x00010005, which sets bits 0, 2
    // and 16.
    return (static_cast<uint32_t>(t[0]) & 0xFFFFu) |
           ((static_cast<uint32_t>(t[1]) & 0xFFFFu) << 16);
}

void SetKernelLayerMask(uint32_t mask) {
    int32_t* t = E_SysTable(K_SYSTABLE_LAYER_VISIBLE);
    if (!t) return;
    t[0] = static_cast<int32_t>(mask & 0xFFFFu);
    t[1] = static_cast<int32_t>(mask >> 16);
}

void LayerTable::ReadFromKernel() {
    const int32_t map = DB_LayerMap();
    const auto* codes = reinterpret_cast<const char*>(E_SysTable(K_SYSTABLE_LAYER_CODES));
    for (int n = 0; n < kLayers; ++n) {
        LayerEntry& e = layers_[static_cast<size_t>(n)];
        // Layer objects are numbered from 1, so entry n reads object n+1.
        const char* name = map ? O_GetName(OM_Object(map, n + 1)) : nullptr;
        e.name = name ? name : "";
        // A missing table or a zero code becomes a blank.
        e.code = codes && codes[n] ? codes[n] : ' ';
    }
    SetEnabledMask(KernelLayerMask());
}

void LayerTable::WriteToKernel() const {
    SetKernelLayerMask(EnabledMask());
}

uint32_t LayerTable::EnabledMask() const {
    uint32_t mask = 0;
    for (int n = 0; n < kLayers; ++n)
        if (layers_[static_cast<size_t>(n)].enabled) mask |= 1u << n;
    return mask;
}

void LayerTable::SetEnabledMask(uint32_t mask) {
    for (int n = 0; n < kLayers; ++n) layers_[static_cast<size_t>(n)].enabled = (mask >> n) & 1u;
}

}  // namespace qor::frontend
