/*
 * Tests page printing. PrintArea grows the board rectangle to include the shown frames and adds a
 * margin, and EstimatePageTiling counts the pages across and down at a given scale. PageView
 * shifts the setup's view for one page, and PrintPages drives a PrintTarget through messages,
 * drawn pages, page breaks and the end of the document. Recorder logs every call, so the whole
 * order of calls is checked at once.
 */
#include "qor/frontend/print_pages.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace qor::frontend {
namespace {

using testing::ScratchDir;
using testing::UseCatalog;

TEST(PrintArea, BoardJoinedWithShownFramesPlusTheMargin) {
    const KRect board{0, 0, 10000000, 8000000};
    const KRect area = PrintArea(board, {});
    // The margin is 25400 on each side, e.g. the right edge is 10000000 + 25400 = 10025400.
    EXPECT_EQ(area.left, -25400);
    EXPECT_EQ(area.bottom, -25400);
    EXPECT_EQ(area.right, 10025400);
    EXPECT_EQ(area.top, 8025400);
    const KRect labels{-500000, 100, 200, 9000000};
    // Its right and top are below its left and bottom.
    const KRect empty{5, 5, 0, 0};  // nothing shown
    const KRect joined = PrintArea(board, {labels, empty});
    // The labels frame pushes the left edge to -500000 - 25400 = -525400 and the top to 9000000 +
    // 25400.
    EXPECT_EQ(joined.left, -525400);
    EXPECT_EQ(joined.bottom, -25400);
    EXPECT_EQ(joined.right, 10025400);
    EXPECT_EQ(joined.top, 9025400);
}

TEST(PageView, OriginMovesRightPerColumnAndDownPerRow) {
    KPrintSetup setup{};
    setup.view = {2540, 4000, 3000, 1000, 9000, 0x20};
    setup.stepX = 500;
    setup.stepY = 700;
    // The second argument is the row and the third the column: x = 1000 + 3 * 500 = 2500, and y =
    // 9000 - 2 * 700 = 7600 because rows go downward.
    const KViewRecord v = PageView(setup, 2, 3);
    EXPECT_EQ(v.originX, 2500);
    EXPECT_EQ(v.originY, 7600);
    EXPECT_EQ(v.zoom, 2540);
    EXPECT_EQ(v.width, 4000);
    EXPECT_EQ(v.drawFlags, 0x20);
    // Row and column 0 leave the view's origin unchanged.
    EXPECT_EQ(PageView(setup, 0, 0).originY, 9000);
}

TEST(EstimatePageTiling, PagesAtAScale) {
    KPrintSetup setup{};
    setup.pageWidth = 800;  // 8 x 10 inches at 100 dpi
    setup.pageHeight = 1000;
    setup.dotsPerInch = 100;
    // 2540000 units make an inch, so the page is 8 x 10 inches.
    const KRect area{0, 0, 2540000 * 20, 2540000 * 10};  // 20 x 10 inches
    setup.scale = 1000;
    // At scale 1000 the 20 inches need 20 / 8 = 2.5 pages, rounded up to 3, and the 10 inches fit
    // one page.
    EXPECT_EQ(EstimatePageTiling(area, setup).columns, 3);
    EXPECT_EQ(EstimatePageTiling(area, setup).rows, 1);
    setup.scale = 2000;
    // At scale 2000 the area doubles: 40 / 8 = 5 columns and 20 / 10 = 2 rows.
    EXPECT_EQ(EstimatePageTiling(area, setup).columns, 5);
    EXPECT_EQ(EstimatePageTiling(area, setup).rows, 2);
    // 20 inches * 0.4 = 8 inches, one page width exactly, with no extra column.
    setup.scale = 400;  // exactly one page across
    EXPECT_EQ(EstimatePageTiling(area, setup).columns, 1);
    // A scale of 0 fits the whole area on a single page.
    setup.scale = 0;  // fit on one page
    EXPECT_EQ(EstimatePageTiling(area, setup).columns, 1);
    EXPECT_EQ(EstimatePageTiling(area, setup).rows, 1);
}

// DrawPage returns true once the count of drawn pages reaches cancelAt, and PrintPages treats that
// as a cancel. With cancelAt 0 it never matches, because the first page already counts 1.
struct Recorder : PrintTarget {
    void Message(const std::string& text) override { log.push_back("message " + text); }
    bool DrawPage(const KViewRecord& view) override {
        log.push_back("page " + std::to_string(view.originX) + "," + std::to_string(view.originY));
        return ++drawn == cancelAt;
    }
    void NewPage() override { log.push_back("new page"); }
    void EndDocument() override { log.push_back("end"); }
    std::vector<std::string> log;
    int drawn = 0;
    int cancelAt = 0;
};

KPrintSetup TwoByTwo() {
    KPrintSetup setup{};
    setup.columns = 2;
    setup.rows = 2;
    setup.stepX = 10;
    setup.stepY = 20;
    // The view's origin is 0,0, so each page's origin is just its column and row offset.
    setup.view = {100, 50, 50, 0, 0, 0};
    return setup;
}

TEST(PrintPages, RowsThenColumnsWithMessagesAndNoTrailingPage) {
    Recorder r;
    EXPECT_EQ(PrintPages(TwoByTwo(), Analyzer::Thermal, r), 4);
    const std::string printing = "message Thermal Printout ... (<F10> to Cancel)";
    const std::string manager = "message Printer Manager";
    // Each page gets a message, the drawing, a "Printer Manager" message and a page break. Pages
    // go along a row before moving down, and the last page ends the document instead of breaking.
    EXPECT_EQ(r.log, (std::vector<std::string>{printing, "page 0,0", manager, "new page",    //
                                               printing, "page 10,0", manager, "new page",   //
                                               printing, "page 0,-20", manager, "new page",  //
                                               printing, "page 10,-20", manager, "end"}));
}

TEST(PrintPages, CancelEndsTheDocumentAfterThatPage) {
    Recorder r;
    r.cancelAt = 2;
    EXPECT_EQ(PrintPages(TwoByTwo(), Analyzer::Em, r), 2);
    const std::string printing = "message Electromagnetic Analyzer Printout ... (<F10> to Cancel)";
    // After the cancelled second page no manager message or page break follows; the document ends,
    // and 2 pages are counted.
    EXPECT_EQ(r.log, (std::vector<std::string>{printing, "page 0,0", "message Printer Manager",
                                               "new page", printing, "page 10,0", "end"}));
}

TEST(PrintPages, NoPagesStillEndsTheDocumentAndMessagesAreLocalized) {
    Recorder r;
    KPrintSetup none{};
    EXPECT_EQ(PrintPages(none, Analyzer::Thermal, r), 0);
    // With no pages, only the end of the document is sent.
    EXPECT_EQ(r.log, std::vector<std::string>{"end"});

    ScratchDir dir;
    UseCatalog(dir, "39100=Thermodruck ... (<F10> bricht ab)\n");
    EXPECT_EQ(PrintoutMessage(Analyzer::Thermal), "Thermodruck ... (<F10> bricht ab)");
    // The empty catalog is restored before dir is removed.
    UseCatalog(dir, "");
}

}  // namespace
}  // namespace qor::frontend
