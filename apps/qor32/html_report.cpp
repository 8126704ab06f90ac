/*
 * Builds the thermal report as one HTML string and writes it to disk. WriteHtmlReport reads every
 * picture file into memory first, passes the bytes to HtmlReportPage in the order of
 * report.pictures, and only then writes the page, so a missing picture fails the call before any
 * file is touched. HtmlReportPage passes every piece of report text through HtmlText and every
 * number through FixedText, embeds each PNG as a base64 data URL, and ends the page with the
 * script that sorts tables of the sortable class.
 */
#include "html_report.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qor::cli {

namespace {

// Base64 with '=' padding: each group of 3 input bytes becomes 4 output characters, so 4 bytes
// give one full group plus a padded group, 8 characters in all.
std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Room for the padded output, (n + 2) / 3 groups of 4; for example, 5 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Only whole groups of three are taken here; the test i + 2 < size keeps the reads in range
    // and leaves 1 or 2 bytes for the tail.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        // Each character is the next 6 bits of the 24-bit group, highest bits first.
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // A tail of one byte gives two digits and "==", a tail of two bytes gives three digits and one
    // '='; the missing bytes count as zero bits.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Sorts the table by the clicked column: numbers as numbers, names as text; a second click on
// the same column reverses the order.
constexpr const char* kSortScript = R"(<script>
document.querySelectorAll('table.sortable th').forEach(function (th, column) {
  th.addEventListener('click', function () {
    var table = th.closest('table'), body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    var numeric = th.dataset.type === 'number';
    var up = table.dataset.column == column ? table.dataset.up !== 'true' : !numeric;
    rows.sort(function (a, b) {
      var x = a.cells[column].dataset.value || a.cells[column].textContent;
      var y = b.cells[column].dataset.value || b.cells[column].textContent;
      var d = numeric ? parseFloat(x) - parseFloat(y) : x.localeCompare(y, undefined, {numeric: true});
      return up ? d : -d;
    });
    rows.forEach(function (r) { body.appendChild(r); });
    table.dataset.column = column;
    table.dataset.up = up;
    table.querySelectorAll('th').forEach(function (h) { h.removeAttribute('aria-sort'); });
    th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
  });
});
</script>
)";

// The rules match what the page writer emits: td.n for number cells, tr.over for junctions above
// the limit, pass and fail for the limit line, and an arrow on the column head that aria-sort
// marks.
constexpr const char* kStyle = R"(<style>
body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.5em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
table.sortable th { cursor: pointer; background: #eee; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
tr.over td { background: #fdd; }
.pass { color: #060; } .fail { color: #a00; font-weight: bold; }
figure { display: inline-block; margin: 0 1em 1em 0; vertical-align: top; }
figure img { max-width: 560px; border: 1px solid #bbb; }
</style>
)";

}  // namespace

// std::to_chars ignores the locale, so the decimal point is always '.'. A value whose fixed text
// does not fit the 64-character buffer, such as 1e300, comes back as "?".
std::string FixedText(double value, int decimals) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

// Both kinds of quote are escaped too, so one result serves element content and attribute values
// in either quote style.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string HtmlReportPage(const HtmlReport& report, const std::vector<std::string>& pngBytes) {
    // The degree sign is written as UTF-8, which matches the charset the page declares.
    const std::string deg = "\u00B0C";
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>Thermal report: " << HtmlText(report.design) << "</title>\n"
         << kStyle << "</head>\n<body>\n"
         << "<h1>Thermal report: " << HtmlText(report.design) << "</h1>\n";

    // The names over the limit are gathered first so the summary line above the table can give
    // their count and list them.
    std::vector<std::string> over;
    for (const HtmlComponent& c : report.components)
        if (report.limitChecked && c.junctionC > report.limitC) over.push_back(c.name);
    if (report.limitChecked) {
        page << "<p id=\"limit\" class=\"" << (over.empty() ? "pass" : "fail") << "\">";
        if (over.empty()) {
            page << "Every junction is at or below " << FixedText(report.limitC, 1) << " " << deg
                 << ".";
        } else {
            // The wording follows the count: one name gives "1 junction is", two or more give "N
            // junctions are".
            page << over.size() << (over.size() == 1 ? " junction is" : " junctions are")
                 << " above " << FixedText(report.limitC, 1) << " " << deg << ":";
            for (const std::string& name : over) page << " " << HtmlText(name);
        }
        page << "</p>\n";
    }
    page << "<p>Board from " << FixedText(report.boardMinC, 2) << " to "
         << FixedText(report.boardMaxC, 2) << " " << deg << ", " << report.components.size()
         << " components.</p>\n";

    page << "<h2>Parameters</h2>\n<table id=\"parameters\">\n";
    // Parameters keep the order they were given in, and each label becomes the head of its row.
    for (const auto& [label, value] : report.parameters)
        page << "<tr><th scope=\"row\">" << HtmlText(label) << "</th><td>" << HtmlText(value)
             << "</td></tr>\n";
    page << "</table>\n";

    page << "<h2>Components</h2>\n<table id=\"components\" class=\"sortable\">\n<thead><tr>"
         << "<th>Component</th><th>Device</th><th data-type=\"number\">Power (W)</th>"
         << "<th data-type=\"number\">Case (" << deg << ")</th>"
         << "<th data-type=\"number\">Junction (" << deg << ")</th></tr></thead>\n<tbody>\n";
    for (const HtmlComponent& c : report.components) {
        // This is the same rule the summary uses, so the highlighted rows match the listed names.
        const bool isOver = report.limitChecked && c.junctionC > report.limitC;
        // Power is shown with 4 decimals and temperatures with 2. The cells carry no data-value,
        // so the sort script compares their text.
        page << (isOver ? "<tr class=\"over\">" : "<tr>") << "<td>" << HtmlText(c.name)
             << "</td><td>" << HtmlText(c.device) << "</td><td class=\"n\">"
             << FixedText(c.powerW, 4) << "</td><td class=\"n\">" << FixedText(c.caseC, 2)
             << "</td><td class=\"n\">" << FixedText(c.junctionC, 2) << "</td></tr>\n";
    }
    page << "</tbody>\n</table>\n";

    page << "<h2>Pictures</h2>\n";
    // The loop stops at the shorter of the two lists, so a title without bytes is left out rather
    // than read past the end.
    for (size_t i = 0; i < report.pictures.size() && i < pngBytes.size(); ++i)
        page << "<figure><img alt=\"" << HtmlText(report.pictures[i].first)
             << "\" src=\"data:image/png;base64," << Base64(pngBytes[i]) << "\"><figcaption>"
             << HtmlText(report.pictures[i].first) << "</figcaption></figure>\n";
    // The script comes last so the tables it binds to already exist when it runs.
    page << kSortScript << "</body>\n</html>\n";
    return page.str();
}

bool WriteHtmlReport(const std::filesystem::path& file, const HtmlReport& report,
                     std::string& error) {
    // Every picture is read before anything is written. The first unreadable one ends the call,
    // with its path in error.
    std::vector<std::string> pictures;
    for (const auto& [title, path] : report.pictures) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path.string();
            return false;
        }
        // Reads the whole file; binary mode keeps the PNG bytes unchanged.
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Written beside the file and renamed over it: a reader never sees half a page.
    const std::filesystem::path temporary = file.string() + ".part";
    {
        // The temporary name has ".part" appended, for example report.html.part, in the same
        // folder as the page.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << HtmlReportPage(report, pictures);
        out.close();
        // close() flushes the stream, so a failed write shows in its state here. The partial
        // temporary is then removed and the destination is left as it was.
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            error = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces an existing page. On failure the temporary is removed, and ec only
    // absorbs the removal's own error.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace qor::cli
