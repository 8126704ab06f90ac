/*
 * Keeps a Design in an SQLite database and holds named byte records beside it. checkHeader
 * inspects the raw header before SQLite touches the file, open then runs an integrity check and
 * reads the stored file version, and create writes the schema, application id and version before a
 * first save. load rebuilds the whole Design from the model tables, reading version 1 files
 * without their later columns, while save empties and rewrites every model table in one
 * transaction and upgrades older files on the way. The records table is left alone by save and is
 * read and written whole or in place through SQLite's incremental blob calls.
 */
#include "qor/design/design_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace qor::design {
namespace {

// Schema for a new file. Every model table is keyed on a number, or on owner and position, so save
// can refill the tables by plain inserts; records stands apart from the model.
constexpr const char* kSchema = R"sql(
CREATE TABLE design      (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE layers      (number INTEGER PRIMARY KEY CHECK (number BETWEEN 0 AND 31),
                          name TEXT NOT NULL);
CREATE TABLE hierarchies (number INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE symbols     (number INTEGER PRIMARY KEY, name TEXT NOT NULL, mask INTEGER NOT NULL);
CREATE TABLE pad_stacks  (symbol INTEGER NOT NULL, number INTEGER NOT NULL,
                          through_hole INTEGER NOT NULL, size INTEGER NOT NULL,
                          drill INTEGER NOT NULL, shape INTEGER NOT NULL DEFAULT 0,
                          width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0,
                          corner INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (symbol, number));
CREATE TABLE pad_outlines(symbol INTEGER NOT NULL, pad_stack INTEGER NOT NULL,
                          ring INTEGER NOT NULL, position INTEGER NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL,
                          PRIMARY KEY (symbol, pad_stack, ring, position));
CREATE TABLE pads        (symbol INTEGER NOT NULL, pin INTEGER NOT NULL, name TEXT NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL, pad_stack INTEGER NOT NULL,
                          angle INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (symbol, pin));
CREATE TABLE devices     (number INTEGER PRIMARY KEY, name TEXT NOT NULL, package TEXT NOT NULL);
CREATE TABLE components  (number INTEGER PRIMARY KEY, name TEXT NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL, angle INTEGER NOT NULL,
                          flags INTEGER NOT NULL, mask INTEGER NOT NULL, symbol INTEGER NOT NULL,
                          device INTEGER NOT NULL, hierarchy INTEGER NOT NULL);
CREATE TABLE nets        (number INTEGER PRIMARY KEY, name TEXT NOT NULL, mask INTEGER NOT NULL);
CREATE TABLE nodes       (number INTEGER PRIMARY KEY, net INTEGER NOT NULL,
                          component INTEGER NOT NULL, pin INTEGER NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL, flags INTEGER NOT NULL,
                          mask INTEGER NOT NULL);
CREATE TABLE traces      (number INTEGER PRIMARY KEY, net INTEGER NOT NULL,
                          flags INTEGER NOT NULL, mask INTEGER NOT NULL);
CREATE TABLE trace_points(trace INTEGER NOT NULL, position INTEGER NOT NULL,
                          flags INTEGER NOT NULL, node INTEGER NOT NULL, layer INTEGER NOT NULL,
                          width INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL,
                          centre_dx INTEGER NOT NULL, centre_dy INTEGER NOT NULL,
                          radius INTEGER NOT NULL, PRIMARY KEY (trace, position));
CREATE TABLE vias        (number INTEGER PRIMARY KEY, net INTEGER NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL,
                          diameter INTEGER NOT NULL, drill INTEGER NOT NULL);
CREATE TABLE items       (owner INTEGER NOT NULL,  -- symbol number; 2147483647 for the layout texts
                          position INTEGER NOT NULL, kind INTEGER NOT NULL, flags INTEGER NOT NULL,
                          mask INTEGER NOT NULL, link INTEGER NOT NULL, layer INTEGER NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL, dx INTEGER NOT NULL,
                          dy INTEGER NOT NULL, width INTEGER NOT NULL, gap INTEGER NOT NULL,
                          angle INTEGER NOT NULL, text_size INTEGER NOT NULL,
                          attributes INTEGER NOT NULL, text TEXT NOT NULL,
                          PRIMARY KEY (owner, position));
CREATE TABLE records     (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, data BLOB NOT NULL);
)sql";

// From version 1: pad stacks gain their shape, pads their turn.
constexpr const char* kUpgradeFrom1 = R"sql(
ALTER TABLE pad_stacks ADD COLUMN shape INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pad_stacks ADD COLUMN width INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pad_stacks ADD COLUMN height INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pad_stacks ADD COLUMN corner INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pads ADD COLUMN angle INTEGER NOT NULL DEFAULT 0;
CREATE TABLE pad_outlines(symbol INTEGER NOT NULL, pad_stack INTEGER NOT NULL,
                          ring INTEGER NOT NULL, position INTEGER NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL,
                          PRIMARY KEY (symbol, pad_stack, ring, position));
)sql";

// The tables save empties and refills; records is not among them, so saving a design keeps the
// stored records.
constexpr const char* kModelTables[] = {"design",       "layers",       "hierarchies", "symbols",
                                        "pad_stacks",   "pad_outlines", "pads",        "devices",
                                        "components",   "nets",         "nodes",       "traces",
                                        "trace_points", "vias",         "items"};

// Owner value of layout texts in the items table.
constexpr int64_t kLayoutOwner = 0x7fffffff;

// A prepared statement that finalizes itself.
class Statement {
  public:
    // A failed prepare leaves stmt_ null and ok_ false, so every later bind and run does nothing
    // and reports failure; finalizing a null statement is a no-op in SQLite.
    Statement(sqlite3* db, const char* sql) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }
    // ok_ is sticky: after one failed bind the remaining binds are skipped and run() returns false
    // without stepping.
    Statement& bind(int i, int64_t v) {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK;
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the statement
    // runs.
    Statement& bind(int i, const std::string& v) {
        ok_ = ok_ && sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bindBlob(int i, const void* data, size_t size) {
        ok_ = ok_ &&
              sqlite3_bind_blob64(stmt_, i, size ? data : "", size, SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // Binds each value to the next parameter, from 1.
    template <typename... T>
    Statement& bindAll(const T&... values) {
        // The comma fold runs left to right, so the first value goes to parameter 1, the second to
        // 2 and so on; callers widen integers to int64_t so the int64_t overload is chosen.
        int i = 1;
        (bind(i++, values), ...);
        return *this;
    }
    // True only while rows come; the end of the rows and an error both return false without
    // touching ok_.
    bool step() { return ok_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // For statements that return no rows; resetting and clearing bindings lets the same prepared
    // insert serve the next row.
    bool run() {
        ok_ = ok_ && sqlite3_step(stmt_) == SQLITE_DONE;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return ok_;
    }
    int32_t i32(int col) const { return sqlite3_column_int(stmt_, col); }
    int64_t i64(int col) const { return sqlite3_column_int64(stmt_, col); }
    // A NULL column yields an empty string; using the byte count keeps embedded zero bytes.
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::vector<uint8_t> blob(int col) const {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
        const auto n = static_cast<size_t>(sqlite3_column_bytes(stmt_, col));
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// Reads four bytes as a big-endian unsigned value, the byte order of the SQLite header fields.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Checks the file's header bytes without opening it through SQLite, so nothing can be written
// to a file that is not ours. Returns an empty string when the file looks like a sound design.
std::string checkHeader(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "Design file not found: " + path;
    if (!S_ISREG(st.st_mode)) return "Not a design file (not a regular file): " + path;
    std::ifstream in(path, std::ios::binary);
    // The SQLite header is the first 100 bytes; a shorter file fails the read.
    std::array<unsigned char, 100> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return "Design file is truncated or empty: " + path;
    // The 16-byte magic includes its terminating zero byte.
    if (std::memcmp(header.data(), "SQLite format 3\0", 16) != 0)
        return "Not a Qor32 design file: " + path;
    if (static_cast<int32_t>(bigEndian32(&header[68])) != kApplicationId)
        return "Not a Qor32 design file (foreign database): " + path;
    // Offset 60 holds the user version, the file version that create and save store.
    const auto version = static_cast<int32_t>(bigEndian32(&header[60]));
    // Files newer than this program are refused before SQLite could alter them; a version below 1
    // means the version was never set.
    if (version > kFileVersion)
        return "Design file " + path + " was written by a newer version (file version " +
               std::to_string(version) + ", this program reads up to " +
               std::to_string(kFileVersion) + ")";
    if (version < 1) return "Not a Qor32 design file (no version): " + path;
    // The page size is two bytes at offset 16, where the value 1 means 65536.
    uint32_t pageSize = (uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    const uint32_t pages = bigEndian32(&header[28]);
    // The page count at offset 28 is trusted only when the change counter at 24 matches the
    // version-valid-for number at 92; then a file of 10 pages of 4096 bytes must hold at least
    // 40960 bytes.
    const bool countValid = bigEndian32(&header[24]) == bigEndian32(&header[92]);
    if (countValid && static_cast<uint64_t>(st.st_size) < uint64_t{pageSize} * pages)
        return "Design file is truncated: " + path;
    return {};
}

}  // namespace

DesignFile::DesignFile(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

// sqlite3_close_v2 accepts a null handle and defers the close while statements remain unfinalized.
DesignFile::~DesignFile() {
    sqlite3_close_v2(db_);
}

// Runs one or more statements; on failure the returned message, or the connection's message when
// none is given, is kept in lastError_ and the buffer freed.
bool DesignFile::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    lastError_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

// Opens without SQLite's per-connection mutex, so one connection must not be used from two threads
// at once. A handle can come back even on failure, carrying the message, and is then closed; lock
// conflicts with other connections are retried for up to 2000 ms.
static sqlite3* openConnection(const std::string& path, int flags, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error =
            "Cannot open design file " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Every failing step puts a message in error and returns null; the DesignFile is made early so its
// destructor closes the connection on each early return.
std::unique_ptr<DesignFile> DesignFile::open(const std::string& path, std::string& error) {
    error = checkHeader(path);
    if (!error.empty()) return nullptr;
    sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE, error);
    if (!db) return nullptr;
    std::unique_ptr<DesignFile> file(new DesignFile(db, path));
    {
        // quick_check returns the single row "ok" on a sound database; anything else, or no row,
        // counts as damage.
        Statement check(db, "PRAGMA quick_check");
        if (!check.step() || check.text(0) != "ok") {
            error = "Design file is damaged: " + path;
            return nullptr;
        }
        // Only the records table is tested for; a database that passes the header checks but lacks
        // it is refused.
        Statement tables(
            db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'records'");
        if (!tables.step() || tables.i32(0) != 1) {
            error = "Not a Qor32 design file (tables missing): " + path;
            return nullptr;
        }
    }
    // Write-ahead logging with full syncing is set before anything is read or written.
    if (!file->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;")) {
        error = "Cannot open design file " + path + ": " + file->lastError_;
        return nullptr;
    }
    {
        // The stored version decides which columns load reads and whether save runs the upgrade.
        Statement version(db, "PRAGMA user_version");
        if (!version.step()) {
            error = "Design file is damaged: " + path;
            return nullptr;
        }
        file->version_ = version.i32(0);
    }
    return file;
}

std::unique_ptr<DesignFile> DesignFile::create(const std::string& path, const Design& design,
                                               std::string& error) {
    // Refuses any path that already exists, so an existing file is never overwritten.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        error = "Design file already exists: " + path;
        return nullptr;
    }
    sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!db) return nullptr;
    std::unique_ptr<DesignFile> file(new DesignFile(db, path));
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kFileVersion) + ";";
    // Schema, application id and version go in one transaction, the journal mode is switched after
    // COMMIT, and then the design is saved. On any failure the connection is closed through reset
    // before the file is removed.
    if (!file->exec("BEGIN") || !file->exec(kSchema) || !file->exec(pragmas.c_str()) ||
        !file->exec("COMMIT") ||
        !file->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;") ||
        !file->save(design, error)) {
        // save fills error itself; the other steps leave only lastError_.
        if (error.empty()) error = "Cannot create design file " + path + ": " + file->lastError_;
        file.reset();
        std::remove(path.c_str());
        return nullptr;
    }
    return file;
}

namespace {

// Appends the items of one owner in stored position order; the vector is not cleared first.
void readItems(sqlite3* db, int64_t owner, std::vector<Item>& items) {
    Statement q(
        db,
        "SELECT kind, flags, mask, link, layer, x, y, dx, dy, width, gap, angle, text_size, "
        "attributes, text FROM items WHERE owner = ? ORDER BY position");
    q.bind(1, owner);
    while (q.step()) {
        Item it;
        it.kind = q.i32(0), it.flags = q.i32(1), it.mask = q.i32(2), it.link = q.i32(3);
        it.layer = q.i32(4), it.x = q.i32(5), it.y = q.i32(6), it.dx = q.i32(7), it.dy = q.i32(8);
        it.width = q.i32(9), it.gap = q.i32(10), it.angle = q.i32(11), it.textSize = q.i32(12);
        it.attributes = q.i32(13), it.text = q.text(14);
        items.push_back(std::move(it));
    }
}

// Positions run from 1 in vector order; the first failed insert stops the write and returns false.
bool writeItems(sqlite3* db, int64_t owner, const std::vector<Item>& items) {
    Statement q(db, "INSERT INTO items VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    int64_t position = 1;
    for (const Item& it : items) {
        q.bindAll(owner, position++, int64_t{it.kind}, int64_t{it.flags}, int64_t{it.mask},
                  int64_t{it.link}, int64_t{it.layer}, int64_t{it.x}, int64_t{it.y}, int64_t{it.dx},
                  int64_t{it.dy}, int64_t{it.width}, int64_t{it.gap}, int64_t{it.angle},
                  int64_t{it.textSize}, int64_t{it.attributes}, it.text);
        if (!q.run()) return false;
    }
    return true;
}

}  // namespace

bool DesignFile::load(Design& d, std::string& error) {
    // The target is cleared first, so a load that fails partway leaves a partly filled Design.
    d = Design{};
    {
        Statement q(db_, "SELECT key, value FROM design");
        while (q.step()) {
            // Values are stored as text and i32 lets SQLite convert them; unknown keys are skipped
            // and a missing key keeps the Design default.
            const std::string key = q.text(0);
            if (key == "name")
                d.name = q.text(1);
            else if (key == "current_hierarchy")
                d.currentHierarchy = q.i32(1);
            else if (key == "text_size")
                d.textSize = q.i32(1);
        }
    }
    {
        Statement q(db_, "SELECT number, name FROM layers ORDER BY number");
        while (q.step()) d.layers.push_back({q.i32(0), q.text(1)});
    }
    {
        Statement q(db_, "SELECT number, name FROM hierarchies ORDER BY number");
        while (q.step()) d.hierarchies.push_back({q.i32(0), q.text(1)});
    }
    {
        Statement q(db_, "SELECT number, name, mask FROM symbols ORDER BY number");
        while (q.step()) d.symbols.push_back(Symbol{q.i32(0), q.text(1), q.i32(2), {}, {}, {}});
        // Version 1 files have no pad shapes: their pads are squares that do not turn.
        const bool shapes = version_ >= 2;
        // These three statements are prepared once and reused for each symbol: bound to the symbol
        // number, stepped to the end and reset, which also clears the binding.
        Statement pads(db_, shapes ? "SELECT pin, name, x, y, pad_stack, angle FROM pads "
                                     "WHERE symbol = ? ORDER BY pin"
                                   : "SELECT pin, name, x, y, pad_stack, 0 FROM pads "
                                     "WHERE symbol = ? ORDER BY pin");
        Statement stacks(db_, shapes ? "SELECT number, through_hole, size, drill, shape, width, "
                                       "height, corner FROM pad_stacks WHERE symbol = ? "
                                       "ORDER BY number"
                                     : "SELECT number, through_hole, size, drill, 0, 0, 0, 0 "
                                       "FROM pad_stacks WHERE symbol = ? ORDER BY number");
        // Version 1 files have no pad_outlines table, so this query reads no table yet keeps the
        // four-column layout, letting the loop below run without a version test.
        Statement outlines(db_, shapes ? "SELECT pad_stack, ring, x, y FROM pad_outlines "
                                         "WHERE symbol = ? ORDER BY pad_stack, ring, position"
                                       : "SELECT 0, 0, 0, 0 WHERE 0 = ?");
        for (Symbol& s : d.symbols) {
            pads.bind(1, s.number);
            while (pads.step()) {
                Pad p;
                p.pin = pads.i32(0), p.name = pads.text(1), p.x = pads.i32(2), p.y = pads.i32(3);
                p.padStack = pads.i32(4), p.angle = pads.i32(5);
                s.pads.push_back(std::move(p));
            }
            pads.reset();
            stacks.bind(1, s.number);
            while (stacks.step()) {
                PadStack k;
                k.number = stacks.i32(0), k.throughHole = stacks.i32(1) != 0;
                k.sizeUnits = stacks.i32(2), k.drillUnits = stacks.i32(3);
                k.shape = stacks.i32(4), k.widthUnits = stacks.i32(5);
                k.heightUnits = stacks.i32(6), k.cornerUnits = stacks.i32(7);
                s.padStacks.push_back(std::move(k));
            }
            stacks.reset();
            outlines.bind(1, s.number);
            while (outlines.step()) {
                PadStack* k = nullptr;
                // If two stacks share a number, the last one receives the point.
                for (PadStack& candidate : s.padStacks)
                    if (candidate.number == outlines.i32(0)) k = &candidate;
                // Rows come ordered by stack, ring and position, so a ring may only equal the
                // count of rings the stack already has, which starts a new ring, or an earlier
                // one. Rings 0, 0, 1 build two rings; 0 then 2 is rejected as damage, as is a row
                // whose stack is not in this symbol.
                const int32_t ring = outlines.i32(1);
                if (!k || ring < 0 || ring > static_cast<int32_t>(k->outlines.size())) {
                    error = "Design file is damaged: a pad outline belongs to no pad stack";
                    return false;
                }
                if (ring == static_cast<int32_t>(k->outlines.size())) k->outlines.emplace_back();
                k->outlines[static_cast<size_t>(ring)].push_back(
                    {outlines.i32(2), outlines.i32(3)});
            }
            outlines.reset();
            readItems(db_, s.number, s.items);
        }
    }
    {
        Statement q(db_, "SELECT number, name, package FROM devices ORDER BY number");
        while (q.step()) d.devices.push_back({q.i32(0), q.text(1), q.text(2)});
    }
    {
        Statement q(db_,
                    "SELECT number, name, x, y, angle, flags, mask, symbol, device, hierarchy "
                    "FROM components ORDER BY number");
        while (q.step())
            d.components.push_back({q.i32(0), q.text(1), q.i32(2), q.i32(3), q.i32(4), q.i32(5),
                                    q.i32(6), q.i32(7), q.i32(8), q.i32(9)});
    }
    {
        Statement q(db_, "SELECT number, name, mask FROM nets ORDER BY number");
        while (q.step()) d.nets.push_back({q.i32(0), q.text(1), q.i32(2)});
    }
    {
        Statement q(
            db_,
            "SELECT number, net, component, pin, x, y, flags, mask FROM nodes ORDER BY number");
        while (q.step())
            d.nodes.push_back(
                {q.i32(0), q.i32(1), q.i32(2), q.i32(3), q.i32(4), q.i32(5), q.i32(6), q.i32(7)});
    }
    {
        Statement q(db_, "SELECT number, net, flags, mask FROM traces ORDER BY number");
        while (q.step()) d.traces.push_back(Trace{q.i32(0), q.i32(1), q.i32(2), q.i32(3), {}});
        // Trace points come sorted by trace, like the traces, so one forward walk pairs them. With
        // traces 1 and 3, a point of trace 2 stops the walk at 3, finds no match and fails the
        // load.
        Statement p(db_,
                    "SELECT trace, flags, node, layer, width, x, y, centre_dx, centre_dy, radius "
                    "FROM trace_points ORDER BY trace, position");
        size_t t = 0;
        while (p.step()) {
            const int32_t trace = p.i32(0);
            while (t < d.traces.size() && d.traces[t].number < trace) ++t;
            if (t == d.traces.size() || d.traces[t].number != trace) {
                error = "Design file is damaged: a trace point belongs to no trace";
                return false;
            }
            d.traces[t].points.push_back({p.i32(1), p.i32(2), p.i32(3), p.i32(4), p.i32(5),
                                          p.i32(6), p.i32(7), p.i32(8), p.i32(9)});
        }
    }
    {
        Statement q(db_, "SELECT number, net, x, y, diameter, drill FROM vias ORDER BY number");
        while (q.step())
            d.vias.push_back({q.i32(0), q.i32(1), q.i32(2), q.i32(3), q.i32(4), q.i32(5)});
    }
    // Layout texts are stored as items under the reserved owner kLayoutOwner.
    readItems(db_, kLayoutOwner, d.layoutTexts);
    // step() reports both the end of the rows and an error as false, so the connection's latest
    // result code is checked to catch a read that ended in error.
    if (sqlite3_errcode(db_) != SQLITE_OK && sqlite3_errcode(db_) != SQLITE_DONE &&
        sqlite3_errcode(db_) != SQLITE_ROW) {
        error = std::string("Cannot read design: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool DesignFile::save(const Design& d, std::string& error) {
    // Any failure records SQLite's message, builds the message for the caller and rolls back, so
    // the file keeps its previous content.
    auto fail = [&] {
        lastError_ = sqlite3_errmsg(db_);
        error = "Cannot save design " + path_ + ": " + lastError_;
        exec("ROLLBACK");
        return false;
    };
    // BEGIN IMMEDIATE takes the write lock at once, so no other writer can come between the
    // deletes and the inserts.
    if (!exec("BEGIN IMMEDIATE")) return fail();
    // Older files get the version 1 upgrade and the new version number inside the same
    // transaction; version_ changes only after COMMIT succeeds.
    const bool upgrade = version_ < kFileVersion;
    if (upgrade) {
        const std::string version = "PRAGMA user_version = " + std::to_string(kFileVersion);
        if (!exec(kUpgradeFrom1) || !exec(version.c_str())) return fail();
    }
    // Every model table is emptied and refilled in full; the records table is not touched.
    for (const char* table : kModelTables) {
        const std::string sql = std::string("DELETE FROM ") + table;
        if (!exec(sql.c_str())) return fail();
    }
    {
        Statement q(db_, "INSERT INTO design VALUES (?, ?)");
        // One statement serves all three rows because run() resets it after each; numbers are
        // stored as decimal text.
        if (!q.bindAll(std::string("name"), d.name).run() ||
            !q.bindAll(std::string("current_hierarchy"), std::to_string(d.currentHierarchy))
                 .run() ||
            !q.bindAll(std::string("text_size"), std::to_string(d.textSize)).run())
            return fail();
    }
    {
        Statement q(db_, "INSERT INTO layers VALUES (?, ?)");
        for (const Layer& l : d.layers)
            if (!q.bindAll(int64_t{l.number}, l.name).run()) return fail();
    }
    {
        Statement q(db_, "INSERT INTO hierarchies VALUES (?, ?)");
        for (const Hierarchy& h : d.hierarchies)
            if (!q.bindAll(int64_t{h.number}, h.name).run()) return fail();
    }
    {
        Statement q(db_, "INSERT INTO symbols VALUES (?, ?, ?)");
        Statement pads(db_, "INSERT INTO pads VALUES (?, ?, ?, ?, ?, ?, ?)");
        Statement stacks(db_, "INSERT INTO pad_stacks VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement outlines(db_, "INSERT INTO pad_outlines VALUES (?, ?, ?, ?, ?, ?)");
        for (const Symbol& s : d.symbols) {
            if (!q.bindAll(int64_t{s.number}, s.name, int64_t{s.mask}).run()) return fail();
            for (const Pad& p : s.pads)
                if (!pads.bindAll(int64_t{s.number}, int64_t{p.pin}, p.name, int64_t{p.x},
                                  int64_t{p.y}, int64_t{p.padStack}, int64_t{p.angle})
                         .run())
                    return fail();
            for (const PadStack& k : s.padStacks) {
                if (!stacks
                         .bindAll(int64_t{s.number}, int64_t{k.number},
                                  int64_t{k.throughHole ? 1 : 0}, int64_t{k.sizeUnits},
                                  int64_t{k.drillUnits}, int64_t{k.shape}, int64_t{k.widthUnits},
                                  int64_t{k.heightUnits}, int64_t{k.cornerUnits})
                         .run())
                    return fail();
                int64_t ring = 0;  // rings numbered from 0 without gaps; empty ones are left out
                // Example: outlines {A, empty, B} are stored as rings 0 and 1, the gap-free form
                // load expects.
                for (const auto& outline : k.outlines) {
                    if (outline.empty()) continue;
                    // Points of each ring are numbered from 1 so load reads them back in order.
                    int64_t position = 1;
                    for (const Point& p : outline)
                        if (!outlines
                                 .bindAll(int64_t{s.number}, int64_t{k.number}, ring, position++,
                                          int64_t{p.x}, int64_t{p.y})
                                 .run())
                            return fail();
                    ++ring;
                }
            }
            if (!writeItems(db_, s.number, s.items)) return fail();
        }
    }
    {
        Statement q(db_, "INSERT INTO devices VALUES (?, ?, ?)");
        for (const Device& v : d.devices)
            if (!q.bindAll(int64_t{v.number}, v.name, v.package).run()) return fail();
    }
    {
        Statement q(db_, "INSERT INTO components VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Component& c : d.components)
            if (!q.bindAll(int64_t{c.number}, c.name, int64_t{c.x}, int64_t{c.y}, int64_t{c.angle},
                           int64_t{c.flags}, int64_t{c.mask}, int64_t{c.symbol}, int64_t{c.device},
                           int64_t{c.hierarchy})
                     .run())
                return fail();
    }
    {
        Statement q(db_, "INSERT INTO nets VALUES (?, ?, ?)");
        for (const Net& n : d.nets)
            if (!q.bindAll(int64_t{n.number}, n.name, int64_t{n.mask}).run()) return fail();
    }
    {
        Statement q(db_, "INSERT INTO nodes VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Node& n : d.nodes)
            if (!q.bindAll(int64_t{n.number}, int64_t{n.net}, int64_t{n.component}, int64_t{n.pin},
                           int64_t{n.x}, int64_t{n.y}, int64_t{n.flags}, int64_t{n.mask})
                     .run())
                return fail();
    }
    {
        Statement q(db_, "INSERT INTO traces VALUES (?, ?, ?, ?)");
        Statement p(db_, "INSERT INTO trace_points VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Trace& t : d.traces) {
            if (!q.bindAll(int64_t{t.number}, int64_t{t.net}, int64_t{t.flags}, int64_t{t.mask})
                     .run())
                return fail();
            // Positions are numbered from 1 within each trace, matching the ORDER BY position in
            // load.
            int64_t position = 1;
            for (const TracePoint& r : t.points)
                if (!p.bindAll(int64_t{t.number}, position++, int64_t{r.flags}, int64_t{r.node},
                               int64_t{r.layer}, int64_t{r.width}, int64_t{r.x}, int64_t{r.y},
                               int64_t{r.centreDx}, int64_t{r.centreDy}, int64_t{r.radius})
                         .run())
                    return fail();
        }
    }
    {
        Statement q(db_, "INSERT INTO vias VALUES (?, ?, ?, ?, ?, ?)");
        for (const Via& v : d.vias)
            if (!q.bindAll(int64_t{v.number}, int64_t{v.net}, int64_t{v.x}, int64_t{v.y},
                           int64_t{v.diameter}, int64_t{v.drill})
                     .run())
                return fail();
    }
    // Layout texts go in after all symbols, under kLayoutOwner.
    if (!writeItems(db_, kLayoutOwner, d.layoutTexts)) return fail();
    if (!exec("COMMIT")) return fail();
    if (upgrade) version_ = kFileVersion;
    return true;
}

// Lists record ids and names in id order without reading the data.
std::vector<DesignFile::RecordInfo> DesignFile::records() {
    std::vector<RecordInfo> out;
    Statement q(db_, "SELECT id, name FROM records ORDER BY id");
    while (q.step()) out.push_back({q.i32(0), q.text(1)});
    return out;
}

// Returns 0 when no record has this name; createRecord never hands out 0, so 0 always means not
// found.
int32_t DesignFile::findRecord(const std::string& name) {
    Statement q(db_, "SELECT id FROM records WHERE name = ?");
    q.bind(1, name);
    return q.step() ? q.i32(0) : 0;
}

// An empty name or one already in use gives 0. The new record starts with empty data, and an id
// outside the int32_t range also gives 0.
int32_t DesignFile::createRecord(const std::string& name) {
    if (name.empty() || findRecord(name) != 0) return 0;
    Statement q(db_, "INSERT INTO records (name, data) VALUES (?, x'')");
    q.bind(1, name);
    if (!q.run()) {
        lastError_ = sqlite3_errmsg(db_);
        return 0;
    }
    const int64_t id = sqlite3_last_insert_rowid(db_);
    return id > 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

// True only when exactly one row was removed; an unknown id returns false without setting
// lastError_.
bool DesignFile::deleteRecord(int32_t id) {
    Statement q(db_, "DELETE FROM records WHERE id = ?");
    q.bind(1, id);
    if (!q.run()) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    return sqlite3_changes(db_) == 1;
}

// Returns -1 for an unknown id, so a present but empty record, length 0, stays distinguishable.
int64_t DesignFile::recordLength(int32_t id) {
    Statement q(db_, "SELECT length(data) FROM records WHERE id = ?");
    q.bind(1, id);
    return q.step() ? q.i64(0) : -1;
}

// found tells a missing record apart from one whose data is empty.
std::vector<uint8_t> DesignFile::recordBytes(int32_t id, bool& found) {
    Statement q(db_, "SELECT data FROM records WHERE id = ?");
    q.bind(1, id);
    found = q.step();
    return found ? q.blob(0) : std::vector<uint8_t>();
}

// Replaces the whole blob, which may change its length; false when the id matches no row.
bool DesignFile::replaceRecordBytes(int32_t id, const std::vector<uint8_t>& bytes) {
    Statement q(db_, "UPDATE records SET data = ? WHERE id = ?");
    q.bindBlob(1, bytes.data(), bytes.size()).bind(2, id);
    if (!q.run()) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    return sqlite3_changes(db_) == 1;
}

// Reads through the incremental blob interface without loading the whole record, copying min(size,
// length - offset) bytes: a 100-byte record read at offset 90 for 50 bytes gives 10. An offset at
// or past the end, an unknown id or a failed read all give 0.
size_t DesignFile::readRecord(int32_t id, size_t offset, void* data, size_t size) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "records", "data", id, 0, &blob) != SQLITE_OK) {
        // Closing a null blob handle is a no-op, so this is harmless when the open created none.
        sqlite3_blob_close(blob);
        return 0;
    }
    const auto length = static_cast<size_t>(sqlite3_blob_bytes(blob));
    size_t moved = 0;
    if (offset < length) {
        moved = std::min(size, length - offset);
        if (sqlite3_blob_read(blob, data, static_cast<int>(moved), static_cast<int>(offset)) !=
            SQLITE_OK)
            moved = 0;
    }
    sqlite3_blob_close(blob);
    return moved;
}

bool DesignFile::writeRecord(int32_t id, size_t offset, const void* data, size_t size) {
    // The blob calls take int sizes and offsets, so the end of the write must fit in INT32_MAX.
    if (offset + size > static_cast<size_t>(INT32_MAX)) return false;
    const int64_t length = recordLength(id);
    if (length < 0) return false;
    // Incremental blob writes cannot change a blob's length, so only writes ending inside the
    // current data take this path.
    if (offset + size <= static_cast<size_t>(length)) {
        // In place: one transaction around the incremental write.
        if (!exec("BEGIN IMMEDIATE")) return false;
        sqlite3_blob* blob = nullptr;
        bool ok = sqlite3_blob_open(db_, "main", "records", "data", id, 1, &blob) == SQLITE_OK &&
                  sqlite3_blob_write(blob, data, static_cast<int>(size),
                                     static_cast<int>(offset)) == SQLITE_OK;
        if (!ok) lastError_ = sqlite3_errmsg(db_);
        sqlite3_blob_close(blob);
        if (ok && exec("COMMIT")) return true;
        exec("ROLLBACK");
        return false;
    }
    // A write past the end loads the whole record, grows it with zero bytes and rewrites it:
    // length 10, offset 20, size 4 gives 24 bytes with bytes 10 to 19 zero.
    bool found = false;
    std::vector<uint8_t> bytes = recordBytes(id, found);
    if (!found) return false;
    bytes.resize(offset + size, 0);
    std::memcpy(bytes.data() + offset, data, size);
    return replaceRecordBytes(id, bytes);
}

// Shortens or zero-extends the record to length by rewriting all of it.
bool DesignFile::setRecordLength(int32_t id, size_t length) {
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    bool found = false;
    std::vector<uint8_t> bytes = recordBytes(id, found);
    if (!found) return false;
    bytes.resize(length, 0);
    return replaceRecordBytes(id, bytes);
}

}  // namespace qor::design
