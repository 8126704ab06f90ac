/*
 * Tests DesignFile, which stores a Design model in an SQLite database together with named byte
 * records. Each test works in its own temporary directory. It creates the file through
 * DesignFile::create from a builder-made design, then reopens, loads, saves or edits records.
 * Outcomes are checked through the API, through raw sqlite3 calls on DesignFile::connection, or by
 * comparing file bytes. The cases cover round trips of the model and of pad shapes, record growth
 * and truncation, and atomicity under a failed write and under a killed writer. They also cover
 * refusing damaged or foreign files without touching them, and reading and upgrading first-version
 * files.
 */
#include "qor/design/design_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qor/design/builder.h"

namespace fs = std::filesystem;
using namespace qor::design;

namespace {

// Reads the whole file as bytes. A missing file yields an empty string, because the stream simply
// fails to open.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesignFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep directories apart across parallel test processes.
        // The directory is cleared first in case an earlier run left it behind.
        dir_ = fs::temp_directory_path() /
               ("qor_design_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "board.qdb").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Fills every table the model uses: a named layer, a symbol with three pins and a device, a
    // mirrored component turned 90000, and a net with two nodes. It also adds a trace with a bend,
    // an arc and a via, a board outline, a copper area and a layout text.
    static Design sample() {
        DesignBuilder b("Sample board");
        b.setLayerName(2, "Top");
        const int32_t sym = b.addSymbol("SO-8",
                                        {{1, "1", -190500, -250000, 0},
                                         {2, "2", -63500, -250000, 0},
                                         {8, "8", -190500, 250000, 0}},
                                        {-250000, -200000, 250000, 200000});
        const int32_t dev = b.addDevice("LM358", "SO-8");
        const int32_t u1 = b.addComponent("U1", sym, dev, {2000000, 3000000}, 90000, true);
        const int32_t net = b.addNet("VCC");
        const int32_t n1 = b.connect(net, u1, 1);
        const int32_t n2 = b.connect(net, u1, 8);
        b.trace(net, 2, 25400)
            .fromNode(n1)
            .bendTo({2500000, 2000000})
            .arcTo({3000000, 2500000}, {3000000, 2000000}, false)
            .viaTo({3000000, 2800000}, 29)
            .toNode(n2);
        b.setOutline({{0, 0}, {10000000, 0}, {10000000, 8000000}, {0, 8000000}});
        b.addCopperArea(net, 3, {{100000, 100000}, {900000, 100000}, {900000, 700000}});
        Item text;
        text.kind = kItemText;
        text.mask = 4;
        text.link = 7;
        // The literal is split because a hex escape swallows every hex digit after it, so \xB0C
        // would be read as one escape. The split keeps a single byte above 0x7F followed by C,
        // which checks that text outside ASCII survives the round trip.
        text.text =
            "25.0 \xB0"
            "C";
        b.addLayoutText(text);
        return b.take();
    }

    fs::path dir_;
    std::string path_;
};

// Compares the parts that sample fills. It indexes layers[2], components[0] and layoutTexts[0], so
// it expects designs shaped like sample. A failed ASSERT returns only from this helper, not from
// the calling test.
void expectSameModel(const Design& a, const Design& b) {
    EXPECT_EQ(a.name, b.name);
    ASSERT_EQ(a.layers.size(), b.layers.size());
    EXPECT_EQ(a.layers[2].name, b.layers[2].name);
    ASSERT_EQ(a.components.size(), b.components.size());
    EXPECT_EQ(a.components[0].x, b.components[0].x);
    EXPECT_EQ(a.components[0].angle, b.components[0].angle);
    EXPECT_EQ(a.components[0].flags, b.components[0].flags);
    ASSERT_EQ(a.symbols.size(), b.symbols.size());
    for (size_t i = 0; i < a.symbols.size(); ++i) {
        EXPECT_EQ(a.symbols[i].number, b.symbols[i].number);
        EXPECT_EQ(a.symbols[i].pads.size(), b.symbols[i].pads.size());
        EXPECT_EQ(a.symbols[i].items.size(), b.symbols[i].items.size());
    }
    ASSERT_EQ(a.traces.size(), b.traces.size());
    for (size_t t = 0; t < a.traces.size(); ++t) {
        ASSERT_EQ(a.traces[t].points.size(), b.traces[t].points.size());
        for (size_t i = 0; i < a.traces[t].points.size(); ++i) {
            const auto &p = a.traces[t].points[i], &q = b.traces[t].points[i];
            // Trace points are compared as tuples so that a mismatch prints every field at once.
            EXPECT_EQ(std::tie(p.flags, p.node, p.layer, p.width, p.x, p.y, p.centreDx, p.centreDy,
                               p.radius),
                      std::tie(q.flags, q.node, q.layer, q.width, q.x, q.y, q.centreDx, q.centreDy,
                               q.radius));
        }
    }
    EXPECT_EQ(a.nodes.size(), b.nodes.size());
    EXPECT_EQ(a.vias.size(), b.vias.size());
    ASSERT_EQ(a.layoutTexts.size(), b.layoutTexts.size());
    EXPECT_EQ(a.layoutTexts[0].text, b.layoutTexts[0].text);
    EXPECT_EQ(a.layoutTexts[0].link, b.layoutTexts[0].link);
}

TEST_F(DesignFileTest, ModelSurvivesCreateSaveAndReopen) {
    const Design original = sample();
    std::string error;
    {
        auto file = DesignFile::create(path_, original, error);
        ASSERT_TRUE(file) << error;
    }
    auto file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    Design loaded;
    ASSERT_TRUE(file->load(loaded, error)) << error;
    expectSameModel(original, loaded);

    // Changes a component and a net name and saves through the same handle. Reopening then shows
    // that save replaced the stored model rather than adding to it.
    loaded.components[0].x += 100;
    loaded.nets[0].name = "VDD";
    ASSERT_TRUE(file->save(loaded, error)) << error;
    file.reset();
    file = DesignFile::open(path_, error);
    Design again;
    ASSERT_TRUE(file->load(again, error));
    EXPECT_EQ(again.components[0].x, original.components[0].x + 100);
    EXPECT_EQ(again.nets[0].name, "VDD");
}

TEST_F(DesignFileTest, CreateRefusesAnExistingFile) {
    // Known content stands at the path, so a refusal must leave exactly those bytes behind.
    std::ofstream(path_) << "precious";
    std::string error;
    EXPECT_FALSE(DesignFile::create(path_, sample(), error));
    EXPECT_NE(error.find("already exists"), std::string::npos);
    EXPECT_EQ(slurp(path_), "precious");
}

TEST_F(DesignFileTest, RecordsReadWriteGrowAndShrink) {
    std::string error;
    auto file = DesignFile::create(path_, sample(), error);
    ASSERT_TRUE(file);
    // Ids are positive. 0 is the failure value of createRecord and the not-found value of
    // findRecord.
    const int32_t a = file->createRecord("THERMO_A");
    ASSERT_GT(a, 0);
    EXPECT_EQ(file->createRecord("THERMO_A"), 0) << "names are unique";
    EXPECT_EQ(file->findRecord("THERMO_A"), a);
    EXPECT_EQ(file->findRecord("thermo_a"), 0) << "record names match exactly";
    // A new record starts empty.
    EXPECT_EQ(file->recordLength(a), 0);

    ASSERT_TRUE(file->writeRecord(a, 4, "abcd", 4));  // grows, zero-filled before
    EXPECT_EQ(file->recordLength(a), 8);
    char buf[16] = {};
    // readRecord returns the number of bytes copied, clipped at the record's end: here 8 of the 16
    // asked for.
    EXPECT_EQ(file->readRecord(a, 0, buf, sizeof buf), 8u);
    EXPECT_EQ(std::string(buf, 8), std::string("\0\0\0\0abcd", 8));
    ASSERT_TRUE(file->writeRecord(a, 0, "xy", 2));  // in place
    // The third byte is still a zero from the earlier fill, so an in-place write leaves the rest
    // of the record as it was.
    EXPECT_EQ(file->readRecord(a, 0, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), std::string("xy\0", 3));
    EXPECT_EQ(file->readRecord(a, 6, buf, 10), 2u) << "short read at the end";
    // Reads at or past the end copy nothing and are not errors.
    EXPECT_EQ(file->readRecord(a, 8, buf, 10), 0u);
    EXPECT_EQ(file->readRecord(a, 100, buf, 10), 0u);

    // Cutting to 3 and then extending to 5 fills with zeros: byte 4, which held 'a', now reads as
    // zero.
    ASSERT_TRUE(file->setRecordLength(a, 3));
    EXPECT_EQ(file->recordLength(a), 3);
    ASSERT_TRUE(file->setRecordLength(a, 5));
    EXPECT_EQ(file->readRecord(a, 0, buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), std::string("xy\0\0\0", 5));

    // Deleting twice fails the second time. The deleted id then reports length -1 and refuses
    // writes.
    EXPECT_TRUE(file->deleteRecord(a));
    EXPECT_FALSE(file->deleteRecord(a));
    EXPECT_EQ(file->findRecord("THERMO_A"), 0);
    EXPECT_EQ(file->recordLength(a), -1);
    EXPECT_FALSE(file->writeRecord(a, 0, "x", 1));
}

// The model and the records are stored apart: save replaces the model, but a record written before
// it keeps its bytes.
TEST_F(DesignFileTest, SavingTheModelLeavesRecordsAlone) {
    std::string error;
    auto file = DesignFile::create(path_, sample(), error);
    const int32_t r = file->createRecord("#EMABP01");
    ASSERT_TRUE(file->writeRecord(r, 0, "12345678", 8));
    Design d = sample();
    d.name = "renamed";
    ASSERT_TRUE(file->save(d, error));
    char buf[8];
    EXPECT_EQ(file->readRecord(r, 0, buf, 8), 8u);
    EXPECT_EQ(std::string(buf, 8), "12345678");
}

TEST_F(DesignFileTest, FailedWriteKeepsPreviousContentAndOtherRecords) {
    std::string error;
    auto file = DesignFile::create(path_, sample(), error);
    const int32_t a = file->createRecord("THERMO_C");
    const int32_t b = file->createRecord("THERMO_B");
    const std::string before(1000, 'a');
    ASSERT_TRUE(file->writeRecord(a, 0, before.data(), before.size()));
    ASSERT_TRUE(file->writeRecord(b, 0, "other", 5));

    // Cap the database at its present size: a write that needs more pages fails.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(file->connection(), "PRAGMA page_count", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    // The cap is set through DesignFile's own connection so that it limits DesignFile's later
    // writes.
    ASSERT_EQ(sqlite3_exec(file->connection(), cap.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);

    const std::string big(200000, 'b');
    // This write would overwrite bytes 500 to 999 and grow the record. It must fail as a whole, so
    // none of the 'b' bytes may land.
    EXPECT_FALSE(file->writeRecord(a, 500, big.data(), big.size()));
    // Growing to 300000 zero bytes also needs new pages and fails the same way.
    EXPECT_FALSE(file->setRecordLength(a, 300000));
    // Closing and reopening shows only what actually reached the file.
    file.reset();

    file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    std::string got(2000, '\0');
    // A 2000-byte buffer would expose a grown record, so getting 1000 bytes back shows the length
    // did not change either.
    EXPECT_EQ(file->readRecord(file->findRecord("THERMO_C"), 0, got.data(), got.size()), 1000u);
    EXPECT_EQ(got.substr(0, 1000), before);
    char other[5];
    EXPECT_EQ(file->readRecord(file->findRecord("THERMO_B"), 0, other, 5), 5u);
    EXPECT_EQ(std::string(other, 5), "other");
}

TEST_F(DesignFileTest, KillDuringWritesLeavesEachRecordWhole) {
    std::string error;
    {
        auto file = DesignFile::create(path_, sample(), error);
        ASSERT_TRUE(file);
        for (const char* name : {"R1", "R2", "R3"}) {
            const int32_t r = file->createRecord(name);
            const std::string fill(4096, '0');
            ASSERT_TRUE(file->writeRecord(r, 0, fill.data(), fill.size()));
        }
    }
    // The parent's handle was closed by the scope above, so no open SQLite connection is carried
    // across the fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string e;
        auto file = DesignFile::open(path_, e);
        // _exit skips the test framework's exit handlers in the child. Status 2 marks a failed
        // open, which the signal check below rejects.
        if (!file) ::_exit(2);
        // The loop never ends; the child stops only when the parent kills it.
        for (int round = 1;; ++round) {
            for (const char* name : {"R1", "R2", "R3"}) {
                // Alternate between growing writes and cutting back followed by in-place writes,
                // each of one uniform byte: any whole state is uniform.
                const int32_t r = file->findRecord(name);
                const std::string fill(round % 2 ? 8192 : 4096,
                                       static_cast<char>('0' + round % 10));
                // Even rounds cut back to 4096 first. After the cut the record still holds a
                // single byte value, so a kill between the two calls also leaves a uniform state.
                // Odd rounds grow to 8192 in one write.
                if (round % 2 == 0) file->setRecordLength(r, 4096);
                file->writeRecord(r, 0, fill.data(), fill.size());
            }
        }
    }
    ::usleep(300000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from the signal, not exited on its own.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    for (const char* name : {"R1", "R2", "R3"}) {
        const int32_t r = file->findRecord(name);
        const auto length = file->recordLength(r);
        // The writer only ever sets these two lengths, so any other length means a write was
        // applied in part.
        ASSERT_TRUE(length == 4096 || length == 8192) << name << " " << length;
        std::string got(static_cast<size_t>(length), '\0');
        ASSERT_EQ(file->readRecord(r, 0, got.data(), got.size()), got.size());
        // Every byte must equal the first one; a mix of two digits means two writes met in one
        // record.
        EXPECT_EQ(got.find_first_not_of(got[0]), std::string::npos)
            << name << " holds a torn write";
    }
}

TEST_F(DesignFileTest, BadFilesAreRefusedAndNeverModified) {
    std::string error;
    { ASSERT_TRUE(DesignFile::create(path_, sample(), error)); }
    const std::string good = slurp(path_);

    struct Case {
        const char* name;
        std::string content;  // empty: the file is absent
        const char* message;
    };
    std::string newer = good;
    newer[63] = 9;  // user_version, big-endian at 60
    std::string foreign = good;
    foreign[71] ^= 0x55;  // application id, big-endian at 68
    // An absent file reports not found. The text and the 60-byte cut are shorter than SQLite's
    // 100-byte header, and the half-cut database is incomplete; all three report truncated. A full
    // page of 'x' bytes that is no database at all gets its own message. A raised user version and
    // an altered application id are each told apart from these.
    const Case cases[] = {
        {"missing.qdb", "", "not found"},
        {"empty.qdb", std::string(), "not found"},
        {"text.qdb",
         "hello, this is no design at all; hello, this is no design at all; hello, this is no "
         "design",
         "truncated"},
        {"notdb.qdb", std::string(4096, 'x'), "Not a Qor32 design"},
        {"truncated.qdb", good.substr(0, good.size() / 2), "truncated"},
        {"header.qdb", good.substr(0, 60), "truncated"},
        {"newer.qdb", newer, "newer version"},
        {"foreign.qdb", foreign, "foreign"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir_ / c.name).string();
        if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
        // error is reused across cases, so each refusal has to write its own message for the check
        // below to mean anything.
        EXPECT_FALSE(DesignFile::open(path, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        if (!c.content.empty()) {
            // Refusing must not write to the file at all, not even to repair it.
            EXPECT_EQ(slurp(path), c.content) << c.name << " was modified";
        }
        // No write-ahead log may appear beside a refused file, since one would show that the open
        // had started to write.
        EXPECT_FALSE(fs::exists(path + "-wal")) << c.name;
    }

    // A database of another program: a sound SQLite file without our id.
    const std::string other = (dir_ / "other.qdb").string();
    // Built with plain sqlite3 calls that never set an application id, so this is a sound database
    // that open must still refuse as foreign.
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string otherBytes = slurp(other);
    EXPECT_FALSE(DesignFile::open(other, error));
    EXPECT_NE(error.find("foreign"), std::string::npos) << error;
    EXPECT_EQ(slurp(other), otherBytes);
}

// ---- Pad shapes
// ----------------------------------------------------------------------------------

Design shapedPads() {
    // One symbol with a pad of each shape. Pin 1 is made round through setPadShape, and pins 2 to
    // 5 each get their own stack: oval, round rectangle, rectangle and a polygon of two rings. The
    // component is mirrored and turned so that placement fields are stored too.
    DesignBuilder b("Shapes");
    const int32_t sym = b.addSymbol("MIX",
                                    {{1, "1", -300000, 0, 0},
                                     {2, "2", -100000, 0, 0},
                                     {3, "3", 100000, 0, 0},
                                     {4, "4", 300000, 0, 0},
                                     {5, "5", 0, 300000, 0}},
                                    {-400000, -200000, 400000, 400000}, true, 160000);
    b.setPadShape(sym, 1, kPadRound, 160000, 160000);
    PadStack oval;
    oval.shape = kPadOval, oval.widthUnits = 120000, oval.heightUnits = 200000;
    oval.sizeUnits = 200000;
    b.setPad(sym, 2, b.addPadStack(sym, oval), 30000);
    PadStack rounded;
    rounded.shape = kPadRoundRect, rounded.widthUnits = 100000, rounded.heightUnits = 150000;
    rounded.cornerUnits = 25000, rounded.sizeUnits = 150000;
    b.setPad(sym, 3, b.addPadStack(sym, rounded), -45000);
    PadStack rect;
    rect.shape = kPadRect, rect.widthUnits = 80000, rect.heightUnits = 60000;
    rect.sizeUnits = 80000;
    b.setPad(sym, 4, b.addPadStack(sym, rect));
    PadStack custom;
    custom.shape = kPadPolygon, custom.sizeUnits = 300000;
    custom.outlines = {{{0, 0}, {100000, 0}, {0, 100000}},
                       {{-50000, -50000}, {-10000, -50000}, {-10000, -10000}, {-50000, -10000}}};
    b.setPad(sym, 5, b.addPadStack(sym, custom), 90000);
    b.addComponent("J1", sym, 0, {1000000, 1000000}, 45000, true);
    b.setOutline({{0, 0}, {2000000, 0}, {2000000, 2000000}, {0, 2000000}});
    return b.take();
}

// Compares pads and stacks field by field in stored order, outlines included, so a reordered or
// merged stack fails.
void expectSamePads(const Symbol& a, const Symbol& b) {
    ASSERT_EQ(a.pads.size(), b.pads.size());
    for (size_t i = 0; i < a.pads.size(); ++i) {
        const Pad &p = a.pads[i], &q = b.pads[i];
        EXPECT_EQ(std::tie(p.pin, p.name, p.x, p.y, p.padStack, p.angle),
                  std::tie(q.pin, q.name, q.x, q.y, q.padStack, q.angle))
            << "pad " << p.pin;
    }
    ASSERT_EQ(a.padStacks.size(), b.padStacks.size());
    for (size_t i = 0; i < a.padStacks.size(); ++i) {
        const PadStack &p = a.padStacks[i], &q = b.padStacks[i];
        SCOPED_TRACE("stack " + std::to_string(p.number));
        EXPECT_EQ(std::tie(p.number, p.throughHole, p.sizeUnits, p.drillUnits, p.shape,
                           p.widthUnits, p.heightUnits, p.cornerUnits),
                  std::tie(q.number, q.throughHole, q.sizeUnits, q.drillUnits, q.shape,
                           q.widthUnits, q.heightUnits, q.cornerUnits));
        // Rings compare with ==, so both ring order and point order must survive.
        EXPECT_EQ(p.outlines, q.outlines);
    }
}

TEST_F(DesignFileTest, PadShapesAndTurnsSurviveSaveAndReopen) {
    const Design original = shapedPads();
    std::string error;
    { ASSERT_TRUE(DesignFile::create(path_, original, error)) << error; }
    auto file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    // A newly created file is already at kFileVersion.
    EXPECT_EQ(file->version(), kFileVersion);
    Design loaded;
    ASSERT_TRUE(file->load(loaded, error)) << error;
    expectSamePads(original.symbols.at(0), loaded.symbols.at(0));

    // A second save replaces the outlines instead of adding to them.
    ASSERT_TRUE(file->save(loaded, error)) << error;
    Design again;
    // Loads through the same handle right after save, without reopening.
    ASSERT_TRUE(file->load(again, error)) << error;
    expectSamePads(original.symbols.at(0), again.symbols.at(0));
}

// The layout of the first file version, before pads had shapes and turns.
constexpr const char* kVersion1Layout = R"sql(
CREATE TABLE design      (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE layers      (number INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE hierarchies (number INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE symbols     (number INTEGER PRIMARY KEY, name TEXT NOT NULL, mask INTEGER NOT NULL);
CREATE TABLE pad_stacks  (symbol INTEGER NOT NULL, number INTEGER NOT NULL,
                          through_hole INTEGER NOT NULL, size INTEGER NOT NULL,
                          drill INTEGER NOT NULL, PRIMARY KEY (symbol, number));
CREATE TABLE pads        (symbol INTEGER NOT NULL, pin INTEGER NOT NULL, name TEXT NOT NULL,
                          x INTEGER NOT NULL, y INTEGER NOT NULL, pad_stack INTEGER NOT NULL,
                          PRIMARY KEY (symbol, pin));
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
CREATE TABLE items       (owner INTEGER NOT NULL, position INTEGER NOT NULL, kind INTEGER NOT NULL,
                          flags INTEGER NOT NULL, mask INTEGER NOT NULL, link INTEGER NOT NULL,
                          layer INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL,
                          dx INTEGER NOT NULL, dy INTEGER NOT NULL, width INTEGER NOT NULL,
                          gap INTEGER NOT NULL, angle INTEGER NOT NULL, text_size INTEGER NOT NULL,
                          attributes INTEGER NOT NULL, text TEXT NOT NULL,
                          PRIMARY KEY (owner, position));
CREATE TABLE records     (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, data BLOB NOT NULL);
PRAGMA application_id = 1364152882;
PRAGMA user_version = 1;
INSERT INTO design VALUES ('name', 'Old board');
INSERT INTO symbols VALUES (1, 'DIP-2', 0);
INSERT INTO pad_stacks VALUES (1, 1, 1, 160000, 80000);
INSERT INTO pads VALUES (1, 1, '1', -127000, 0, 1);
INSERT INTO pads VALUES (1, 2, '2', 127000, 0, 1);
INSERT INTO components VALUES (1, 'U1', 1000000, 1000000, 90000, 0, 0, 1, 0, 1);
INSERT INTO records (name, data) VALUES ('THERMO_A', x'0102');
)sql";

// Reads user_version through a separate read-only connection, so the check cannot change the file.
// It returns -1 if the query gives no row.
int32_t userVersion(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr);
    const int32_t version = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
    sqlite3_finalize(q);
    sqlite3_close(db);
    return version;
}

TEST_F(DesignFileTest, FirstVersionFilesReadAsSquarePadsAndUpgradeOnSave) {
    {
        // The first-version file is written with raw SQL. Its application id must be one that open
        // accepts, since open is expected to succeed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, kVersion1Layout, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::string error;
    {
        auto file = DesignFile::open(path_, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->version(), 1);
        Design d;
        ASSERT_TRUE(file->load(d, error)) << error;
        EXPECT_EQ(d.name, "Old board");
        ASSERT_EQ(d.symbols.size(), 1u);
        const Symbol& s = d.symbols[0];
        ASSERT_EQ(s.padStacks.size(), 1u);
        // Stacks without a stored shape load as kPadSquare, keeping their size and drill, with no
        // outlines; pad angles load as 0.
        EXPECT_EQ(s.padStacks[0].shape, kPadSquare);
        EXPECT_EQ(s.padStacks[0].sizeUnits, 160000);
        EXPECT_EQ(s.padStacks[0].drillUnits, 80000);
        EXPECT_TRUE(s.padStacks[0].outlines.empty());
        ASSERT_EQ(s.pads.size(), 2u);
        EXPECT_EQ(s.pads[1].x, 127000);
        EXPECT_EQ(s.pads[1].angle, 0);
        // Checked while the handle is still open: loading alone must not change the stored layout.
        EXPECT_EQ(userVersion(path_), 1) << "reading leaves the file as it was";

        // The first save brings the file to the current layout, shapes included.
        d.symbols[0].padStacks[0].shape = kPadOval;
        d.symbols[0].padStacks[0].widthUnits = 100000;
        d.symbols[0].padStacks[0].heightUnits = 160000;
        d.symbols[0].pads[0].angle = 90000;
        // save both rewrites the model and moves the layout to kFileVersion, so the new shape and
        // angle columns exist afterwards.
        ASSERT_TRUE(file->save(d, error)) << error;
        EXPECT_EQ(file->version(), kFileVersion);
    }
    // This check reads the file on disk after the handle has closed.
    EXPECT_EQ(userVersion(path_), kFileVersion);
    auto file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    Design d;
    ASSERT_TRUE(file->load(d, error)) << error;
    EXPECT_EQ(d.symbols[0].padStacks[0].shape, kPadOval);
    EXPECT_EQ(d.symbols[0].padStacks[0].heightUnits, 160000);
    EXPECT_EQ(d.symbols[0].pads[0].angle, 90000);
    // The component angle comes straight from the first-version row.
    EXPECT_EQ(d.components.at(0).angle, 90000);
    const int32_t record = file->findRecord("THERMO_A");
    // x'0102' is two bytes, so a length of 2 shows the record kept its data through the upgrade.
    EXPECT_EQ(file->recordLength(record), 2) << "records survive the upgrade";
}

TEST_F(DesignFileTest, AFailedUpgradeLeavesTheFirstVersionWhole) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, kVersion1Layout, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto file = DesignFile::open(path_, error);
    ASSERT_TRUE(file) << error;
    Design d;
    ASSERT_TRUE(file->load(d, error)) << error;
    // A duplicate symbol number breaks the save half way, after the layout was changed.
    d.symbols.push_back(d.symbols[0]);
    // save must fail as one step: the layout change made before the failure is undone together
    // with the model writes.
    EXPECT_FALSE(file->save(d, error));
    // The handle still reports version 1 after the failure.
    EXPECT_EQ(file->version(), 1);
    Design again;
    ASSERT_TRUE(file->load(again, error)) << error;
    // Loading again through the same handle gives back the first-version content: one symbol with
    // both pads.
    EXPECT_EQ(again.symbols.size(), 1u);
    EXPECT_EQ(again.symbols[0].pads.size(), 2u);
    file.reset();
    // After closing, the file on disk is still at version 1.
    EXPECT_EQ(userVersion(path_), 1);
}

}  // namespace
