// Pin entries on the board, pad stacks, symbol items by position and the node view.
#include <gtest/gtest.h>

#include "fixture.h"
#include "qor/design/builder.h"
#include "qor/kernel/kernel.h"

namespace qor::kernel::testing {
namespace {

using PadsTest = KernelTest;

TEST_F(PadsTest, EntriesArePlacedByTheComponent) {
    // U1 sits unturned at (2000000, 3000000); U2 is turned by 90 degrees and mirrored at
    // (6000000, 3000000): its pins land where the builder's own placement puts them.
    Fixture again;
    const design::Design model = buildBoard(again);
    struct Case {
        int32_t component, pin;
    } cases[] = {{f_.u1, 1}, {f_.u1, 8}, {f_.u2, 4}, {f_.u2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "component " << c.component << " pin " << c.pin);
        KEntryRecord entry{};
        ASSERT_EQ(L_ReadEntry(c.component, c.pin, &entry), 1);
        const design::Component* comp = nullptr;
        for (const auto& k : model.components)
            if (k.number == c.component) comp = &k;
        ASSERT_NE(comp, nullptr);
        const design::Symbol* sym = nullptr;
        for (const auto& s : model.symbols)
            if (s.number == comp->symbol) sym = &s;
        ASSERT_NE(sym, nullptr);
        design::Point relative{};
        for (const auto& p : sym->pads)
            if (p.pin == c.pin) relative = {p.x, p.y};
        const design::Point expected = design::place(*comp, relative);
        EXPECT_EQ(entry.pin, c.pin);
        EXPECT_EQ(entry.x, expected.x);
        EXPECT_EQ(entry.y, expected.y);
        EXPECT_EQ(entry.padStack, 1);
    }
    // The mirrored, turned pin is not where the unturned one would be.
    KEntryRecord u2pin8{};
    ASSERT_EQ(L_ReadEntry(f_.u2, 8, &u2pin8), 1);
    EXPECT_NE(u2pin8.x, 6000000 - 190500);

    KEntryRecord entry{};
    EXPECT_EQ(L_ReadEntry(f_.u1, 5, &entry), 0);   // SO-8 of the fixture has no pin 5
    EXPECT_EQ(L_ReadEntry(9999, 1, &entry), 0);    // no such component
    EXPECT_EQ(L_ReadEntry(f_.u1, 1, nullptr), 0);  // no record
}

TEST_F(PadsTest, PadStacksAreReadThroughTheSymbolsMap) {
    const int32_t map = S_SymbolPadStackMap(f_.so8);
    ASSERT_NE(map, 0);
    const int32_t object = OM_Object(map, 1);
    ASSERT_NE(object, 0);
    EXPECT_EQ(OM_Object(map, 1), object);  // one pad stack, one object
    KPadStackRecord stack{};
    ASSERT_EQ(S_ReadPadStack(object, &stack), 1);
    EXPECT_EQ(stack.number, 1);
    EXPECT_EQ(stack.throughHole, 0);  // the fixture's packages are surface parts
    EXPECT_EQ(stack.size, 150000);
    EXPECT_EQ(stack.drill, 0);

    EXPECT_EQ(OM_Object(map, 2), 0);                           // no pad stack 2
    EXPECT_EQ(S_SymbolPadStackMap(12345), 0);                  // no such symbol
    EXPECT_EQ(S_ReadPadStack(L_Component(f_.u1), &stack), 0);  // not a pad stack object
    EXPECT_EQ(S_ReadPadStack(object, nullptr), 0);
    // A node map and a pad stack map never meet: the node walk of a net is untouched.
    EXPECT_EQ(OM_Object(N_NodeMap(f_.vcc), f_.nodeU1Vcc) != 0, true);
    reopen();
    EXPECT_EQ(S_ReadPadStack(object, &stack), 0);  // objects end with the design that gave them
}

TEST(PadsThroughHole, ADrilledPadStackSaysSo) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qor_pads_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    design::DesignBuilder b("Drilled");
    const int32_t dip = b.addSymbol("DIP-2", {{1, "1", 0, 0, 0}, {2, "2", 254000, 0, 0}},
                                    {-50000, -50000, 300000, 50000}, true, 160000);
    b.addComponent("J1", dip, 0, {1000000, 1000000}, 0, true);
    const std::string path = (dir / "drilled.qdb").string();
    std::string error;
    ASSERT_TRUE(design::DesignFile::create(path, b.take(), error)) << error;
    ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
    KPadStackRecord stack{};
    ASSERT_EQ(S_ReadPadStack(OM_Object(S_SymbolPadStackMap(dip), 1), &stack), 1);
    EXPECT_NE(stack.throughHole, 0);
    EXPECT_EQ(stack.size, 160000);
    EXPECT_EQ(stack.drill, 80000);
    DB_CloseDesign();
    std::filesystem::remove_all(dir);
}

TEST_F(PadsTest, SymbolItemsAreReadByPosition) {
    const int32_t areas = design::copperAreaSymbol(1);
    const int32_t array = S_SymbolItemArray(areas);
    const int32_t count = OA_GetCount(array);
    ASSERT_GE(count, 3);  // the fixture's triangle of copper
    for (int32_t position = 1; position <= count; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(OA_Object(array, position), position);
        KItemRecord bySymbol{}, byArray{};
        ASSERT_EQ(S_SymbolItem(areas, position, &bySymbol), 1);
        ASSERT_EQ(I_ReadItem(array, position, &byArray), 1);
        EXPECT_EQ(bySymbol.x, byArray.x);
        EXPECT_EQ(bySymbol.y, byArray.y);
        EXPECT_EQ(bySymbol.flags, byArray.flags);
        EXPECT_EQ(bySymbol.link, f_.vcc);
        EXPECT_NE(bySymbol.flags & design::kItemOutline, 0);
    }
    KItemRecord item{};
    EXPECT_EQ(OA_Object(array, 0), 0);
    EXPECT_EQ(OA_Object(array, count + 1), 0);
    EXPECT_EQ(S_SymbolItem(areas, count + 1, &item), 0);
    EXPECT_EQ(S_SymbolItem(777, 1, &item), 0);
}

TEST_F(PadsTest, TheNodeViewIsKeptAndChangesNoReading) {
    const int32_t before = N_SetNodeView(1);
    KNodeRecord node{};
    ASSERT_EQ(N_ReadNode(f_.nodeU2Vcc, &node), 1);
    KEntryRecord entry{};
    ASSERT_EQ(L_ReadEntry(f_.u2, 8, &entry), 1);
    EXPECT_EQ(node.x, entry.x);  // the node sits on its pin
    EXPECT_EQ(node.y, entry.y);
    EXPECT_EQ(N_SetNodeView(before), 1);
}

}  // namespace
}  // namespace qor::kernel::testing
