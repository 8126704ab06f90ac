// The thermal command's report as one self-contained HTML page: the pictures embedded as data,
// the component table sortable by a click on a column head, the parameters and the result of the
// junction limit check. Nothing in the page is fetched from elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qor::cli {

struct HtmlComponent {
    std::string name, device;
    double powerW = 0, caseC = 0, junctionC = 0;
};

struct HtmlReport {
    std::string design;
    // The parameters of the run as shown: a label and its value text.
    std::vector<std::pair<std::string, std::string>> parameters;
    double boardMinC = 0, boardMaxC = 0;
    std::vector<HtmlComponent> components;
    // The pictures: a title and the PNG file embedded.
    std::vector<std::pair<std::string, std::filesystem::path>> pictures;
    bool limitChecked = false;
    double limitC = 0;
};

// A number with a fixed count of decimals, whatever the process locale.
std::string FixedText(double value, int decimals);
// Text escaped for HTML element content and attribute values.
std::string HtmlText(const std::string& text);
// The page, with each picture's bytes given (same order as report.pictures).
std::string HtmlReportPage(const HtmlReport& report, const std::vector<std::string>& pngBytes);
// Reads the pictures and writes the page whole (a temporary file renamed); false with the reason.
bool WriteHtmlReport(const std::filesystem::path& file, const HtmlReport& report,
                     std::string& error);

}  // namespace qor::cli
