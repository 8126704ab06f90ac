// The batch pictures: layout colours off the heat scale, boards of any shape within the picture,
// the scale bar, part names and the title line.
#include "board_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <set>

#include "qor/design/builder.h"
#include "qor/design/design_file.h"
#include "qor/kernel/kernel.h"
#include "qor/platform/units.h"

namespace fs = std::filesystem;
namespace qd = qor::design;
using namespace qor::apps;

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "board_pictures_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

constexpr int32_t mm(double v) {
    return static_cast<int32_t>(v * qor::units::kUnitsPerMillimetre);
}

// A board of w x h millimetres with copper on the front, the back and an inner layer, a via, a
// copper area and two drilled parts, one on the back.
qd::Design board(double w, double h) {
    qd::DesignBuilder b("Picture board");
    const int32_t dip = b.addSymbol("DIP-2", {{1, "1", -mm(1.27), 0, 0}, {2, "2", mm(1.27), 0, 0}},
                                    {-mm(2), -mm(1), mm(2), mm(1)}, true, mm(1.6));
    b.setPadShape(dip, 1, qd::kPadRound, mm(1.6), mm(1.6));
    const int32_t u7 = b.addComponent("U7", dip, 0, {mm(w / 3), mm(h / 2)}, 45000);
    const int32_t r2 = b.addComponent("R2", dip, 0, {mm(2 * w / 3), mm(h / 2)}, 0, true);
    const int32_t net = b.addNet("N1");
    b.trace(net, 2, mm(0.5))
        .fromNode(b.connect(net, u7, 2))
        .viaTo({mm(w / 2), mm(h / 2)}, 29)
        .toNode(b.connect(net, r2, 1));
    b.addCopperArea(net, 3, {{mm(1), mm(1)}, {mm(w / 4), mm(1)}, {mm(w / 4), mm(h / 4)}});
    b.setOutline({{0, 0}, {mm(w), 0}, {mm(w), mm(h)}, {0, mm(h)}});
    return b.take();
}

class BoardPictures : public ::testing::Test {
  protected:
    BoardPictures() {
        App();
        dir_ = fs::temp_directory_path() /
               ("qor_board_pictures_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~BoardPictures() override {
        setPictureNotes({});
        DB_CloseDesign();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void open(const qd::Design& d) {
        const std::string path = (dir_ / "board.qdb").string();
        fs::remove(path);
        std::string error;
        ASSERT_TRUE(qd::DesignFile::create(path, d, error)) << error;
        ASSERT_EQ(DB_OpenDesign(path.c_str()), 1) << DB_LastError();
    }
    // The layout and outline drawn and saved as PNG.
    QImage picture(int32_t widthPx) {
        const int32_t surface = openBoardSurface(widthPx);
        EXPECT_NE(surface, 0);
        if (!surface) return {};
        drawLayout();
        drawOutline();
        const fs::path png = dir_ / "board.png";
        EXPECT_TRUE(closeAndSave(surface, png));
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    }

    fs::path dir_;
};

QRgb rgb(int32_t colour) {
    return static_cast<QRgb>(G_PaletteRgb(colour)) | 0xFF000000u;
}

// The pixel rectangle holding every pixel of that colour (invalid when there is none).
QRect extentOf(const QImage& image, QRgb colour) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(BoardPictures, LayoutColoursStayOffTheHeatScale) {
    open(board(60, 40));
    const QImage image = picture(600);
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> heat;
    for (const int32_t c : kHeatColours) heat.insert(rgb(c));
    std::set<QRgb> used;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) used.insert(image.pixel(x, y));
    for (const QRgb c : used) EXPECT_FALSE(heat.count(c)) << std::hex << c << " is on the scale";
    EXPECT_TRUE(used.count(rgb(250))) << "front copper in light grey";
    EXPECT_TRUE(used.count(rgb(245))) << "back copper in grey";
    EXPECT_TRUE(used.count(rgb(240))) << "the inner copper area in dark grey";
    EXPECT_TRUE(used.count(rgb(13))) << "the outline in magenta";
    EXPECT_TRUE(used.count(rgb(218))) << "component outlines in pink";
    // The kernel's own colours come back for the windows that draw after the picture.
    const int32_t surface = G_CreateRecordingSurface();
    const KViewRecord view{1000, 100, 100, 0, 0, 0};
    G_OpenDC(surface, &view);
    T_DrawAllTraceMask(1, 1);
    G_CloseDC();
    EXPECT_NE(std::string(G_SurfaceRecording(surface)).find("G_SetColor 9\n"), std::string::npos);
    G_DeleteSurface(surface);
}

// Tall and wide boards fit the picture whole, with the scale band below them.
TEST_F(BoardPictures, BoardsOfAnyShapeFitWhole) {
    struct Case {
        double w, h;
        int32_t widthPx;
        QSize maxSize;
    } cases[] = {
        {100, 80, 1200, {1200, 1200 + 36}},
        {20, 400, 1200, {1200, 1200 + 36}},  // tall: scaled down instead of cut off
        {400, 10, 1200, {1200, 1200 + 36}},  // wide: a low picture
        {10, 10, 300, {300, 300 + 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        open(board(c.w, c.h));
        const QImage image = picture(c.widthPx);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(image.width(), c.maxSize.width());
        EXPECT_LE(image.height(), c.maxSize.height());
        const QRect outline = extentOf(image, rgb(13));
        ASSERT_TRUE(outline.isValid());
        EXPECT_GT(outline.left(), 0);
        EXPECT_GT(outline.top(), 0);
        EXPECT_LT(outline.right(), image.width() - 1);
        EXPECT_LT(outline.bottom(), image.height() - 30) << "the scale band stays free";
        // The board's proportions are kept: one zoom both ways.
        const double ratio = double(outline.width()) / outline.height();
        EXPECT_NEAR(ratio, c.w / c.h, c.w / c.h * 0.1 + 2.0 / outline.height());
        DB_CloseDesign();
    }
}

TEST(ScaleBar, RoundLengthsThatFit) {
    struct Case {
        double unitsPerPixel;
        int32_t maxPixels;
        int32_t lengthUnits, pixels;
        const char* text;
    } cases[] = {
        {10000, 300, mm(20), 200, "20 mm"},  // 0.1 mm per pixel
        {10000, 199, mm(10), 100, "10 mm"},
        {100, 300, mm(0.2), 200, "0.2 mm"},
        {100, 60, mm(0.05), 50, "0.05 mm"},
        {254000, 300, mm(500), 197, "500 mm"},  // 1000 mm would take 394 pixels
        {1, 0, 0, 0, ""},
        {0, 300, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unitsPerPixel) + " / " + std::to_string(c.maxPixels));
        const ScaleBar bar = scaleBarFor(c.unitsPerPixel, c.maxPixels);
        EXPECT_EQ(bar.lengthUnits, c.lengthUnits);
        EXPECT_EQ(bar.pixels, c.pixels);
        EXPECT_EQ(bar.text, c.text);
    }
}

TEST(PictureTexts, TitleLinesAndHottestParts) {
    EXPECT_EQ(thermalTitleLine("pic_programmer", 25, 3.2, 0, 0),
              "pic_programmer \u2013 ambient 25.0 \u00B0C \u2013 3.20 W in all \u2013 natural "
              "convection");
    EXPECT_EQ(thermalTitleLine("b", 40.25, 0, 1, 2),
              "b \u2013 ambient 40.2 \u00B0C \u2013 0.00 W "
              "in all \u2013 forced air 2.0 m/s from the "
              "left");
    EXPECT_NE(thermalTitleLine("b", 25, 1, 3, 0).find("natural convection"), std::string::npos)
        << "a direction without air speed is still natural convection";
    EXPECT_EQ(fieldTitleLine("pp", {"VCC", "VCC_PIC"}, "V/m"),
              "pp \u2013 near field of VCC, VCC_PIC \u2013 V/m");
    const auto hot = hottestParts({{"R1", 30}, {"U3", 87.25}, {"D1", 60}, {"U2", 87.25}}, 3);
    ASSERT_EQ(hot.size(), 3u);
    EXPECT_EQ(hot[0].reference, "U3");
    EXPECT_EQ(hot[0].text, "U3 87.2 \u00B0C");
    EXPECT_EQ(hot[1].reference, "U2") << "equal temperatures keep their order";
    EXPECT_EQ(hot[2].reference, "D1");
    EXPECT_TRUE(hottestParts({}, 5).empty());
}

// The noted parts are framed and named on the board; the title line stands above the picture.
TEST_F(BoardPictures, NotesNameThePartsAndTitleThePicture) {
    open(board(60, 40));
    const QImage plain = picture(600);
    setPictureNotes(
        {"Picture board \u2013 ambient 25.0 \u00B0C", {{"U7", "U7 80.0 \u00B0C"}, {"NOPE", ""}}});
    const QImage named = picture(600);
    ASSERT_EQ(named.size(), plain.size());
    // White pixels of the frame and the name around U7 (a third across, half way up the board).
    const QRect white = extentOf(named, rgb(15));
    ASSERT_TRUE(white.isValid());
    EXPECT_LT(white.left(), named.width() / 2);
    int whiteNearU7 = 0, whiteBefore = 0;
    for (int y = 0; y < named.height() - 36; ++y)
        for (int x = named.width() / 5; x < named.width() / 2; ++x) {
            whiteNearU7 += named.pixel(x, y) == rgb(15);
            whiteBefore += plain.pixel(x, y) == rgb(15);
        }
    EXPECT_GT(whiteNearU7, whiteBefore + 40) << "a frame and a name were drawn";

    const fs::path png = dir_ / "board.png";
    ASSERT_TRUE(
        addLegend(png, "Board temperature", scaleLegend(kHeatColours, 25, 1, "\u00B0C", 1)));
    const QImage legend(QString::fromStdString(png.string()));
    EXPECT_EQ(legend.width(), named.width() + 250);
    EXPECT_GE(legend.height(), named.height() + 32) << "a band for the title line";
    int titlePixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < named.width(); ++x) titlePixels += qGray(legend.pixel(x, y)) > 128;
    EXPECT_GT(titlePixels, 50);

    setPictureNotes({});
    ASSERT_TRUE(closeAndSave(openBoardSurface(600), png));
    ASSERT_TRUE(addLegend(png, "t", {}));
    EXPECT_EQ(QImage(QString::fromStdString(png.string())).height(), plain.height())
        << "no title band without a title line";
}

// The scale bar under the board: white, its length the one scaleBarFor gives.
TEST_F(BoardPictures, ScaleBarStandsUnderTheBoard) {
    open(board(100, 50));
    const QImage image = picture(1000);
    const QRect band(0, image.height() - 36, image.width(), 36);
    int longest = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width() / 2; ++x) {
            run = image.pixel(x, y) == rgb(15) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    // 100 mm board with its 5 % margin in 1000 pixels: 0.105 mm per pixel; within a quarter of
    // the width the bar is 20 mm.
    const ScaleBar expected = scaleBarFor(10500, 250);
    EXPECT_EQ(expected.text, "20 mm");
    EXPECT_NEAR(longest, expected.pixels, 3);
}

}  // namespace
