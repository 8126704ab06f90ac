/*
 * Reads and edits INI-style profile files with no state kept between calls. Each call loads the
 * whole file into Line records, finds the first section header matching the name without regard to
 * ASCII case, then the first matching key inside that section's body. Edits change the line vector
 * and write every line back through store. Lines keep their original text, so comments, blank
 * lines and unrecognised lines survive a rewrite; only a replaced or added entry is regenerated as
 * "key=value". A file that cannot be opened loads as no lines.
 */
#include "qor/platform/profile.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace qor::profile {
namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts to unsigned char keep bytes above 127 out of the negative values that
        // std::tolower does not accept.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

// One line of the file, classified once.
struct Line {
    std::string text;
    std::optional<std::string> section;  // set on "[Name]" lines
    std::optional<std::string> key;      // set on "Key=Value" lines
    std::string value;
};

Line classify(std::string text) {
    Line line;
    const std::string_view t = trim(text);
    // A header needs '[' first and a later ']'; text after ']' is ignored, and a '[' line with no
    // ']' is neither a header nor a key.
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos)
            line.section = std::string(trim(t.substr(1, close - 1)));
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
        const auto eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.key = std::string(trim(t.substr(0, eq)));
            std::string_view v = trim(t.substr(eq + 1));
            // One pair of surrounding double quotes is stripped and the blanks inside are kept, so
            // "\" spaced \"" reads as " spaced ".
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            line.value = std::string(v);
        }
    }
    line.text = std::move(text);
    return line;
}

std::vector<Line> load(const std::string& file) {
    std::vector<Line> lines;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        // The CR of a CRLF ending is dropped, so LF and CRLF files parse alike.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(classify(std::move(text)));
    }
    return lines;
}

// Writes the lines to a temporary file beside the target and renames it over the target.
bool store(const std::string& file, const std::vector<Line>& lines) {
    // The process id in the name keeps two processes that write the same file from sharing one
    // temporary file.
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        // Every line is written with a CRLF ending, whatever endings the file had before.
        for (const Line& line : lines) out << line.text << "\r\n";
        // Flushing before the check catches write errors still held in the buffer. The target is
        // then still untouched, so removing the temporary file is enough.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    // The target is replaced only by this rename. When it fails, the temporary file is removed and
    // the old file stays as it was.
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Index range [begin, end) of a section's body (the lines after its header), or nullopt.
struct Range {
    size_t header, begin, end;
};
std::optional<Range> findSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the first matching header counts; a later section with the same name is never
        // searched.
        if (!lines[i].section || !equalNoCase(*lines[i].section, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !lines[end].section) ++end;
        return Range{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const std::vector<Line>& lines, const Range& r,
                              std::string_view key) {
    for (size_t i = r.begin; i < r.end; ++i)
        if (lines[i].key && equalNoCase(*lines[i].key, key)) return i;
    return std::nullopt;
}

}  // namespace

std::string readString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view def) {
    const auto lines = load(file);
    const auto range = findSection(lines, section);
    if (!range) return std::string(def);
    const auto at = findKey(lines, *range, key);
    return at ? lines[*at].value : std::string(def);
}

int readInt(const std::string& file, std::string_view section, std::string_view key, int def) {
    const auto lines = load(file);
    const auto range = findSection(lines, section);
    if (!range) return def;
    const auto at = findKey(lines, *range, key);
    if (!at) return def;
    const std::string& v = lines[*at].value;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    long long n = 0;
    // Digits are read until the first non-digit, so "15abc" gives 15 and "abc" or an empty value
    // gives 0. The 1e10 bound stops the sum before long long could overflow. "99999999999" accepts
    // its eleventh digit (n was 9999999999) and then stops.
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 10000000000LL)
        n = n * 10 + (v[i++] - '0');
    // The limit is applied to the magnitude before the sign, so a large negative value gives
    // -2147483647.
    if (n > 2147483647LL) n = 2147483647LL;
    return static_cast<int>(negative ? -n : n);
}

bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    auto lines = load(file);
    const std::string text = std::string(key) + "=" + std::string(value);
    auto range = findSection(lines, section);
    if (!range) {
        // A blank line goes before a new section unless the file is empty or already ends in a
        // blank line.
        if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back(classify(""));
        lines.push_back(classify("[" + std::string(section) + "]"));
        lines.push_back(classify(text));
        return store(file, lines);
    }
    if (const auto at = findKey(lines, *range, key)) {
        // The replacement takes the caller's spelling of the key, so writing "y" into a section
        // holding "Y=2" leaves "y=...".
        lines[*at] = classify(text);
    } else {
        // New keys go after the section's last non-blank line.
        size_t pos = range->end;
        while (pos > range->begin && trim(lines[pos - 1].text).empty()) --pos;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), classify(text));
    }
    return store(file, lines);
}

bool deleteKey(const std::string& file, std::string_view section, std::string_view key) {
    auto lines = load(file);
    const auto range = findSection(lines, section);
    // A missing section or key counts as success and leaves the file unwritten.
    if (!range) return true;
    const auto at = findKey(lines, *range, key);
    if (!at) return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
    return store(file, lines);
}

bool deleteSection(const std::string& file, std::string_view section) {
    auto lines = load(file);
    const auto range = findSection(lines, section);
    if (!range) return true;
    // The erase runs from the header through the body, including any blank lines before the next
    // header.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return store(file, lines);
}

std::vector<std::string> keys(const std::string& file, std::string_view section) {
    std::vector<std::string> names;
    const auto lines = load(file);
    const auto range = findSection(lines, section);
    if (!range) return names;
    // Keys come in file order with their stored spelling; a repeated key appears each time it
    // occurs.
    for (size_t i = range->begin; i < range->end; ++i)
        if (lines[i].key) names.push_back(*lines[i].key);
    return names;
}

}  // namespace qor::profile
