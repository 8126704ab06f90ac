/*
 * Manages an Engine's lifetime and shared helpers: finding the library folder from a profile, heap
 * blocks whose sizes are added to a MemoryAccount, error recording, and detach, which the
 * destructor runs to free the data base and close the libraries.
 */
#include "qor/engine/engine.h"

#include <cstdlib>
#include <cstring>

#include "qor/platform/profile.h"

namespace qor::engine {

Engine::~Engine() {
    detach(*this);
}

void setProfileFile(Engine& e, const char* profileFile) {
    e.libraries.profileFile = profileFile ? profileFile : "";
}

std::string libraryFolder(const Engine& e) {
    if (e.libraries.profileFile.empty()) return {};
    // Empty when no profile file was set; otherwise LibDir from the Qor32 section, empty by
    // default.
    return profile::readString(e.libraries.profileFile, "Qor32", "LibDir", "");
}

std::string libraryPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".TAL";
}

bool allocateBlock(MemoryAccount& memory, MemoryBlock& block, std::size_t bytes) {
    memory.usedBytes += static_cast<std::int64_t>(bytes);
    // Zero bytes still gets a one-byte allocation so data is non-null while bytes records 0.
    void* data = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!data) return false;
    // The old block is freed only after the new one was obtained, so a failed allocation keeps it.
    freeBlock(block);
    block.data = data;
    block.bytes = bytes;
    return true;
}

bool resizeBlock(MemoryAccount& memory, MemoryBlock& block, std::size_t bytes) {
    if (!block.data) return false;
    memory.usedBytes -= static_cast<std::int64_t>(block.bytes);
    memory.usedBytes += static_cast<std::int64_t>(bytes);
    void* data = std::realloc(block.data, bytes == 0 ? 1 : bytes);
    if (!data) return false;
    if (bytes > block.bytes)
        std::memset(static_cast<unsigned char*>(data) + block.bytes, 0, bytes - block.bytes);
    block.data = data;
    block.bytes = bytes;
    return true;
}

void freeBlock(MemoryBlock& block) {
    std::free(block.data);
    block.data = nullptr;
    block.bytes = 0;
}

void deleteDataBase(Engine& e) {
    freeBlock(e.board.outline);
    freeBlock(e.board.slots);
    freeBlock(e.board.deviceNameStore);
    freeBlock(e.board.slotIndexMap);
    freeBlock(e.raster.values);
    freeBlock(e.raster.rowTable);
    freeBlock(e.raster.mask);
    e.board.outlineCount = 0;
    e.board.componentCount = 0;
    e.board.deviceNamesUsedBytes = 0;
    // The account is reset to zero rather than reduced block by block.
    e.memory.usedBytes = 0;
}

void setError(Engine& e, std::int32_t code, std::int32_t stage) {
    e.error.code = code;
    e.error.stage = stage;
}

std::int32_t kilobytesRoundedUp(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    // Example: 1025 bytes gives 2, 2048 gives 2, 0 gives 0.
    return static_cast<std::int32_t>(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0));
}

void detach(Engine& e) noexcept {
    try {
        deleteDataBase(e);
        // The compiler is closed against the library before the set and the library end; any
        // exception is swallowed because detach is noexcept and runs from the destructor.
        e.libraries.compiler.close(e.libraries.library);
        e.libraries.set.end();
        e.libraries.library.close();
    } catch (...) {
        // Unloading goes on whatever a write-back could not do.
    }
}

}  // namespace qor::engine
