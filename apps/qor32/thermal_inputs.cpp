/*
 * Reads the per-component thermal parameters file and provides the text helpers the thermal run
 * uses. parseParameterFile splits each line with splitCsv, maps header names onto fields of
 * ComponentSettings through a fixed column table, and range-checks each value before storing it.
 * matchesWithoutMakerAffixes compares a component value with a device name after upper-casing and
 * trimming both. fixedText, textWidth, padRight and csvField format numbers and cells for the
 * result files.
 */
#include "thermal_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "command_line.h"

namespace qor::cli {

const char* const kParameterColumns = "component,power_w,theta_jc,theta_ca,heatsink,interface";

namespace {

// Each byte goes through unsigned char before toupper, because passing a negative char is
// undefined. Non-ASCII bytes are left as they are.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Strips blanks, tabs and carriage returns, so a CRLF file read with getline loses its trailing
// '\r'. An all-blank text gives an empty string.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The result starts with one empty field, so an empty line yields one field and never an empty
// vector. Quoted text is trimmed after unquoting, so 'a, "b,c" ,d' gives "a", "b,c" and "d".
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes, a doubled quote adds one literal quote and skips the second one.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (std::string& f : fields) f = trim(f);
    return fields;
}

// Counts only ASCII digits, so "NE555" gives 3.
size_t digits(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    }));
}

}  // namespace

// A component named on several lines merges into one map entry: later non-empty fields overwrite
// earlier ones. Settings already in the map before the call stay unless a field replaces them.
bool parseParameterFile(const std::string& text, const std::string& fileName,
                        std::map<std::string, ComponentSettings>& settings, std::string& error) {
    // The field member is a pointer-to-member, so one loop can write any of the five optional
    // values.
    struct Column {
        const char* name;
        std::optional<double> ComponentSettings::*field;
        double max;
    };
    // Power is limited to 1000 W; the four thermal resistances are limited to 10000.
    static const Column kColumns[] = {{"power_w", &ComponentSettings::powerW, 1000},
                                      {"theta_jc", &ComponentSettings::thetaJcCPerW, 10000},
                                      {"theta_ca", &ComponentSettings::thetaCaCPerW, 10000},
                                      {"heatsink", &ComponentSettings::heatsinkCPerW, 10000},
                                      {"interface", &ComponentSettings::interfaceCPerW, 10000}};
    std::istringstream in(text);
    // Holds pointers into kColumns in header order, so field i of a data line uses header[i - 1].
    std::vector<const Column*> header;
    int lineNumber = 0;
    bool haveHeader = false;
    // Captures lineNumber by reference, so the message names the line being read. Blank and '#'
    // lines still advance the count, so the number matches the file.
    const auto fault = [&](const std::string& what) {
        error = fileName + ", line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Only the first line can start with these three bytes. Erasing them lets its first field
        // compare equal to "component".
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (trim(line).empty() || trim(line).starts_with("#")) continue;
        const std::vector<std::string> fields = splitCsv(line);
        if (!haveHeader) {
            haveHeader = true;
            if (fields.empty() || fields[0] != "component")
                return fault("expected a header line starting with 'component' (columns: " +
                             std::string(kParameterColumns) + ")");
            for (size_t i = 1; i < fields.size(); ++i) {
                const auto it = std::find_if(std::begin(kColumns), std::end(kColumns),
                                             [&](const Column& c) { return fields[i] == c.name; });
                if (it == std::end(kColumns))
                    return fault("unknown column '" + fields[i] +
                                 "' (columns: " + std::string(kParameterColumns) + ")");
                // Pointer equality finds a column named twice, because each name maps to exactly
                // one kColumns entry.
                if (std::find(header.begin(), header.end(), &*it) != header.end())
                    return fault("column '" + fields[i] + "' given twice");
                header.push_back(&*it);
            }
            continue;
        }
        // A data line may have fewer fields than the header; the missing columns are left
        // unchanged.
        if (fields.size() > header.size() + 1) return fault("more fields than the header names");
        if (fields[0].empty()) return fault("no component named");
        ComponentSettings& s = settings[fields[0]];
        for (size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].empty()) continue;
            const Column& column = *header[i - 1];
            const auto value = parseNumber(fields[i]);
            if (!value || *value < 0 || *value > column.max) {
                char range[64];
                // %g prints the limits as "1000" and "10000", giving messages such as "power_w of
                // U1 is 'x', not a number from 0 to 1000".
                std::snprintf(range, sizeof range, "0 to %g", column.max);
                return fault(std::string(column.name) + " of " + fields[0] + " is '" + fields[i] +
                             "', not a number from " + range);
            }
            s.*(column.field) = *value;
        }
    }
    // A file with only blank or comment lines ends here; the error names the file but no line.
    if (!haveHeader) {
        error = fileName + ": empty; expected a header line (" + kParameterColumns + ")";
        return false;
    }
    return true;
}

// "7805" against "LM7805": 4 characters, 4 digits, prefix "LM" of two letters, so true. "NE555P"
// against "NE555": suffix of 1 character and device length 5, so true. The digit rule is applied
// to the value only.
bool matchesWithoutMakerAffixes(const std::string& valueText, const std::string& deviceText) {
    const std::string value = upper(trim(valueText)), device = upper(trim(deviceText));
    if (value.size() < 4 || digits(value) < 3 || value == device) return false;
    // A maker prefix: up to three letters before the value.
    if (device.size() > value.size() && device.size() - value.size() <= 3 &&
        device.ends_with(value)) {
        const std::string prefix = device.substr(0, device.size() - value.size());
        if (std::all_of(prefix.begin(), prefix.end(),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            return true;
    }
    // A maker or package suffix: up to three characters after the device name.
    return value.size() > device.size() && value.size() - device.size() <= 3 &&
           device.size() >= 4 && value.starts_with(device);
}

std::string fixedText(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars ignores the locale. If the text does not fit in the 64-byte buffer (a very large
    // value), the result is "0".
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

size_t textWidth(const std::string& text) {
    size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return characters;
}

std::string padRight(const std::string& text, size_t width) {
    const size_t characters = textWidth(text);
    // Text already at least width characters wide is returned unchanged and never cut.
    return characters >= width ? text : text + std::string(width - characters, ' ');
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // Inner quotes are doubled: a"b becomes "a""b".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace qor::cli
