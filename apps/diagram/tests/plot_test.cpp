// The plot without a window: ranges, zoom and pan, cursors and their read-out, the picture, the
// CSV export and the settings in the profile.
#include "plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"
#include "qor/platform/testing/comma_locale.h"
#include "report.h"
#include "settings.h"
#include "waveform.h"

namespace qor::diagram {
namespace {

Waveform twoTraces() {
    // a: 0 V until 1 ns, ramp to 2 V at 2 ns; b: constant -1 V; 0.1 ns rows up to 5 ns.
    std::string text = "time[s],a [V],b [V]\r\n";
    for (int k = 0; k <= 50; ++k) {
        const double a = k <= 10 ? 0 : k >= 20 ? 2 : 0.2 * (k - 10);
        char row[80];
        std::snprintf(row, sizeof row, "%dE-10, %.17g, -1\r\n", k, a);
        text += row;
    }
    return *ParseWaveform(text).waveform;
}

TEST(PlotState, FitZoomAndPan) {
    const Waveform w = twoTraces();
    PlotState s;
    s.setWaveform(w, false);
    EXPECT_DOUBLE_EQ(s.time().low, 0);
    EXPECT_DOUBLE_EQ(s.time().high, 5e-9);
    EXPECT_NEAR(s.value().low, -1 - 0.15, 1e-12) << "5 % margin of the 3 V range";
    EXPECT_NEAR(s.value().high, 2 + 0.15, 1e-12);

    // Hiding a trace refits to the rest.
    s.setVisible(1, false);
    s.fitValues(w);
    EXPECT_NEAR(s.value().low, -0.1, 1e-12);
    s.setVisible(1, true);

    // Zoom keeps the anchor in place; zooming out again restores the range.
    s.zoomTime(0.5, 1e-9);
    EXPECT_NEAR(s.time().low, 0.5e-9, 1e-21);
    EXPECT_NEAR(s.time().high, 3e-9, 1e-21);
    s.zoomTime(2, 1e-9);
    EXPECT_NEAR(s.time().high, 5e-9, 1e-21);
    s.pan(0.1, 0);
    EXPECT_NEAR(s.time().low, 0.5e-9, 1e-21);
    // Refused: zero, negative and non-finite factors; spans below the least width are widened.
    for (const double bad : {0.0, -1.0, double(INFINITY), double(NAN)}) s.zoomTime(bad, 1e-9);
    EXPECT_NEAR(s.time().low, 0.5e-9, 1e-21);
    s.setValue({1, 1});
    EXPECT_GT(s.value().width(), 0);
    for (int k = 0; k < 2000; ++k) s.zoomValue(0.5, 1.0);
    EXPECT_GT(s.value().width(), 0) << "never zoomed to nothing";
    EXPECT_TRUE(std::isfinite(s.value().low));

    // A reload whose data meet the view keeps it; one that does not refits.
    s.setTime({1e-9, 2e-9});
    s.setWaveform(w, true);
    EXPECT_EQ(s.time().low, 1e-9);
    s.setTime({1, 2});
    s.setWaveform(w, true);
    EXPECT_EQ(s.time().high, 5e-9);

    // Nothing to show: a header-only file and a single row still give ranges with width.
    const Waveform empty = *ParseWaveform("time[s],a\r\n").waveform;
    s.setWaveform(empty, false);
    EXPECT_GT(s.time().width(), 0);
    const Waveform single = *ParseWaveform("time[s],a\r\n1e-9, 3\r\n").waveform;
    s.setWaveform(single, false);
    EXPECT_GT(s.time().width(), 0);
    EXPECT_GT(s.value().width(), 0);
}

TEST(PlotState, CursorReadoutGivesTimesValuesAndDifferences) {
    const Waveform w = twoTraces();
    PlotState s;
    s.setWaveform(w, false);
    EXPECT_TRUE(CursorReadout(w, s).empty());
    s.setCursor(0, 1.5e-9);
    std::vector<std::string> lines = CursorReadout(w, s);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "t1 = 1.5ns");
    EXPECT_EQ(lines[1], "a [V]: v1 = 1");
    EXPECT_EQ(lines[2], "b [V]: v1 = -1");
    s.setCursor(1, 1.75e-9);
    s.setVisible(1, false);
    lines = CursorReadout(w, s);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "t2 = 1.75ns");
    EXPECT_EQ(lines[2], "dt = 250ps");
    EXPECT_EQ(lines[3], "1/dt = 4GHz");
    EXPECT_EQ(lines[4], "a [V]: v1 = 1 v2 = 1.5 dv = 500m");
}

TEST(PlotRender, DrawsTracesAndSurvivesEmptyData) {
    App();
    const Waveform w = twoTraces();
    PlotState s;
    s.setWaveform(w, false);
    PlotStyle style;
    QImage image(640, 400, QImage::Format_ARGB32);
    {
        QPainter p(&image);
        RenderPlot(p, image.rect(), w, s, style);
    }
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    EXPECT_TRUE(colours.contains(style.traceColour(0).rgb()));
    EXPECT_TRUE(colours.contains(style.traceColour(1).rgb()));

    // Hidden traces are not drawn.
    s.setVisible(1, false);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        RenderPlot(p, image.rect(), w, s, style);
    }
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y) {
        for (int x = 0; x < image.width() && !found; ++x) {
            found = image.pixel(x, y) == style.traceColour(1).rgb();
        }
    }
    EXPECT_FALSE(found);

    // Header only, a tiny picture, a huge zoom: no fault.
    const Waveform empty = *ParseWaveform("time[s]\r\n").waveform;
    PlotState e;
    e.setWaveform(empty, false);
    for (const QSize size : {QSize(640, 400), QSize(3, 3)}) {
        QImage small(size, QImage::Format_ARGB32);
        QPainter p(&small);
        RenderPlot(p, small.rect(), empty, e, style);
        RenderPlot(p, small.rect(), w, s, style);
    }
    s.setTime({1.5e-9, 1.5e-9 + 1e-25});
    QPainter p(&image);
    RenderPlot(p, image.rect(), w, s, style);
}

TEST(PlotTicks, OneTwoFiveSteps) {
    EXPECT_EQ(Ticks({0, 1}, 5), (std::vector<double>{0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}));
    EXPECT_EQ(Ticks({-1e-9, 4e-9}, 5).size(), 6u);
    EXPECT_TRUE(Ticks({1, 1}, 5).empty());
    EXPECT_TRUE(Ticks({0, INFINITY}, 5).empty());
    EXPECT_EQ(EngText(1.5e-9), "1.5n");
    EXPECT_EQ(EngText(-0.25), "-250m");
    EXPECT_EQ(EngText(0), "0");
}

TEST(Export, CsvOfTheShownPartReadsBack) {
    const Waveform w = twoTraces();
    PlotState s;
    s.setWaveform(w, false);
    s.setTime({1e-9, 2e-9});
    s.setVisible(1, false);
    const std::string csv = CsvText(w, s);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "time[s],a [V]\r");
    const Waveform back = *ParseWaveform(csv).waveform;
    EXPECT_EQ(back.traces(), 1u);
    EXPECT_EQ(back.rows(), 11u) << "1 ns to 2 ns in 0.1 ns";
    EXPECT_EQ(back.skippedRows, 0u);
    EXPECT_DOUBLE_EQ(back.values[0][5], 1.0);

    Waveform quoted;
    quoted.names = {"x,y", "say \"hi\""};
    quoted.values = {{}, {}};
    PlotState q;
    q.setWaveform(quoted, false);
    EXPECT_EQ(CsvText(quoted, q), "time[s],\"x,y\",\"say \"\"hi\"\"\"\r\n");
}

// A German desktop gives the viewer a decimal comma; the exported CSV, the measurement table and
// the axis labels keep the point, so the CSV reads back and other programs read it too.
TEST(Export, TextsIgnoreACommaDecimalLocale) {
    const Waveform w = twoTraces();
    PlotState s;
    s.setWaveform(w, false);
    const std::string csv = CsvText(w, s);
    const std::string report = MeasurementReport(w, 0);
    ASSERT_NE(csv.find("\r\n1.1e-09,0.2,-1\r\n"), std::string::npos) << csv;
    const std::vector<double> readBack = ParseWaveform(csv).waveform->values[0];
    for (const auto source :
         {locale_test::CommaLocale::Source::Named, locale_test::CommaLocale::Source::Environment}) {
        locale_test::CommaLocale comma(source);
        if (!comma.active()) return;
        EXPECT_EQ(CsvText(w, s), csv);
        EXPECT_EQ(MeasurementReport(w, 0), report);
        EXPECT_EQ(EngText(2.5e-9), "2.5n");
        EXPECT_EQ(ParseWaveform(csv).waveform->values[0], readBack);
    }
}

class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qordiagr_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "qor32.ini").string();
        std::ofstream(path_) << "; suite profile\r\n[Qor32]\r\nJobDir=/job\r\n[QORDIAGR]\r\n"
                                "Grid=0\r\nColor#1=16711680\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string text() const {
        std::ostringstream s;
        s << std::ifstream(path_).rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(ProfileFile, SettingsAreReadAndOnlyAChangedOneIsWritten) {
    const std::string before = text();
    const ViewerSettings s = ReadSettings(path_, 3);
    EXPECT_FALSE(s.grid);
    EXPECT_FALSE(s.points);
    EXPECT_TRUE(s.autoReload);
    ASSERT_EQ(s.traceColours.size(), 3u);
    EXPECT_FALSE(s.traceColours[0].isValid()) << "default palette";
    EXPECT_EQ(s.traceColours[1], QColor(255, 0, 0));
    EXPECT_EQ(text(), before) << "reading writes nothing";

    ASSERT_TRUE(WritePoints(path_, true));
    ASSERT_TRUE(WriteTraceColour(path_, 2, QColor(0, 0, 255)));
    const ViewerSettings again = ReadSettings(path_, 3);
    EXPECT_TRUE(again.points);
    EXPECT_EQ(again.traceColours[2], QColor(0, 0, 255));
    EXPECT_NE(text().find("JobDir=/job"), std::string::npos) << "other sections kept";

    // Without a profile: defaults, and nothing is written.
    const ViewerSettings none = ReadSettings("", 2);
    EXPECT_TRUE(none.grid);
    EXPECT_FALSE(WriteGrid("", false));
}

}  // namespace
}  // namespace qor::diagram
