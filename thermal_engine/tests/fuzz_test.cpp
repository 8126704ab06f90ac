// Random and damaged input for the library and compiler calls: codes, never a crash or a read
// out of bounds (run it in the sanitizer build).
#include <random>

#include "fixture.h"

namespace qor::thm::test {
namespace {

using FuzzTest = EngineTest;

class Random {
  public:
    explicit Random(unsigned seed) : gen_(seed) {}
    // Both ends are inclusive and a new distribution is built on each call, so `lo` must not
    // exceed `hi`.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    unsigned char byte() { return static_cast<unsigned char>(between(0, 255)); }
    // `n` must not be negative, because the cast to `size_t` would turn it into a huge size.
    Bytes bytes(int n) {
        Bytes b(static_cast<std::size_t>(n));
        for (auto& c : b) c = byte();
        return b;
    }
    // The alphabet must not be empty, because `between(0, -1)` breaks its precondition. Each
    // position draws an alphabet index with equal chance, so a character that appears twice in the
    // alphabet is drawn twice as often.
    std::string text(const std::string& alphabet, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += alphabet[static_cast<std::size_t>(between(0, int(alphabet.size()) - 1))];
        return s;
    }

  private:
    // Seeded with a fixed value by each test, so every run draws the same sequence and a failing
    // round repeats exactly.
    std::mt19937 gen_;
};

// A library file as random as the case asks for.
Bytes randomLibrary(Random& rnd) {
    // Each of the four shapes of damage is chosen with equal chance.
    switch (rnd.between(0, 3)) {
        case 0:
            // Raw noise of 0 to 300 bytes, which includes the empty file.
            return rnd.bytes(rnd.between(0, 300));
        case 1: {  // a good header with any count, followed by random records
            // Starts from a well-formed header and then overwrites only the count. Half the time
            // the count is drawn from −3 to 2100, which reaches negative and very large values;
            // otherwise it is drawn from 0 to 8.
            Bytes b = libraryBytes({}, 0);
            const std::int32_t count =
                rnd.between(0, 1) ? rnd.between(-3, 2100) : rnd.between(0, 8);
            std::memcpy(b.data() + kLibraryCountOffset, &count, sizeof count);
            // The tail is a whole number of 48-byte blocks plus 0 to 47 extra bytes. For example,
            // drawing 2 and 5 gives 101 bytes, so the data can disagree with the count both in how
            // many blocks there are and in a ragged end.
            const Bytes tail = rnd.bytes(48 * rnd.between(0, 10) + rnd.between(0, 47));
            b.insert(b.end(), tail.begin(), tail.end());
            return b;
        }
        case 2: {  // a good library cut anywhere
            // The records are copied from random bytes, so names need not be terminated and
            // numeric fields may hold any bit pattern.
            std::vector<DeviceRecord> records;
            for (int i = rnd.between(0, 6); i > 0; --i) {
                DeviceRecord r;
                const Bytes raw = rnd.bytes(sizeof r);
                std::memcpy(&r, raw.data(), sizeof r);
                records.push_back(r);
            }
            Bytes b = libraryBytes(records);
            // The cut length runs from 0 up to the full size inclusive, so some rounds leave the
            // library whole.
            b.resize(static_cast<std::size_t>(rnd.between(0, static_cast<int>(b.size()))));
            return b;
        }
        default: {  // a good library with a few bytes changed
            Bytes b = libraryBytes({device("A", 1, 1, 1, 1, 1), device("B", 2, 2, 2, 2, 2)});
            // One to four positions are overwritten with random bytes; the same position may be
            // hit more than once.
            for (int i = rnd.between(1, 4); i > 0; --i)
                b[static_cast<std::size_t>(rnd.between(0, static_cast<int>(b.size()) - 1))] =
                    rnd.byte();
            return b;
        }
    }
}

// 400 rounds from a fixed seed; `SCOPED_TRACE` names the round so a failure can be replayed.
TEST_F(FuzzTest, DamagedLibraryFiles) {
    Random rnd(20261211);
    const std::string lib = pathText("FUZZ.TAL");
    const std::string names = "AaBbZz09_- \t";
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        writeBytes(lib, randomLibrary(rnd));
        const std::int32_t code = THM_L_LibrarySelect(lib.c_str());
        if (code != 0) {
            // A select that fails may only report one of these two codes; the round then moves on
            // because no library is open.
            EXPECT_TRUE(code == THM_LIB_NOT_A_LIBRARY || code == THM_LIB_BAD_VERSION) << code;
            continue;
        }
        // Whatever order the records came in, every call stays inside the table.
        for (int i = 0; i < 20; ++i) {
            const std::string name = rnd.text(names, rnd.between(0, 20));
            // The return codes of these calls are not checked. The round only requires that no
            // call crashes or reads out of bounds while the names are random, empty or repeated.
            DeviceRecord r = device("", 0, 1, 2, 3, 4);
            switch (rnd.between(0, 3)) {
                case 0:
                    THM_L_DeviceSearch(name.c_str(), &r);
                    break;
                case 1:
                    THM_L_DeviceCreate(name.c_str(), &r);
                    break;
                case 2:
                    THM_L_DeviceChange(name.c_str(), &r);
                    break;
                default:
                    THM_L_DeviceDelete(name.c_str());
                    break;
            }
        }
        // The name count is taken before the close. The close must succeed, the written file must
        // select again, and it must show the same number of names.
        const std::size_t count = selectedNames().size();
        ASSERT_EQ(THM_L_LibraryClose(), 0);
        ASSERT_EQ(THM_L_LibrarySelect(lib.c_str()), 0) << "a written library reads back";
        EXPECT_EQ(selectedNames().size(), count);
        THM_L_LibraryFree();
    }
}

TEST_F(FuzzTest, RandomSourceText) {
    Random rnd(4242);
    makeProfile({});
    // The `'\0'` is appended as a character, so the alphabet really contains a NUL byte instead of
    // ending at the literal's terminator.
    const std::string alphabet = std::string("ABab01.5e+-  \t\t\r") + '\0' + "SOPDIPPC3";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::string source;
        for (int line = rnd.between(0, 12); line > 0; --line) {
            // Shape 0 (one line in ten) is 240 to 600 characters long. Shapes 1 to 4 are short
            // noise. Shapes 5 to 9 are a name of capitals, digits and '-', then "SOP" half the
            // time or three random characters, then up to five short fields.
            const int shape = rnd.between(0, 9);
            if (shape == 0) {
                source += rnd.text(alphabet, rnd.between(240, 600));
            } else if (shape < 5) {
                source += rnd.text(alphabet, rnd.between(0, 40));
            } else {
                source += rnd.text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", rnd.between(1, 60)) +
                          " " + (rnd.between(0, 1) ? "SOP" : rnd.text(alphabet, 3));
                for (int f = rnd.between(0, 5); f > 0; --f)
                    source += " " + rnd.text(alphabet, rnd.between(0, 8));
            }
            // About one line in eleven gets no newline, so lines run together and the text may end
            // unterminated.
            if (rnd.between(0, 10) != 0) source += '\n';
        }
        writeText(path("SRC.DAT"), source);
        // An empty `SRC.TAL` is written beside the source each round; after compiling, it must
        // select as a valid library.
        writeText(path("SRC.TAL"), "");
        ASSERT_EQ(THM_C_DataCreate(pathText("SRC.DAT").c_str(), "SRC"), 0);
        std::int32_t result;
        int calls = 0;
        // The loop compiles until a nonzero code appears. The cap of 100 000 calls ends a compile
        // that never finishes, and the zero result then fails the check below.
        do {
            result = THM_C_DataCompile();
        } while (result == 0 && ++calls < 100000);
        EXPECT_TRUE(result == THM_COMPILE_SHORT_LINE || result == THM_LIB_BAD_DEVICE_NAME ||
                    result == THM_COMPILE_END)
            << result;
        ASSERT_EQ(THM_C_DataClose(), 0);
        ASSERT_EQ(THM_L_LibrarySelect(pathText("SRC.TAL").c_str()), 0);
        THM_L_LibraryFree();
    }
}

}  // namespace
}  // namespace qor::thm::test
