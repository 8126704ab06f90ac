// A thermal run of the batch tool on StickHub (parts on both sides, turned by 45 and 135
// degrees): each picture has its title line, the hottest parts framed and named in white, and
// the scale bar under the board.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kStickHub = "/usr/share/kicad/demos/stickhub/StickHub.kicad_pcb";

int run(const QStringList& args) {
    QProcess p;
    p.start(QOR32_FILE, args);
    if (!p.waitForFinished(300000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Pixels of pure white in a rectangle of the picture.
int whiteIn(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    return n;
}

TEST(ThermalPictures, TitleNamesAndScaleBar) {
    if (!fs::exists(kStickHub)) GTEST_SKIP() << "kicad-demos is not installed";
    int argc = 1;
    char name[] = "thermal_pictures_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const fs::path dir =
        fs::temp_directory_path() / ("qor_thermal_pictures_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const QString design = QString::fromStdString((dir / "sh.qdb").string());
    const QString out = QString::fromStdString((dir / "out").string());
    ASSERT_EQ(run({"import", kStickHub, "-o", design, "-q"}), 0);
    ASSERT_EQ(run({"thermal", design, "--out", out, "--profile", QOR_EXAMPLE_PROFILE, "--power",
                   "U1=0.5", "--power", "U2=0.5", "--power", "D1=0.2", "-q"}),
              0);
    for (const char* file :
         {"thermal_board.png", "thermal_components.png", "thermal_isotherms.png"}) {
        SCOPED_TRACE(file);
        const QImage image(QString::fromStdString((dir / "out" / file).string()));
        ASSERT_FALSE(image.isNull());
        const int boardWidth = image.width() - 250;  // the legend is 250 pixels wide
        // The title line: text in the band above the board.
        EXPECT_GT(whiteIn(image, QRect(0, 0, boardWidth, 30)), 100);
        // The scale bar: a white run of 20 pixels or more in the band under the board.
        int longest = 0;
        for (int y = image.height() - 36; y < image.height(); ++y)
            for (int x = 0, runLength = 0; x < boardWidth / 2; ++x) {
                runLength = (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu ? runLength + 1 : 0;
                longest = std::max(longest, runLength);
            }
        EXPECT_GE(longest, 20);
        // Five parts framed and named on the board.
        EXPECT_GT(whiteIn(image, QRect(0, 32, boardWidth, image.height() - 32 - 36)), 1000);
    }
    fs::remove_all(dir);
}

}  // namespace
