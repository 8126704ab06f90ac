// Engine state: memory accounting, the board-model delete, the error state.
#include "fixture.h"

namespace qor::thm::test {
namespace {

using StateTest = EngineTest;

// Each pass allocates a block of c.bytes and hands it to raster.values so that it counts as used
// memory, then expects kilobytes rounded up: 1024 bytes give 1, but 1025 give 2 and 2049 give 3.
// The delete at the end of the pass discards the block, so the next pass starts again at zero.
TEST_F(StateTest, UsedMemoryIsKilobytesRoundedUp) {
    struct Case {
        std::size_t bytes;
        std::int32_t kilobytes;
    };
    for (const Case& c : std::vector<Case>{{1, 1},
                                           {1023, 1},
                                           {1024, 1},
                                           {1025, 2},
                                           {2048, 2},
                                           {2049, 3},
                                           {kRasterValueBytes, 2930}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(THM_A_UsedMemory(), 0);
        MemoryBlock block;
        ASSERT_TRUE(allocateBlock(engine().memory, block, c.bytes));
        engine().raster.values = block;
        EXPECT_EQ(THM_A_UsedMemory(), c.kilobytes);
        // The device-name byte count is set directly; THM_A_DeviceStrings reports it with the same
        // rounding, and the delete brings it back to zero.
        engine().board.deviceNamesUsedBytes = static_cast<std::int32_t>(c.bytes);
        EXPECT_EQ(THM_A_DeviceStrings(), c.kilobytes);
        THM_A_DeleteDataBase();
        EXPECT_EQ(THM_A_DeviceStrings(), 0);
    }
}

// The two blocks count 32000 + 800 bytes. Shrinking the name store to 11 bytes replaces its 32000
// rather than adding to it, and byte 10 survives the resize.
TEST_F(StateTest, ResizingReplacesTheCountedSize) {
    ThermalEngine& s = engine();
    ASSERT_TRUE(allocateBlock(s.memory, s.board.deviceNameStore, kDeviceNameStoreBytes));
    ASSERT_TRUE(allocateBlock(s.memory, s.board.outline, 100 * kOutlinePointBytes));
    EXPECT_EQ(s.memory.usedBytes, 32000 + 800);
    static_cast<unsigned char*>(s.board.deviceNameStore.data)[10] = 7;
    ASSERT_TRUE(resizeBlock(s.memory, s.board.deviceNameStore, 11));
    EXPECT_EQ(s.memory.usedBytes, 11 + 800);
    EXPECT_EQ(static_cast<unsigned char*>(s.board.deviceNameStore.data)[10], 7);
    // With the outline cut to three points the total is 11 + 24 = 35 bytes, which rounds up to 1
    // kilobyte.
    ASSERT_TRUE(resizeBlock(s.memory, s.board.outline, 3 * kOutlinePointBytes));
    EXPECT_EQ(THM_A_UsedMemory(), 1);
    // A block that was never allocated cannot be resized, so the call reports false.
    MemoryBlock none;
    EXPECT_FALSE(resizeBlock(s.memory, none, 10));
}

// Seven board and raster blocks, the counts, an error state and a selected library are all set
// before the delete. The second delete runs on a model that is already empty.
TEST_F(StateTest, DeleteDataBaseDiscardsOnlyTheBoardModel) {
    ThermalEngine& s = engine();
    for (MemoryBlock* block :
         {&s.board.outline, &s.board.slots, &s.board.deviceNameStore, &s.board.slotIndexMap,
          &s.raster.values, &s.raster.mask, &s.raster.rowTable})
        ASSERT_TRUE(allocateBlock(s.memory, *block, 64));
    s.board.outlineCount = 4;
    s.board.componentCount = 3;
    s.board.deviceNamesUsedBytes = 20;
    setError(s, 12, 6);
    const std::string lib = makeLibrary("LIB.TAL", {device("NE555", THM_PKG_DIPP, 0, 1, 2, 3)});
    ASSERT_EQ(THM_L_LibrarySelect(lib.c_str()), 0);

    THM_A_DeleteDataBase();
    THM_A_DeleteDataBase();
    for (const MemoryBlock* block :
         {&s.board.outline, &s.board.slots, &s.board.deviceNameStore, &s.board.slotIndexMap,
          &s.raster.values, &s.raster.mask, &s.raster.rowTable})
        EXPECT_EQ(block->data, nullptr);
    EXPECT_EQ(s.board.outlineCount, 0);
    EXPECT_EQ(s.board.componentCount, 0);
    EXPECT_EQ(THM_A_DeviceStrings(), 0);
    EXPECT_EQ(THM_A_UsedMemory(), 0);
    // The error state and the selected library are not part of the board model and read back
    // unchanged.
    EXPECT_EQ(THM_A_ErrorCode(), 12);
    EXPECT_EQ(THM_A_ErrorFunc(), 6);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"NE555"});
}

// Error 3 in function 3 still reads back after a successful select and close, a select of a
// missing file and a delete.
TEST_F(StateTest, TheLastFailureOutlivesSuccessfulCalls) {
    setError(engine(), 3, 3);
    const std::string lib = makeLibrary("LIB.TAL", {});
    ASSERT_EQ(THM_L_LibrarySelect(lib.c_str()), 0);
    ASSERT_EQ(THM_L_LibraryClose(), 0);
    EXPECT_EQ(THM_L_LibrarySelect("/nonexistent/X.TAL"), THM_LIB_NO_FILE);
    THM_A_DeleteDataBase();
    EXPECT_EQ(THM_A_ErrorCode(), 3);
    EXPECT_EQ(THM_A_ErrorFunc(), 3);
}

// The folder, a slash, the name and .TAL are joined, so an empty folder still leaves a leading
// slash.
TEST(LibraryPaths, FolderSlashNameDotTal) {
    EXPECT_EQ(libraryPath("/data/libs", "POWER"), "/data/libs/POWER.TAL");
    EXPECT_EQ(libraryPath("", "POWER"), "/POWER.TAL");
}

}  // namespace
}  // namespace qor::thm::test
