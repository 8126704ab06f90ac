// Drawing calls on the recording and raster surfaces.
#include <QImage>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace qor::kernel::testing {
namespace {

// Colour and style set before G_OpenDC are replayed right after the context opens, then every call
// is recorded as one line in call order; the G_OpenDC line carries the six fields of kView.
TEST(Drawing, CallsReachTheSurfaceExactlyAndTheColourPersists) {
    Recording rec;
    G_SetColor(5);
    G_SetStyle(16);
    ASSERT_EQ(G_OpenDC(rec.surface(), &kView), 1);
    G_Rectangle(10, 20, 30, 40, 0);
    G_Rectangle(50, 60, 70, 80, 0);
    G_SetStyle(32);
    G_Line(1, 2, 3, 4);
    ASSERT_EQ(G_CloseDC(), 1);
    EXPECT_EQ(rec.text(),
              "G_OpenDC 1000 100 100 50000 50000 0\n"
              "G_SetColor 5\nG_SetStyle 16\n"
              "G_Rectangle 10 20 30 40 0\nG_Rectangle 50 60 70 80 0\n"
              "G_SetStyle 32\nG_Line 1 2 3 4\nG_CloseDC\n");
}

// With no open context, drawing and closing return 0; opening fails for a surface handle that was
// never created or for a null view, while G_SetColor still succeeds.
TEST(Drawing, NothingIsDrawnWithoutAContext) {
    G_CloseDC();
    EXPECT_EQ(G_Rectangle(0, 0, 1, 1, 0), 0);
    EXPECT_EQ(G_Line(0, 0, 1, 1), 0);
    EXPECT_EQ(G_CloseDC(), 0);
    EXPECT_EQ(G_OpenDC(987654, &kView), 0);
    EXPECT_EQ(G_OpenDC(G_CreateRecordingSurface(), nullptr), 0);
    EXPECT_EQ(G_SetColor(3), 1) << "the colour is kept for the next context";
}

// kView puts design point (0, 0) at the bottom-left pixel, so x 10000 is column 10 and y
// 10000..20000 covers rows 89..80 counted from the top; palette colour 9 appears as pure red on a
// black background.
TEST(Drawing, RasterMapsDesignUnitsWithYUp) {
    const int32_t s = G_CreateRasterSurface(100, 100);
    ASSERT_GT(s, 0);
    ASSERT_EQ(G_OpenDC(s, &kView), 1);
    G_SetStyle(16);
    G_SetColor(9);
    // Lower-left (10000, 10000), 20000 x 10000: columns 10..29, rows 80..89 (row 0 at the top).
    G_Rectangle(10000, 10000, 20000, 10000, 0);
    G_CloseDC();
    // The process id keeps parallel test runs from sharing the file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("qor_raster_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(G_SaveSurfacePng(s, path.c_str()), 1);
    QImage img(QString::fromStdString(path.string()));
    std::filesystem::remove(path);
    ASSERT_EQ(img.size(), QSize(100, 100));
    const auto rgb = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    // Opposite corners of the rectangle are red; the next three checks sit one pixel outside its
    // right, top and bottom edges.
    EXPECT_EQ(rgb(10, 80), 0xFF0000u);
    EXPECT_EQ(rgb(29, 89), 0xFF0000u);
    EXPECT_EQ(rgb(30, 85), 0x000000u);
    EXPECT_EQ(rgb(15, 79), 0x000000u);
    EXPECT_EQ(rgb(15, 90), 0x000000u);
    // A path in a missing directory fails and leaves no file behind.
    EXPECT_EQ(G_SaveSurfacePng(s, "/nonexistent/dir/x.png"), 0);
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/dir/x.png"));
    EXPECT_EQ(G_SaveSurfacePng(G_CreateRecordingSurface(), path.c_str()), 0)
        << "only raster surfaces save";
    // Deleting a surface twice fails the second time, and a zero width creates no surface.
    EXPECT_EQ(G_DeleteSurface(s), 1);
    EXPECT_EQ(G_DeleteSurface(s), 0);
    EXPECT_EQ(G_CreateRasterSurface(0, 10), 0);
}

// The first sixteen entries are the standard colours, with 16 black and 231 white; the last two
// cases check single entries beyond them.
TEST(Drawing, PaletteStartsWithTheStandardColours) {
    struct Case {
        int32_t index;
        int32_t rgb;
    } cases[] = {{0, 0x000000},  {1, 0x800000},  {4, 0x000080},   {7, 0x808080},   {8, 0xC0C0C0},
                 {9, 0xFF0000},  {10, 0x00FF00}, {11, 0xFFFF00},  {12, 0x0000FF},  {14, 0x00FFFF},
                 {15, 0xFFFFFF}, {16, 0x000000}, {231, 0xFFFFFF}, {222, 0xFFD787}, {223, 0x18202C}};
    for (const auto& c : cases) EXPECT_EQ(G_PaletteRgb(c.index), c.rgb) << c.index;
}

// T_DrawAllRecords with -1 draws the board outline, including the notch edge from (10000000,
// 7000000) to (9000000, 8000000); an unknown trace number returns 0.
TEST_F(KernelTest, OutlineIsDrawnInTheCurrentColour) {
    Recording rec;
    G_SetColor(93);
    G_OpenDC(rec.surface(), &kView);
    ASSERT_EQ(T_DrawAllRecords(-1, 1), 1);
    G_CloseDC();
    const std::string text = rec.text();
    EXPECT_NE(text.find("G_Line 0 0 10000000 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G_Line 10000000 7000000 9000000 8000000\n"), std::string::npos) << text;
    // Searches for any G_SetColor after the one setting 93; finding none shows the outline chose
    // no colour of its own.
    EXPECT_EQ(text.find("G_SetColor", text.find("G_SetColor 93") + 1), std::string::npos)
        << "the outline keeps the caller's colour";
    EXPECT_EQ(T_DrawAllRecords(4242, 1), 0);
}

// Kernel drawing picks its own layer colours: 9 for top, 12 for bottom and 10 for the layer 3
// copper area. It ends by setting the caller's colour 3 and style 32 again, which must be the last
// two recorded lines.
TEST_F(KernelTest, KernelDrawingRestoresTheCallersColourAndStyle) {
    Recording rec;
    G_SetColor(3);
    G_SetStyle(32);
    G_OpenDC(rec.surface(), &kView);
    ASSERT_EQ(T_DrawAllTraceMask(1, 1), 1);
    ASSERT_EQ(L_DrawAllComponents(1), 1);
    ASSERT_EQ(V_DrawAllVias(1), 1);
    ASSERT_EQ(S_DrawSymbol(design::copperAreaSymbol(1), -1, -1), 1);
    EXPECT_NE(rec.text().find("G_SetColor 10\nG_Line 100000 100000 900000 100000\n"),
              std::string::npos)
        << "copper area outline on the inner layer";
    // A package symbol cannot be drawn without a placement, so S_DrawSymbol returns 0.
    EXPECT_EQ(S_DrawSymbol(f_.so8, -1, -1), 0) << "package symbols need a placement";
    const std::string text = rec.text();
    EXPECT_NE(text.find("G_SetColor 9\n"), std::string::npos) << "top layer copper";
    EXPECT_NE(text.find("G_SetColor 12\n"), std::string::npos)
        << "bottom layer copper after the via";
    EXPECT_TRUE(text.ends_with("G_SetColor 3\nG_SetStyle 32\n")) << text.substr(text.size() - 60);
    G_CloseDC();
}

// Pictures with a colour scale show the kernel's copper, outlines and vias in colours of their
// own; the caller's colours and monochrome drawing are left alone.
TEST_F(KernelTest, KernelColoursCanBeShownAsOthers) {
    // Each case maps one kernel colour to another with G_MapKernelColor, draws traces and vias,
    // and checks which colour lines appear. Draw flag 8 gives monochrome, where the mapped colour
    // gives way to 0, and a target of -1 restores the kernel's own colour.
    struct Case {
        const char* what;
        int32_t from, to;
        int32_t viewFlags;
        std::vector<std::string> expected, absent;
    } cases[] = {
        {"top copper", 9, 250, 0, {"G_SetColor 250\n", "G_SetColor 12\n"}, {"G_SetColor 9\n"}},
        {"via", 8, 13, 0, {"G_SetColor 13\nG_Circle 5000000 5000000 30000 1\n"}, {}},
        {"monochrome", 9, 250, 8, {"G_SetColor 0\n"}, {"G_SetColor 250\n"}},
        {"given back", 9, -1, 0, {"G_SetColor 9\n"}, {"G_SetColor 250\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(G_MapKernelColor(c.from, c.to), 1);
        Recording rec;
        G_SetColor(3);
        KViewRecord view = kView;
        view.drawFlags = c.viewFlags;
        G_OpenDC(rec.surface(), &view);
        T_DrawAllTraceMask(1, 1);
        V_DrawAllVias(1);
        G_CloseDC();
        const std::string text = rec.text();
        for (const auto& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << text;
        EXPECT_TRUE(text.find("G_SetColor 3\nG_SetStyle") != std::string::npos)
            << "the caller's colour comes back";
        // Called after every case, so the next case starts without the mapping this one set.
        ASSERT_EQ(G_MapKernelColor(-1, 0), 1);
    }
    // Colour indices run 0..255, so 256 is refused on either side.
    EXPECT_EQ(G_MapKernelColor(256, 1), 0);
    EXPECT_EQ(G_MapKernelColor(1, 256), 0);
}

// T_DrawRecords draws the segments that start at records first..first+count-1 of the VCC trace.
// Record 1 runs from U1 to the bend, record 2 is the quarter arc (90 degrees in 10-degree chords
// gives 9 lines), record 3 is the arc centre, record 4 runs to the via and record 5 runs on the
// bottom layer to U2. 1 + 9 + 0 + 1 + 1 gives the 12 lines of the last case.
TEST_F(KernelTest, DrawRecordsDrawsChosenSegmentsAndArcsWhole) {
    struct Case {
        int32_t first, count;
        std::vector<std::string> expected;  // lines that must be recorded
        size_t lines;                       // G_Line calls in all
    } cases[] = {
        {1, 1, {"G_SetColor 9\nG_Line 1809500 3270000 1809500 4000000 50800\n"}, 1},
        {5, 1, {"G_SetColor 12\nG_Line 5000000 5000000 5730000 3190500 50800\n"}, 1},
        {3, 1, {}, 0},  // an arc-centre record starts no segment of its own
        {2, 1, {"2809500 5000000 50800\n"}, 9},  // a quarter arc in chords of 10 degrees
        {1,
         99,
         {"G_Line 2809500 5000000 5000000 5000000 50800\n",
          "G_Line 5000000 5000000 5730000 3190500 50800\n"},
         12},  // every segment, clipped at the last record
    };
    G_SetStyle(16);  // an earlier test in the same process may have left another style
    for (const auto& c : cases) {
        Recording rec;
        G_SetColor(3);
        G_OpenDC(rec.surface(), &kView);
        ASSERT_EQ(T_DrawRecords(f_.vccTrace, c.first, c.count), 1);
        G_CloseDC();
        const std::string text = rec.text();
        for (const auto& e : c.expected)
            EXPECT_NE(text.find(e), std::string::npos) << c.first << ": " << text;
        // Counts every G_Line occurrence, each search starting one character after the previous
        // hit.
        size_t lines = 0;
        for (size_t at = text.find("G_Line"); at != std::string::npos;
             at = text.find("G_Line", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << c.first;
        // Every case must end with the caller's colour 3 and style 16 set again just before the
        // close.
        EXPECT_TRUE(text.ends_with("G_SetColor 3\nG_SetStyle 16\nG_CloseDC\n"))
            << "the caller's colour is back";
    }
    Recording rec;
    G_OpenDC(rec.surface(), &kView);
    // A first record of 0 and an unknown trace both return 0.
    EXPECT_EQ(T_DrawRecords(f_.vccTrace, 0, 1), 0);
    EXPECT_EQ(T_DrawRecords(4242, 1, 1), 0);
}

// N_DrawNetNodes draws a hollow circle of radius 40000 at each node of the net; an unknown net
// returns 0.
TEST_F(KernelTest, NetNodesAreMarkedInTheCurrentColour) {
    Recording rec;
    G_SetColor(15);
    G_OpenDC(rec.surface(), &kView);
    ASSERT_EQ(N_DrawNetNodes(f_.vcc, -1), 1);
    EXPECT_EQ(N_DrawNetNodes(999, -1), 0);
    G_CloseDC();
    const std::string text = rec.text();
    EXPECT_NE(text.find("G_Circle 1809500 3270000 40000 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G_Circle 5730000 3190500 40000 0\n"), std::string::npos) << text;
    // Finding no G_SetColor after the first circle shows the nodes used the caller's colour 15.
    EXPECT_EQ(text.find("G_SetColor", text.find("G_Circle")), std::string::npos);
}

// In XOR mode, drawing the same line and rectangle twice must leave the image as it was.
TEST(Drawing, ExclusiveOrDrawingTwiceRestoresThePicture) {
    const int32_t s = G_CreateRasterSurface(100, 100);
    G_SetDrawMode(0);
    ASSERT_EQ(G_OpenDC(s, &kView), 1);
    G_SetStyle(16);
    G_SetColor(9);
    G_Rectangle(10000, 10000, 20000, 20000, 0);
    G_SetDrawMode(K_DRAW_XOR);
    EXPECT_EQ(G_GetDrawMode(), K_DRAW_XOR);
    G_SetColor(15);
    for (int i = 0; i < 2; ++i) {
        G_Line(0, 50000, 100000, 50000);
        G_Rectangle(15000, 15000, 10000, 10000, 0);
    }
    G_SetDrawMode(0);
    G_CloseDC();
    const auto path =
        std::filesystem::temp_directory_path() / ("qor_xor_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(G_SaveSurfacePng(s, path.c_str()), 1);
    QImage img(QString::fromStdString(path.string()));
    std::filesystem::remove(path);
    // The red square covers columns 10..29 and rows 70..89, and the XOR rectangle covers columns
    // 15..24 and rows 75..84, so (20, 75) was inverted twice; row 50 holds the y = 50000 line.
    EXPECT_EQ(img.pixel(20, 75) & 0xFFFFFFu, 0xFF0000u) << "the red square is whole again";
    EXPECT_EQ(img.pixel(50, 50) & 0xFFFFFFu, 0x000000u) << "the line is gone again";
    G_DeleteSurface(s);

    // A context opened while XOR is set records that mode when it opens, then records the later
    // switch back to 0.
    Recording rec;
    G_SetDrawMode(K_DRAW_XOR);
    G_OpenDC(rec.surface(), &kView);
    G_SetDrawMode(0);
    G_CloseDC();
    EXPECT_NE(rec.text().find("G_SetDrawMode 12\n"), std::string::npos)
        << "a new context takes the current mode";
    EXPECT_NE(rec.text().find("G_SetDrawMode 0\n"), std::string::npos);
}

// Pads in their copper shapes: a drilled round pad with its hole, a rectangle turned and
// mirrored with its component, an oval, a custom polygon; pad frames draw them all hollow.
TEST_F(KernelTest, PadsAreDrawnInTheirShapesWithTheirComponent) {
    // Closes the fixture board and opens a design of its own, with one turned and mirrored
    // component carrying four pads of different shapes.
    DB_CloseDesign();
    design::DesignBuilder b("Pads");
    const int32_t sym = b.addSymbol("MIX",
                                    {{1, "1", -100000, 0, 0},
                                     {2, "2", 100000, 0, 0},
                                     {3, "3", 0, 200000, 0},
                                     {4, "4", 0, -200000, 0}},
                                    {-300000, -300000, 300000, 300000}, true, 120000);
    b.setPadShape(sym, 1, design::kPadRound, 120000, 120000);
    design::PadStack rect;
    // The comma operator sets several fields in one statement.
    rect.shape = design::kPadRect, rect.widthUnits = 200000, rect.heightUnits = 100000;
    rect.sizeUnits = 200000;
    b.setPad(sym, 2, b.addPadStack(sym, rect));
    design::PadStack oval;
    oval.shape = design::kPadOval, oval.widthUnits = 160000, oval.heightUnits = 80000;
    oval.sizeUnits = 160000;
    b.setPad(sym, 3, b.addPadStack(sym, oval), 90000);
    design::PadStack custom;
    custom.shape = design::kPadPolygon, custom.sizeUnits = 100000;
    custom.outlines = {{{0, 0}, {100000, 0}, {0, 50000}}};
    b.setPad(sym, 4, b.addPadStack(sym, custom));
    // Places J1 at (3000000, 3000000) with device 0, turned by 90000 (90 degrees, as the case
    // comments trace) and mirrored.
    b.addComponent("J1", sym, 0, {3000000, 3000000}, 90000, true);
    b.setOutline({{0, 0}, {6000000, 0}, {6000000, 6000000}, {0, 6000000}});
    const std::string path = (dir_ / "pads.qdb").string();
    std::string error;
    ASSERT_TRUE(design::DesignFile::create(path, b.take(), error)) << error;
    ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();

    // The second case, view flag 0x80, expects style 0, hollow circles and polygons, and no
    // drill-hole circle.
    struct Case {
        int32_t viewFlags;
        std::vector<std::string> expected, absent;
    } cases[] = {
        {0,
         {// pin 1 at (-100000, 0): mirrored to (100000, 0), turned by 90 degrees to (0, 100000)
          "G_SetColor 12\nG_SetStyle 16\nG_Circle 3000000 3100000 60000 1\n"
          "G_SetColor 0\nG_Circle 3000000 3100000 30000 1\nG_SetColor 12\n",
          // pin 2: the rectangle's corners, mirrored and turned with the component
          "G_Polygon 1 3050000 2800000 2950000 2800000 2950000 3000000 3050000 3000000\n",
          // pin 4: the custom ring, placed point by point
          "G_Polygon 1 3200000 3000000 3200000 2900000 3150000 3000000\n"},
         {"G_Rectangle"}},
        {0x80,
         {"G_SetStyle 0\nG_Circle 3000000 3100000 60000 0\n", "G_Polygon 0 3050000 2800000"},
         {"G_Circle 3000000 3100000 30000", "G_Polygon 1"}},
    };
    // Sets a fixed style so the expected lines do not depend on what earlier tests left behind.
    G_SetStyle(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewFlags);
        Recording rec;
        KViewRecord view = kView;
        view.drawFlags = c.viewFlags;
        G_OpenDC(rec.surface(), &view);
        ASSERT_EQ(L_DrawAllComponents(1), 1);
        G_CloseDC();
        const std::string text = rec.text();
        for (const auto& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << text;
        // The oval (pin 3, 160000 x 80000 turned upright on its own, then turned back flat with
        // the component): 18 points around its centre at (2800000, 3000000).
        const size_t ovalAt = text.find("G_Polygon", text.find("G_Polygon") + 1);
        ASSERT_NE(ovalAt, std::string::npos);
        // Only that one line is parsed: the word G_Polygon, the filled flag, then x y pairs.
        std::istringstream in(text.substr(ovalAt, text.find('\n', ovalAt) - ovalAt));
        std::string word;
        int filled = 0;
        in >> word >> filled;
        int32_t x = 0, y = 0, points = 0, left = INT32_MAX, right = INT32_MIN, bottom = INT32_MAX,
                top = INT32_MIN;
        // Counts the points and widens their bounding box with each one.
        while (in >> x >> y)
            ++points, left = std::min(left, x), right = std::max(right, x),
                      bottom = std::min(bottom, y), top = std::max(top, y);
        EXPECT_EQ(points, 18);
        // A width of 160000 and a height of 80000 show that the pad's own 90-degree turn and the
        // component's turn cancel out.
        EXPECT_EQ(right - left, 160000);
        EXPECT_EQ(top - bottom, 80000);
        EXPECT_EQ((left + right) / 2, 2800000);
        EXPECT_EQ((bottom + top) / 2, 3000000);
    }
}

}  // namespace
}  // namespace qor::kernel::testing
