/*
 * Keeps a sorted list of library names, loaded from and saved to the "Library" section of a
 * profile file under "Number" and "Library#1", "Library#2" and so on. Names live in slots 1 to
 * `count_`; slot 0 is unused, and each slot is a fixed, NUL-padded array. `begin` must come before
 * `add`, `remove`, `save`, `first` and `next`, and `end` releases the slots. `first` and `next`
 * walk the slots through `cursor_`. `save` rewrites the profile through a temporary copy.
 */
#include "qor/engine/library_set.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "qor/engine/engine_records.h"
#include "qor/platform/profile.h"

namespace qor::engine {
namespace {

constexpr char kSection[] = "Library";
constexpr char kNumberKey[] = "Number";

// Keys are 1-based: `nameKey(3)` gives "Library#3".
std::string nameKey(std::int32_t i) {
    return "Library#" + std::to_string(i);
}

// At most `kSetNameChars` bytes are copied and the rest is zeroed, so every slot stays terminated.
// Longer names are cut, so two names that agree in their first `kSetNameChars` characters compare
// as equal.
void storeSlotName(std::array<char, kSetNameChars + 1>& slot, const char* name) {
    slot.fill('\0');
    std::memcpy(slot.data(), name, ::strnlen(name, kSetNameChars));
}

}  // namespace

// Fails if already begun. An empty profile path starts an empty set. A stored count outside 0 to
// `kSetMaxNames` is taken as `kSetMaxNames`: Number=-3 reads that many keys, and absent keys give
// empty names.
std::int32_t LibrarySet::begin(const std::string& profileFile) {
    if (begun_) return THM_SET_ALREADY_BEGUN;
    try {
        // One slot more than the maximum, because slot 0 is never used.
        slots_.assign(kSetMaxNames + 1, Slot{});
    } catch (const std::bad_alloc&) {
        slots_.clear();
        return THM_SET_NO_MEMORY;
    }
    std::int32_t n = 0;
    if (!profileFile.empty()) n = profile::readInt(profileFile, kSection, kNumberKey, 0);
    if (n < 0 || n > kSetMaxNames) n = kSetMaxNames;
    // `savedCount_` records how many name keys the profile holds, so that `save` can delete the
    // surplus ones after the list shrinks.
    savedCount_ = n;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string name = profile::readString(profileFile, kSection, nameKey(i), "");
        storeSlotName(slots_[static_cast<std::size_t>(i)], name.c_str());
    }
    count_ = n;
    cursor_ = 0;
    // Sorting here lets `first` and `next` return the names in collation order.
    sort();
    begun_ = true;
    return 0;
}

void LibrarySet::end() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
    cursor_ = 0;
    begun_ = false;
}

// Fails with `THM_SET_PROFILE_WRITE` on an empty path or if any step fails. Only success updates
// `savedCount_`.
std::int32_t LibrarySet::save(const std::string& profileFile) {
    if (!begun_) return THM_SET_NOT_BEGUN;
    if (profileFile.empty()) return THM_SET_PROFILE_WRITE;
    // All edits go to a copy that replaces the profile at once: a failure leaves it as it was.
    namespace fs = std::filesystem;
    // The temporary name carries the process id, for example "qor.ini.set1234", so separate
    // processes do not share one copy.
    const std::string temp = profileFile + ".set" + std::to_string(::getpid());
    std::error_code ec;
    if (fs::exists(profileFile, ec)) {
        fs::copy_file(profileFile, temp, fs::copy_options::overwrite_existing, ec);
        if (ec) return THM_SET_PROFILE_WRITE;
    } else {
        // With no profile yet, any leftover temporary file is removed so the writes begin from no
        // file.
        fs::remove(temp, ec);
    }
    bool ok = true;
    // Old keys are deleted before the new ones are written. For example, with 5 saved names and 3
    // now, keys 4 and 5 do not survive.
    for (std::int32_t i = 1; ok && i <= savedCount_; ++i)
        ok = profile::deleteKey(temp, kSection, nameKey(i));
    if (ok) ok = profile::writeString(temp, kSection, kNumberKey, std::to_string(count_));
    for (std::int32_t i = 1; ok && i <= count_; ++i)
        ok = profile::writeString(temp, kSection, nameKey(i),
                                  slots_[static_cast<std::size_t>(i)].data());
    // The rename replaces the profile in one step.
    if (ok) ok = std::rename(temp.c_str(), profileFile.c_str()) == 0;
    if (!ok) {
        fs::remove(temp, ec);
        return THM_SET_PROFILE_WRITE;
    }
    savedCount_ = count_;
    return 0;
}

// The name and room checks come before the `begun_` check, so a null, empty or overflowing add is
// reported as such even before `begin`. Duplicates are compared after truncation.
std::int32_t LibrarySet::add(const char* name) {
    if (!name || !*name || count_ + 1 > kSetMaxNames) return THM_SET_BAD_NAME_OR_FULL;
    if (!begun_) return THM_SET_NOT_BEGUN;
    Slot wanted;
    storeSlotName(wanted, name);
    for (std::int32_t i = 1; i <= count_; ++i)
        if (std::strcmp(slots_[static_cast<std::size_t>(i)].data(), wanted.data()) == 0)
            return THM_SET_NAME_PRESENT;
    // The new name goes into the first free slot and is then sorted into place.
    slots_[static_cast<std::size_t>(count_ + 1)] = wanted;
    ++count_;
    sort();
    return 0;
}

// Changes the caller's buffer: it is cut at `kSetNameChars` and at its first blank, so "ICS LIB"
// removes "ICS". An unknown name changes nothing.
void LibrarySet::remove(char* name) {
    if (!name || !*name || !begun_ || count_ == 0) return;
    // Cut within the caller's text only: it may be shorter than 16 bytes.
    const std::size_t length = ::strnlen(name, kSetNameChars + 1);
    if (length > kSetNameChars) name[kSetNameChars] = '\0';
    if (char* blank = static_cast<char*>(std::memchr(name, ' ', std::min(length, kSetNameChars))))
        *blank = '\0';
    for (std::int32_t i = 1; i <= count_; ++i) {
        if (std::strcmp(slots_[static_cast<std::size_t>(i)].data(), name) != 0) continue;
        // Shifting the later slots down keeps the order, so no re-sort is needed. The freed last
        // slot is then cleared.
        std::move(slots_.begin() + i + 1, slots_.begin() + count_ + 1, slots_.begin() + i);
        slots_[static_cast<std::size_t>(count_)].fill('\0');
        --count_;
        return;
    }
}

// Copies `kSetNameChars` + 1 bytes including padding, so `name16` must hold that many. The return
// value is always 1.
std::int32_t LibrarySet::copySlot(std::int32_t i, char* name16) const {
    std::memcpy(name16, slots_[static_cast<std::size_t>(i)].data(), kSetNameChars + 1);
    return 1;
}

// Returns 0 for an empty set. Setting `cursor_` to 2 makes the next `next` call return the second
// name.
std::int32_t LibrarySet::first(char* name16) {
    if (!name16 || !begun_ || count_ == 0) return 0;
    cursor_ = 2;
    return copySlot(1, name16);
}

// Returns 0 past the last name, or when `first` has not run (`cursor_` is 0). An `add` or `remove`
// between calls shifts the slots under the cursor.
std::int32_t LibrarySet::next(char* name16) {
    if (!name16 || !begun_ || cursor_ < 1 || cursor_ > count_) return 0;
    return copySlot(cursor_++, name16);
}

// Only slots 1 to `count_` are sorted. The stable sort keeps names that collate equal in their
// existing order.
void LibrarySet::sort() {
    // Locale-aware, case-sensitive order (strcoll in the process's collation locale).
    std::stable_sort(
        slots_.begin() + 1, slots_.begin() + count_ + 1,
        [](const Slot& a, const Slot& b) { return std::strcoll(a.data(), b.data()) < 0; });
}

}  // namespace qor::engine
