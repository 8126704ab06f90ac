// Printing to PDF files, the printer set-up, the print-scale dialog and the clipboard copy.
#include "qor/widgets/printing.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSpinBox>
#include <optional>

#include "fixture.h"
#include "qor/kernel/print.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/picture_source.h"

namespace qor::widgets {
namespace {

using testing::App;
using testing::LoadedFrame;

// The pages of a PDF file: its "/Type /Page" objects (not the "/Type /Pages" tree).
int PdfPages(const std::filesystem::path& file) {
    // Reads the whole file as bytes so the page markers can be counted in the raw PDF text.
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    // Each hit of "/Type /Page" is also the prefix of "/Type /Pages", so the 12-character compare
    // drops the page-tree objects; restarting at at + 1 moves past the current hit.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// A set-up of columns x rows pages over the top-left page's view.
std::function<int32_t(int32_t, const KRect&, KPrintSetup&)> Tiling(int columns, int rows,
                                                                   std::vector<KRect>* areas) {
    // Copies columns, rows and the areas pointer into the set-up, so any vector passed in must
    // outlive the Print call. Returning 1 accepts the set-up; a set-up returning 0 prints nothing,
    // as the cancelled-setup test shows.
    return [=](int32_t surface, const KRect& area, KPrintSetup& setup) {
        // Checks that the set-up is only called with a surface and a page that already has a size
        // and resolution.
        EXPECT_NE(surface, 0);
        EXPECT_GT(setup.pageWidth, 0);
        EXPECT_GT(setup.dotsPerInch, 0);
        // Records the area passed in, so a test can check what region the window asked to print.
        if (areas) areas->push_back(area);
        setup.columns = columns;
        setup.rows = rows;
        setup.stepX = 5000000;
        setup.stepY = 4000000;
        setup.view = {20000, setup.pageWidth, setup.pageHeight, 2500000, 6000000, 0x20};
        return int32_t{1};
    };
}

// Sends the printer's output to a PDF file, so page counts and file sizes can be checked without a
// real printer.
void PdfPrinter(QPrinter& printer, const std::filesystem::path& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
}

// What the window prints and copies, as a test sets it; each part left unset is the window's own.
class TestPictures : public PictureSource {
  public:
    // Keeps a reference to the window, so the window must outlive this source.
    explicit TestPictures(MainFrame& frame) : frame_(frame) {}
    void DrawPrintedPicture() override {
        // With drawNothing set, the printed page gets no drawing, which gives a baseline file size
        // to compare against.
        if (!drawNothing) frame_.view()->DrawPicture(true);
    }
    std::vector<KRect> ShownFrames() const override {
        // An unset frames list falls back to the window's own shown frames.
        return frames ? *frames : frame_.ShownFrames();
    }
    QImage ScreenPicture() override {
        if (screen) return *screen;
        // Repaints the view first so its picture is up to date before it is copied.
        frame_.view()->Repaint();
        return frame_.view()->picture();
    }

    std::optional<std::vector<KRect>> frames;
    bool drawNothing = false;
    std::optional<QImage> screen;

  private:
    MainFrame& frame_;
};

class PrintingTest : public LoadedFrame {};

TEST_F(PrintingTest, PagesOfTheTilingGoToThePdfWithTheDrawingOnEach) {
    App();
    // The 3 x 2 tiling gives six pages, and the draw callback must run once for each of them.
    Printing printing(frontend::Analyzer::Thermal);
    printing.scaleSetup = Tiling(3, 2, nullptr);
    std::vector<std::string> lines;
    printing.message = [&lines](const std::string& m) { lines.push_back(m); };
    int drawn = 0;
    const auto draw = [&drawn] {
        ++drawn;
        G_SetColor(15);
        G_SetStyle(1);
        G_Rectangle(0, 0, 5000000, 4000000, 0);
        G_Line(0, 0, 10000000, 8000000);
    };
    QPrinter printer(QPrinter::HighResolution);
    const auto file = dir() / "six.pdf";
    PdfPrinter(printer, file);
    // Print returns the number of pages it printed: 3 columns x 2 rows = 6.
    EXPECT_EQ(printing.Print(printer, {0, 0, 10000000, 8000000}, draw, nullptr), 6);
    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(PdfPages(file), 6);
    // Twelve messages are expected for six pages; only the first two are checked by text.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Thermal Printout ... (<F10> to Cancel)");
    EXPECT_EQ(lines[1], "Printer Manager");
}

TEST_F(PrintingTest, CancelAfterTheFirstPageEndsTheDocument) {
    App();
    Printing printing(frontend::Analyzer::Em);
    printing.scaleSetup = Tiling(2, 2, nullptr);
    // Cancel is always requested, so printing stops after the first of the four tiled pages and
    // closes the document with one page.
    printing.cancelRequested = [] { return true; };
    QPrinter printer(QPrinter::HighResolution);
    const auto file = dir() / "cancelled.pdf";
    PdfPrinter(printer, file);
    EXPECT_EQ(printing.Print(
                  printer, {0, 0, 1000, 1000}, [] { G_Line(0, 0, 1000, 1000); }, nullptr),
              1);
    EXPECT_EQ(PdfPages(file), 1);
}

TEST_F(PrintingTest, ACancelledScaleSetupPrintsNothing) {
    App();
    Printing printing(frontend::Analyzer::Thermal);
    // A scale set-up that returns 0 stands for a cancelled dialog.
    printing.scaleSetup = [](int32_t, const KRect&, KPrintSetup&) { return int32_t{0}; };
    QPrinter printer(QPrinter::HighResolution);
    const auto file = dir() / "none.pdf";
    PdfPrinter(printer, file);
    int drawn = 0;
    EXPECT_EQ(printing.Print(
                  printer, {0, 0, 1, 1}, [&drawn] { ++drawn; }, nullptr),
              0);
    EXPECT_EQ(drawn, 0);
    // A cancelled set-up opens no document, so no PDF file is created at all.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PrintingTest, SetupKeepsCopiesAndOrientationUnlessCancelled) {
    App();
    Printing printing(frontend::Analyzer::Thermal);
    EXPECT_EQ(printing.copies(), 1);
    const QPageLayout::Orientation initial = printing.orientation();
    const QPageLayout::Orientation other =
        initial == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    // An accepted dialog writes its copy count and orientation back into the stored values.
    printing.runSetupDialog = [other](QPrinter& p, QWidget*) {
        EXPECT_EQ(p.copyCount(), 1);
        p.setCopyCount(3);
        p.setPageOrientation(other);
        return true;
    };
    EXPECT_TRUE(printing.Setup(nullptr));
    EXPECT_EQ(printing.copies(), 3);
    EXPECT_EQ(printing.orientation(), other);
    // A rejected dialog opens on the stored count of 3, and its change to 7 is thrown away.
    printing.runSetupDialog = [](QPrinter& p, QWidget*) {
        EXPECT_EQ(p.copyCount(), 3) << "the dialog opens on the stored values";
        p.setCopyCount(7);
        return false;
    };
    EXPECT_FALSE(printing.Setup(nullptr));
    EXPECT_EQ(printing.copies(), 3);
    EXPECT_EQ(printing.orientation(), other);

    // Printing applies them.
    printing.scaleSetup = Tiling(1, 1, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer, dir() / "applied.pdf");
    // Print applies the stored copies and orientation to the printer it is given, not only to its
    // own printer.
    printing.Print(
        printer, {0, 0, 1, 1}, [] {}, nullptr);
    EXPECT_EQ(printer.pageLayout().orientation(), other);
    EXPECT_EQ(printer.copyCount(), 3);
}

TEST_F(PrintingTest, TheMainWindowPrintsTheBoardAreaWithItsMargin) {
    Load();
    std::vector<KRect> areas;
    frame().printing().scaleSetup = Tiling(2, 1, &areas);
    TestPictures pictures(frame());
    // A shown frame reaching left of the board widens the printed area on that side.
    pictures.frames = std::vector<KRect>{{-1000000, 0, 0, 100}};
    frame().SetPictureSource(&pictures);
    QPrinter printer(QPrinter::HighResolution);
    const auto file = dir() / "board.pdf";
    PdfPrinter(printer, file);
    EXPECT_EQ(frame().PrintPicture(printer), 2);
    EXPECT_EQ(PdfPages(file), 2);
    ASSERT_EQ(areas.size(), 1u);
    const KRect& board = areas[0];
    // The printed area is the board joined with the shown frames, plus a margin of 25400 on each
    // side; for example, the left edge is -1000000 - 25400 = -1025400.
    EXPECT_EQ(board.left, -1000000 - 25400) << "joined with the shown frames";
    EXPECT_EQ(board.bottom, -25400);
    EXPECT_EQ(board.right, 10000000 + 25400);
    EXPECT_EQ(board.top, 8000000 + 25400);
}

// The pages hold the view's own drawing of the board: the same print with nothing drawn is a
// fraction of the size.
TEST_F(PrintingTest, ThePrintedPageHoldsTheBoardAsTheViewDrawsIt) {
    Load();
    frame().printing().scaleSetup = Tiling(1, 1, nullptr);
    // Returns the size of each PDF file, so a print with a drawing can be compared with a print
    // without one.
    const auto printTo = [this](const char* name) {
        QPrinter printer(QPrinter::HighResolution);
        const auto file = dir() / name;
        PdfPrinter(printer, file);
        EXPECT_EQ(frame().PrintPicture(printer), 1);
        return std::filesystem::file_size(file);
    };
    const auto board = printTo("board.pdf");
    TestPictures pictures(frame());
    pictures.drawNothing = true;
    frame().SetPictureSource(&pictures);
    const auto empty = printTo("empty.pdf");
    // The 4000-byte threshold stands for the drawing's content; an empty page would give a file
    // about the size of the baseline.
    EXPECT_GT(board, empty + 4000) << board << " bytes against " << empty;
}

TEST_F(PrintingTest, FileMenuItemsAndCopyScreen) {
    Load();
    QMenu* file = frame().findChild<QMenu*>("M_File");
    ASSERT_NE(file, nullptr);
    QStringList names;
    for (QAction* a : file->actions()) names << a->objectName();
    // Only the first three entries and the last one are fixed; any entries in between are not
    // checked.
    EXPECT_EQ(names.mid(0, 3), (QStringList{"M_PrinterSetup", "M_Print", "M_CopyScreen"}));
    EXPECT_EQ(names.last(), "M_Exit");
    QAction* copy = frame().findChild<QAction*>("M_CopyScreen");
    EXPECT_EQ(copy->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(copy->property("tag").toString(), "99492");
    QAction* print = frame().findChild<QAction*>("M_Print");
    // Showing the menu enables Print only when printers are present.
    emit file->aboutToShow();
    EXPECT_EQ(print->isEnabled(), MainFrame::PrintersPresent());

    QImage red(12, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    TestPictures pictures(frame());
    // The overridden screen picture is a 12 x 8 red image, so the clipboard must receive exactly
    // that size and colour.
    pictures.screen = red;
    frame().SetPictureSource(&pictures);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(12, 8));
    EXPECT_EQ(copied.pixelColor(3, 3), QColor(Qt::red));

    // With no source set, the copy falls back to the view itself, so the clipboard image has the
    // view's size.
    frame().SetPictureSource(nullptr);  // the drawing area itself
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(frame().CopyScreen());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), frame().view()->size());
    // A null image is refused, and the copy returns false.
    EXPECT_FALSE(CopyPictureToClipboard(QImage()));
}

TEST(PrintScaleDialog, ScaleFitAndPages) {
    App();
    KPrintSetup setup{};
    setup.pageWidth = 800;
    setup.pageHeight = 1000;
    setup.dotsPerInch = 100;
    // A scale of 0 opens the dialog in fit-to-one-page mode, giving a single page.
    setup.scale = 0;
    const KRect area{0, 0, 2540000 * 20, 2540000 * 10};
    PrintScaleDialog dialog(area, setup);
    auto* fit = dialog.findChild<QCheckBox*>("FitOnePage");
    auto* scale = dialog.findChild<QSpinBox*>("ScaleValue");
    auto* pages = dialog.findChild<QLabel*>("PagesCount");
    ASSERT_TRUE(fit && scale && pages);
    EXPECT_TRUE(fit->isChecked());
    EXPECT_EQ(dialog.scale(), 0);
    EXPECT_EQ(pages->text(), "Pages: 1 x 1 = 1");
    fit->setChecked(false);
    // The spin box shows one tenth of the scale, so 200 becomes 2000. With 2540000 units per inch,
    // the area is 20 x 10 inches and the page is 800/100 x 1000/100 = 8 x 10 inches; at 200 that
    // gives 40/8 = 5 columns and 20/10 = 2 rows.
    scale->setValue(200);
    EXPECT_EQ(dialog.scale(), 2000);
    EXPECT_EQ(pages->text(), "Pages: 5 x 2 = 10");

    // Behind the kernel's call: an accepted dialog sets the scale, a cancelled one leaves it.
    KPrintSetup asked = setup;
    asked.scale = 500;
    // A cancelled dialog leaves the caller's scale unchanged even after its spin box was edited.
    EXPECT_FALSE(RunPrintScaleDialog(area, asked, [](PrintScaleDialog& d) {
        d.findChild<QSpinBox*>("ScaleValue")->setValue(300);
        return false;
    }));
    EXPECT_EQ(asked.scale, 500);
    // A stored scale of 500 opens the dialog with fit unchecked and the spin box at 50; accepting
    // it with 300 stores 3000.
    EXPECT_TRUE(RunPrintScaleDialog(area, asked, [](PrintScaleDialog& d) {
        EXPECT_FALSE(d.findChild<QCheckBox*>("FitOnePage")->isChecked());
        EXPECT_EQ(d.findChild<QSpinBox*>("ScaleValue")->value(), 50) << "the proposed scale";
        d.findChild<QSpinBox*>("ScaleValue")->setValue(300);
        return true;
    }));
    EXPECT_EQ(asked.scale, 3000);
    // Installs a hook that always cancels, then clears the kernel's hook, so later tests find no
    // scale dialog set.
    InstallPrintScaleDialog([](PrintScaleDialog&) { return false; });
    kernel::setPrintScaleDialog({});
}

}  // namespace
}  // namespace qor::widgets
