// The viewer's window offscreen: traces shown and hidden, cursors by mouse, zoom by key, reload
// when the file is rewritten, exports, and a profile left alone until a setting changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagram_window.h"
#include "fixture.h"

namespace qor::diagram {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes so that CR LF line ends can be compared exactly before and after.
std::string readAll(const fs::path& p) {
    std::ostringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

// rows rows of a driver ramp and a later, slower receiver ramp, 0.1 ns apart.
std::string waveText(int rows) {
    std::string text = "time[s],CLK:U1/3(Drv) [V],CLK:U7/2(Rcv) [V]\r\n";
    for (int k = 0; k < rows; ++k) {
        // The driver ramps from row 10 to row 20 (0.33 V per row). The receiver ramps from row 15
        // to row 35 (0.165 V per row). Both reach 1.65 V 10 rows apart, at 1.5 ns and 2.5 ns,
        // which is the expected 1 ns delay.
        const double drv = k < 10 ? 0 : k >= 20 ? 3.3 : 0.33 * (k - 10);
        const double rcv = k < 15 ? 0 : k >= 35 ? 3.3 : 0.165 * (k - 15);
        char row[96];
        // %.15g gives the same up-to-15-digit general form the simulation writes. The time is
        // written as "kE-10", for example "25E-10".
        std::snprintf(row, sizeof row, "%dE-10, %.15g, %.15g\r\n", k, drv, rcv);
        text += row;
    }
    return text;
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        // The directory name carries the process id, so test processes running at the same time do
        // not share files.
        dir_ = fs::temp_directory_path() / ("qordiagr_window_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        wave_ = dir_ / "BOARDNET.MCR";
        profile_ = dir_ / "qor32.ini";
        std::ofstream(wave_, std::ios::binary) << waveText(60);
        // The profile holds only a foreign section. The window must leave it byte-for-byte
        // unchanged until one of its own settings changes.
        std::ofstream(profile_, std::ios::binary)
            << "[Qor32]\r\nJobDir=" << dir_.string() << "\r\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path wave_;
    fs::path profile_;
};

TEST_F(Window, ShowsTracesCursorsAndMeasurementsWithoutTouchingTheProfile) {
    const std::string profileBefore = readAll(profile_);
    DiagramWindow w(wave_.string(), profile_.string());
    w.resize(1000, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.lastError().isEmpty());
    ASSERT_EQ(w.traceList()->count(), 2);
    EXPECT_EQ(w.traceList()->item(1)->text(), "CLK:U7/2(Rcv) [V]");
    ASSERT_EQ(w.measurementTable()->rowCount(), 2);
    // Column 8 holds the driver-to-receiver delay derived from waveText.
    EXPECT_EQ(w.measurementTable()->item(1, 8)->text(), "1e-09") << "receiver 1 ns later";

    // Hide the receiver.
    w.traceList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w.plotState().visible(1));

    // A click sets cursor 1, a Shift+click cursor 2.
    PlotWidget* plot = w.plot();
    // The test uses the widget's own time-to-pixel mapping, so the clicks hit the intended times
    // at any window size.
    const PlotGeometry g(plot->rect(), w.plotState());
    const QPoint at1(static_cast<int>(g.x(1.5e-9)), plot->height() / 2);
    const QPoint at2(static_cast<int>(g.x(4e-9)), plot->height() / 2);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at1);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, at2);
    ASSERT_TRUE(w.plotState().cursor(0));
    ASSERT_TRUE(w.plotState().cursor(1));
    // The tolerance of half a row (0.05 ns) allows for rounding the click to a whole pixel.
    EXPECT_NEAR(*w.plotState().cursor(0), 1.5e-9, 0.05e-9);
    EXPECT_TRUE(w.cursorLabel()->text().contains("dt = "));
    EXPECT_TRUE(w.cursorLabel()->text().contains("CLK:U1/3(Drv) [V]: v1 = "));
    EXPECT_FALSE(w.cursorLabel()->text().contains("Rcv")) << "hidden traces are not read out";

    // Keys zoom and fit.
    const double width = w.plotState().time().width();
    QTest::keyClick(plot, Qt::Key_Plus);
    // One plus key narrows the visible time span by a factor of 1.25. Home restores the span that
    // fits the whole file.
    EXPECT_NEAR(w.plotState().time().width(), width / 1.25, width * 1e-9);
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_NEAR(w.plotState().time().width(), width, width * 1e-9);
    // Delete clears the cursors; cursor 1 is checked as the example.
    QTest::keyClick(plot, Qt::Key_Delete);
    EXPECT_FALSE(w.plotState().cursor(0));

    // Exports.
    const fs::path png = dir_ / "plot.png";
    const fs::path csv = dir_ / "plot.csv";
    EXPECT_TRUE(w.exportPng(QString::fromStdString(png.string())));
    EXPECT_GT(fs::file_size(png), 1000u);
    EXPECT_TRUE(w.exportCsv(QString::fromStdString(csv.string())));
    const ReadResult back = ReadWaveformFile(csv.string());
    ASSERT_TRUE(back.waveform);
    // The receiver was hidden above, so the CSV holds only the driver column.
    EXPECT_EQ(back.waveform->traces(), 1u) << "only the shown trace";
    EXPECT_EQ(back.waveform->rows(), 60u);
    QString error;
    // Writing into a directory that doesn't exist must fail and name the file in the error.
    EXPECT_FALSE(
        w.exportCsv(QString::fromStdString((dir_ / "missing" / "x.csv").string()), &error));
    EXPECT_TRUE(error.contains("x.csv"));

    // Showing, clicking, zooming and exporting are not settings, so the profile file is untouched.
    EXPECT_EQ(readAll(profile_), profileBefore) << "nothing changed, nothing written";

    // A changed setting is written, alone.
    QAction* grid = nullptr;
    for (QAction* a : w.menuBar()->findChildren<QAction*>()) {
        if (a->text() == "&Grid") grid = a;
    }
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isChecked());
    grid->trigger();
    // Turning the grid off appends only the viewer's own section, with the one changed key, after
    // the existing text.
    EXPECT_EQ(readAll(profile_), profileBefore + "\r\n[QORDIAGR]\r\nGrid=0\r\n");
}

TEST_F(Window, ReloadsWhenTheNextRunRewritesTheFile) {
    DiagramWindow w(wave_.string(), profile_.string());
    ASSERT_EQ(w.waveform().rows(), 60u);
    // The next run writes the file anew, and stops in the middle of a line.
    fs::remove(wave_);
    // Removing the file before writing it again lets the window see the rewrite. The trailing
    // "8.0E-09, 3." has no line end and must be dropped as cut.
    std::ofstream(wave_, std::ios::binary) << waveText(80) << "8.0E-09, 3.";
    // The test waits up to 5 s for the window to notice the rewrite and reload it on its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.waveform().rows() == 80u; }, 5000));
    EXPECT_TRUE(w.waveform().cutLastLine);

    // A file that went away keeps the last data shown and says why.
    fs::remove(wave_);
    // reload() fails on a missing file but keeps the previous 80 rows displayed and names the file
    // in lastError.
    EXPECT_FALSE(w.reload());
    EXPECT_TRUE(w.lastError().contains("BOARDNET.MCR"));
    EXPECT_EQ(w.waveform().rows(), 80u);
}

TEST_F(Window, SnapshotOfAHeaderOnlyFile) {
    // A file with names but no rows must still draw, so the snapshot PNG is written and
    // non-trivial. An empty profile path means no profile is read or written.
    std::ofstream(wave_, std::ios::binary | std::ios::trunc) << "time[s],A:U1/1(Drv) [V]\r\n";
    DiagramWindow w(wave_.string(), "");
    const fs::path png = dir_ / "snap.png";
    EXPECT_TRUE(w.snapshot(QString::fromStdString(png.string())));
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
}  // namespace qor::diagram
