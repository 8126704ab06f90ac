/*
 * Keeps a device library in memory as a table of fixed-size records sorted by name, loaded from a
 * file by select and written back by close. The file holds a header (text, version, record count)
 * followed by the records. The table is 1-based: slot 0 stays empty and entries occupy 1..count_,
 * which bisect, insert, remove and the first/next walk all rely on. Writes go to a temporary file
 * that replaces the original only after it was fully written and synced. select must succeed
 * before the table-based calls find anything; close then writes back and releases.
 */
#include "qor/engine/device_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qor::engine {
namespace {

constexpr std::size_t kRecordBytes = sizeof(DeviceRecord);

int lowerAscii(unsigned char c) {
    // ASCII-only lowering, independent of the locale.
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Compares at most `limit` characters of two texts, stopping at the first NUL of either.
int compareNames(const char* a, const char* b, std::size_t limit, bool ignoreCase) {
    for (std::size_t i = 0; i < limit; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ignoreCase) {
            ca = lowerAscii(static_cast<unsigned char>(ca));
            cb = lowerAscii(static_cast<unsigned char>(cb));
        }
        // Bytes compare as unsigned, so a byte above 127 sorts after every ASCII character.
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both texts end here together, so they are equal.
        if (ca == 0) return 0;
    }
    return 0;
}

// The name as stored: at most 15 characters, NUL-padded.
void storeName(char (&field)[THM_DEVICE_NAME_CHARS], const char* name) {
    // A longer name is cut to the field's size; zeroing first pads the rest with NULs.
    const std::size_t n = ::strnlen(name, THM_DEVICE_NAME_CHARS);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, n);
}

struct Fd {
    int fd = -1;
    // Closing on scope exit lets each early return in select and replaceLibraryFile give back the
    // descriptor.
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to `bytes` bytes; the count read, or -1 with errno set.
ssize_t readFully(int fd, void* buffer, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::read(fd, static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0) {
            // A signal interrupting the read is retried rather than reported as a failure.
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file: the short count is returned, and select turns it into
        // THM_LIB_NOT_A_LIBRARY.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Writes `bytes` bytes in one request: 0, THM_LIB_SHORT_WRITE, or the error's code.
std::int32_t writeOnce(int fd, const void* data, std::size_t bytes) {
    if (bytes == 0) return 0;
    ssize_t put;
    do {
        put = ::write(fd, data, bytes);
    } while (put < 0 && errno == EINTR);
    if (put < 0) return libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    // A partial write is not continued; it is reported as THM_LIB_SHORT_WRITE.
    if (static_cast<std::size_t>(put) != bytes) return THM_LIB_SHORT_WRITE;
    return 0;
}

// The library file `path` must exist: it is replaced, never created from nothing.
std::int32_t requireExisting(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    return 0;
}

// Replaces the file `path` by a library of `count` records. The new content goes to a temporary
// file beside it, which takes the old file's place only when it was written completely.
std::int32_t replaceLibraryFile(const std::string& path, const DeviceRecord* records,
                                std::int32_t count) {
    if (const std::int32_t code = requireExisting(path)) return code;
    // The process id in the name keeps two processes replacing the same file from writing one
    // temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::int32_t code = 0;
    {
        Fd out;
        out.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out.fd < 0) return libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
        unsigned char header[kLibraryHeaderBytes];
        makeLibraryHeader(header, count);
        code = writeOnce(out.fd, header, sizeof header);
        if (code == 0)
            code = writeOnce(out.fd, records, static_cast<std::size_t>(count) * kRecordBytes);
        // Syncing before the rename means the file that takes the old one's place already has its
        // content on disk.
        if (code == 0 && ::fsync(out.fd) != 0)
            code = libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
        const int fd = out.fd;
        // Clearing the field keeps the destructor from closing again, so an error from this close
        // can still be reported.
        out.fd = -1;
        if (::close(fd) != 0 && code == 0)
            code = libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    }
    // The rename replaces the old file in one step, so a reader sees either the old or the new
    // library.
    if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        code = libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    // On any failure the temporary file is removed and the original file is left as it was.
    if (code != 0) ::unlink(temp.c_str());
    return code;
}

}  // namespace

// Layout: header text at the start, the version double and the int32 count at their offsets, zeros
// elsewhere; values are copied in host byte order.
void makeLibraryHeader(unsigned char (&header)[kLibraryHeaderBytes], std::int32_t count) {
    std::memset(header, 0, sizeof header);
    std::memcpy(header, kLibraryHeaderText, sizeof kLibraryHeaderText);
    const double version = kLibraryVersion;
    std::memcpy(header + kLibraryVersionOffset, &version, sizeof version);
    std::memcpy(header + kLibraryCountOffset, &count, sizeof count);
}

// Maps an errno to a library code; ENOMEM yields the caller's code and any unlisted error gives
// THM_LIB_RUNTIME_ERROR plus the errno, e.g. ENOSPC gives THM_LIB_RUNTIME_ERROR + ENOSPC.
std::int32_t libraryFileErrorCode(int err, std::int32_t noMemoryCode) {
    switch (err) {
        case EEXIST:
            return THM_LIB_FILE_EXISTS;
        case ENOENT:
            return THM_LIB_NO_FILE;
        case EMFILE:
        case ENFILE:
            return THM_LIB_TOO_MANY_FILES;
        case EACCES:
        case EPERM:
            return THM_LIB_ACCESS_DENIED;
        case EBADF:
            return THM_LIB_BAD_HANDLE;
        case ENOMEM:
            return noMemoryCode;
        default:
            return THM_LIB_RUNTIME_ERROR + err;
    }
}

std::int32_t DeviceLibrary::create(const char* path) const {
    if (!path || !*path) return THM_LIB_NO_FILE;
    // replaceLibraryFile first requires the file to exist, so this only empties an existing
    // library.
    return replaceLibraryFile(path, nullptr, 0);
}

std::int32_t DeviceLibrary::select(const char* path) {
    if (!path || !*path) return THM_LIB_NO_FILE;
    // A second select without close is refused and keeps the first table and path.
    if (selected_) return THM_LIB_ALREADY_SELECTED;

    Fd in;
    in.fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (in.fd < 0) return libraryFileErrorCode(errno, options_.openNoMemoryCode);

    unsigned char header[kLibraryHeaderBytes];
    const ssize_t got = readFully(in.fd, header, sizeof header);
    if (got < 0) return libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    if (static_cast<std::size_t>(got) < sizeof header) return THM_LIB_NOT_A_LIBRARY;
    // Only the header text's bytes are compared, and the comparison stops at a NUL.
    if (std::strncmp(reinterpret_cast<const char*>(header), kLibraryHeaderText,
                     kLibraryHeaderTextBytes) != 0)
        return THM_LIB_NOT_A_LIBRARY;
    double version;
    std::memcpy(&version, header + kLibraryVersionOffset, sizeof version);
    if (version != kLibraryVersion) return THM_LIB_BAD_VERSION;
    std::int32_t count;
    std::memcpy(&count, header + kLibraryCountOffset, sizeof count);
    // A count the table cannot hold is no library of ours.
    if (count < 0 || count >= kLibraryTableEntries) return THM_LIB_NOT_A_LIBRARY;

    // The table is sized for kLibraryTableEntries whatever the count, so insert can grow it in
    // place; calloc leaves slot 0 and the unused slots zeroed.
    std::unique_ptr<DeviceRecord, FreeDeleter> table(
        static_cast<DeviceRecord*>(std::calloc(kLibraryTableEntries, kRecordBytes)));
    if (!table) return THM_LIB_NO_MEMORY;
    const std::size_t tableBytes = static_cast<std::size_t>(count) * kRecordBytes;
    // The file's records fill slots 1..count, leaving slot 0 empty.
    const ssize_t gotTable = readFully(in.fd, table.get() + 1, tableBytes);
    if (gotTable < 0) return libraryFileErrorCode(errno, THM_LIB_RUNTIME_ERROR + ENOMEM);
    if (static_cast<std::size_t>(gotTable) < tableBytes) return THM_LIB_NOT_A_LIBRARY;

    // State changes only once everything was read; any earlier return leaves the object
    // unselected.
    path_ = path;
    table_ = std::move(table);
    count_ = count;
    cursor_ = 0;
    selected_ = true;
    return 0;
}

std::int32_t DeviceLibrary::close() {
    if (!selected_) return 0;
    // On a failed write-back the table stays selected, so close can be called again.
    if (const std::int32_t code = replaceLibraryFile(path_, table_.get() + 1, count_)) return code;
    release();
    return 0;
}

void DeviceLibrary::release() {
    table_.reset();
    count_ = 0;
    cursor_ = 0;
    path_.clear();
    selected_ = false;
}

// Binary search over slots 1..count_, which insert keeps sorted by exact comparison; with count_ 0
// it would probe the empty slot 1, so callers check it first. Example: names B,D,F,H,K in 1..5 and
// name E: mid 2 (D) gives lo 3, count 3; mid 3 (F) gives count 1; the final compare with F returns
// not found, at 3, order -1.
DeviceLibrary::Probe DeviceLibrary::bisect(const char* name, bool ignoreCase) const {
    const DeviceRecord* t = table_.get();
    std::int32_t lo = 1;
    std::int32_t count = count_;
    while (count > 1) {
        const std::int32_t half = count / 2;
        // mid is the last slot of the lower half.
        const std::int32_t mid = lo + half - 1;
        const int order = compareNames(name, t[mid].name, THM_DEVICE_NAME_CHARS, ignoreCase);
        if (order == 0) return {true, mid, 0};
        if (order > 0) {
            lo = mid + 1;
            count -= half;
        } else {
            count = half;
        }
    }
    const int order = compareNames(name, t[lo].name, THM_DEVICE_NAME_CHARS, ignoreCase);
    return {order == 0, lo, order};
}

std::int32_t DeviceLibrary::insert(const char* name, DeviceRecord* record) {
    // An empty name and a null record both give THM_LIB_BAD_DEVICE_NAME.
    if (!name || !*name || !record) return THM_LIB_BAD_DEVICE_NAME;
    if (!table_) return THM_LIB_NO_FILE;
    // The caller's record gets the stored name before it is copied into the table.
    storeName(record->name, name);
    DeviceRecord* t = table_.get();
    if (count_ == 0) {
        t[1] = *record;
        count_ = 1;
        return 0;
    }
    const Probe probe = bisect(name, false);
    if (probe.found) return THM_LIB_BAD_DEVICE_NAME;
    // Goes before the probed slot if the name sorts lower, after it if higher: with B,D,F,H,K, E
    // lands at 3 and M at 6.
    const std::int32_t position = probe.at + (probe.order > 0 ? 1 : 0);
    // After the insert count_ is at most kLibraryTableEntries - 1, the same limit select accepts.
    if (position >= kLibraryTableEntries || count_ + 1 >= kLibraryTableEntries) return THM_LIB_FULL;
    // Shifts slots position..count_ up by one; when position is count_ + 1 it moves nothing.
    std::memmove(t + position + 1, t + position,
                 static_cast<std::size_t>(count_ - position + 1) * kRecordBytes);
    t[position] = *record;
    ++count_;
    return 0;
}

std::int32_t DeviceLibrary::change(const char* name, const DeviceRecord* record) {
    // Returns 1 when an entry was replaced and 0 when there is no record, no table or no matching
    // name.
    if (!name || !*name) return THM_LIB_NO_FILE;
    if (!record || !table_ || count_ == 0) return 0;
    const Probe probe = bisect(name, false);
    if (!probe.found) return 0;
    // The entry keeps its own name so that the table stays in order.
    DeviceRecord& entry = table_.get()[probe.at];
    char kept[THM_DEVICE_NAME_CHARS];
    std::memcpy(kept, entry.name, sizeof kept);
    entry = *record;
    // Restores the stored name over whatever name the caller's record carried.
    std::memcpy(entry.name, kept, sizeof kept);
    return 1;
}

void DeviceLibrary::remove(const char* name) {
    if (!name || !*name || !table_ || count_ == 0) return;
    const Probe probe = bisect(name, false);
    if (!probe.found) return;
    DeviceRecord* t = table_.get();
    // Shifts slots at+1..count_ down by one; the memset then clears the duplicate left in slot
    // count_.
    std::memmove(t + probe.at, t + probe.at + 1,
                 static_cast<std::size_t>(count_ - probe.at) * kRecordBytes);
    std::memset(static_cast<void*>(t + count_), 0, kRecordBytes);
    --count_;
}

std::int32_t DeviceLibrary::search(const char* name, DeviceRecord* record) const {
    if (!name || !*name || !record || !table_ || count_ == 0) return 0;
    // Only search may ignore case; insert, change and remove compare exactly.
    const Probe probe = bisect(name, options_.searchIgnoresCase);
    if (!probe.found) return 0;
    *record = table_.get()[probe.at];
    return 1;
}

std::int32_t DeviceLibrary::copyName(std::int32_t i, char* name17) const {
    // Writes 17 bytes, so the caller's buffer must hold 17; i is not checked and is expected to be
    // in 1..count_.
    std::memset(name17, 0, 17);
    std::memcpy(name17, table_.get()[i].name,
                ::strnlen(table_.get()[i].name, THM_DEVICE_NAME_CHARS));
    return 1;
}

std::int32_t DeviceLibrary::first(char* name17) {
    if (!name17 || !table_ || count_ == 0) return 0;
    // After returning slot 1, next continues from slot 2; cursor_ is 0 after select, so next
    // returns 0 until first is called.
    cursor_ = 2;
    return copyName(1, name17);
}

std::int32_t DeviceLibrary::next(char* name17) {
    if (!name17 || !table_ || cursor_ < 1 || cursor_ > count_) return 0;
    return copyName(cursor_++, name17);
}

}  // namespace qor::engine
