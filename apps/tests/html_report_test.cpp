// The thermal command's HTML page: self-contained, escaped, sortable, with the limit check.
#include "html_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace qor::cli {
namespace {

namespace fs = std::filesystem;

// Sample data with characters that need escaping (<, >, &) and a comma inside a component name,
// plus two pictures.
HtmlReport Report() {
    HtmlReport r;
    r.design = "demo <rev A>";
    r.parameters = {{"Ambient", "25.0 \u00B0C"}, {"Raster step", "0.254 mm"}};
    r.boardMinC = 25.5;
    r.boardMaxC = 71.25;
    r.components = {{"U1", "LM7805", 1.2, 61.5, 80.25}, {"R1,A", "R&0603", 0.01, 30, 30.5}};
    r.pictures = {{"Board temperature", "board.png"}, {"Isotherms", "iso.png"}};
    return r;
}

TEST(HtmlReportTest, PageIsSelfContainedEscapedAndSortable) {
    // The picture bytes are passed in directly and embedded as base64 data URIs, in the order of
    // r.pictures.
    const std::string page = HtmlReportPage(Report(), {"\x89PNG", "ab"});
    EXPECT_NE(page.find("<title>Thermal report: demo &lt;rev A&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<td>R1,A</td><td>R&amp;0603</td>"), std::string::npos);
    EXPECT_NE(page.find("src=\"data:image/png;base64,iVBORw==\""), std::string::npos);
    EXPECT_NE(page.find("src=\"data:image/png;base64,YWI=\""), std::string::npos);
    EXPECT_NE(page.find("class=\"sortable\""), std::string::npos);
    EXPECT_NE(page.find("<th data-type=\"number\">Junction"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"n\">80.25</td>"), std::string::npos);
    EXPECT_NE(page.find("Board from 25.50 to 71.25"), std::string::npos);
    // The limit paragraph appears only when limitChecked is set.
    EXPECT_EQ(page.find("id=\"limit\""), std::string::npos) << "no limit asked for";
    // Nothing is fetched: no address outside the page.
    EXPECT_FALSE(std::regex_search(page, std::regex(R"((src|href)\s*=\s*"(https?:|//))")));
    EXPECT_EQ(page.find("http"), std::string::npos);
}

// At 75 °C only U1 (80.25) is above, so it is named and its row gets the "over" class; at 90 °C
// every junction passes.
TEST(HtmlReportTest, LimitCheckNamesTheHotJunctions) {
    HtmlReport r = Report();
    r.limitChecked = true;
    r.limitC = 75;
    std::string page = HtmlReportPage(r, {});
    EXPECT_NE(page.find("class=\"fail\">1 junction is above 75.0 \u00B0C: U1</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr class=\"over\"><td>U1</td>"), std::string::npos);
    r.limitC = 90;
    page = HtmlReportPage(r, {});
    EXPECT_NE(page.find("class=\"pass\">Every junction is at or below 90.0 \u00B0C."),
              std::string::npos);
}

// WriteHtmlReport reads the pictures from their paths: a missing one fails with its name and
// leaves no page, and after a success no ".part" file remains.
TEST(HtmlReportTest, WritesWholeOrNothing) {
    const fs::path dir = fs::temp_directory_path() / ("qor_html_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    HtmlReport r = Report();
    r.pictures = {{"Board temperature", dir / "board.png"}};
    std::string error;
    EXPECT_FALSE(WriteHtmlReport(dir / "report.html", r, error));
    EXPECT_NE(error.find("board.png"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "report.html")) << "a missing picture leaves no page";
    std::ofstream(dir / "board.png", std::ios::binary) << "PNG";
    ASSERT_TRUE(WriteHtmlReport(dir / "report.html", r, error)) << error;
    std::ifstream in(dir / "report.html");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(page.find("base64,UE5H"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "report.html.part"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qor::cli
