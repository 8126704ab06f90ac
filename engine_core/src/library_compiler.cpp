/*
 * Compiles a text source of device lines into a device library. `create` first closes any earlier
 * source, then opens the source behind a large fully buffered stream, creates the target library
 * "<folder>/<name>.TAL" and selects it. Each `compileLine` call reads one line, splits it with
 * `FieldReader` into a name, a package and four reals, and inserts one `DeviceRecord`. At the end
 * of input, `compileLine` itself closes the source and the library. `closeSource` is shared by the
 * destructor, `create`, `close` and that end-of-input path.
 */
#include "qor/engine/library_compiler.h"

#include <charconv>
#include <cmath>
#include <new>

namespace qor::engine {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Fields are separated by blanks; blanks and tabs before a field are skipped, and a field ends at
// the next blank (a tab does not end it).
class FieldReader {
  public:
    explicit FieldReader(std::string_view line) : line_(line) {}
    // Returns false once only blanks and tabs remain. The field is a view into the line, so the
    // line must outlive every field it hands out.
    bool next(std::string_view& field) {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
        if (pos_ >= line_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
        field = line_.substr(start, pos_ - start);
        return true;
    }

  private:
    std::string_view line_;
    // `pos_` persists across calls, so each call resumes at the blank that ended the previous
    // field.
    std::size_t pos_ = 0;
};

}  // namespace

// Reads an optional sign, digits with an optional fraction, and an exponent only if it has digits;
// anything after that is ignored. For example "-1.5e3x" gives -1500, "2e+" gives 2, and "." or
// "abc" give 0.
double parseReal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken here because `std::from_chars` rejects a leading '+'; the magnitude is
    // negated at the end.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0.0;
    // Only the prefix [start, i) already matched above is handed to `from_chars`, so trailing text
    // never makes it fail.
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value);
    (void)end;
    // A magnitude beyond the doubles is no usable number; one below them is 0.
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

LibraryCompiler::~LibraryCompiler() {
    closeSource();
}

// This may be called any number of times. The buffer is released only after `fclose`, because the
// stream uses it until then.
void LibraryCompiler::closeSource() {
    if (source_) std::fclose(source_);
    source_ = nullptr;
    buffer_.reset();
}

// Returns `THM_COMPILE_NO_SOURCE` for a null or empty source or name. For example, folder "/lib"
// and name "ICS" give the target "/lib/ICS.TAL".
std::int32_t LibraryCompiler::create(const char* source, const char* name,
                                     const std::string& libraryFolder, DeviceLibrary& library) {
    if (!source || !*source || !name || !*name) return THM_COMPILE_NO_SOURCE;
    const std::string target = libraryFolder + "/" + name + ".TAL";
    closeSource();
    source_ = std::fopen(source, "r");
    if (!source_) return THM_COMPILE_NO_SOURCE;
    // Uses nothrow `new`, so an allocation failure is reported as `THM_COMPILE_NO_MEMORY` after
    // the just-opened file is closed.
    buffer_.reset(new (std::nothrow) char[kSourceBufferBytes]);
    if (!buffer_) {
        closeSource();
        return THM_COMPILE_NO_MEMORY;
    }
    // `setvbuf` must come before any read from the stream, which is why it follows the open
    // directly.
    std::setvbuf(source_, buffer_.get(), _IOFBF, kSourceBufferBytes);
    // A nonzero code from `library.create` is returned as is; otherwise the result is that of
    // `select`.
    if (const std::int32_t code = library.create(target.c_str())) return code;
    return library.select(target.c_str());
}

// Returns false only when end of file comes before a line's first character, so a last line
// without a newline still counts. Stripping a trailing '\r' lets CRLF sources parse like LF ones.
bool LibraryCompiler::readLine(std::string& line) {
    line.clear();
    int c = std::getc(source_);
    if (c == EOF) return false;
    // A line longer than the limit keeps its first characters; the rest is no line of its own.
    for (; c != EOF && c != '\n'; c = std::getc(source_))
        if (line.size() < kSourceLineChars) line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Each call consumes one source line, and `create` must have succeeded first. After the last line
// it returns `THM_COMPILE_END` if the library closes with 0, otherwise the close code.
std::int32_t LibraryCompiler::compileLine(DeviceLibrary& library) {
    if (!source_) return THM_COMPILE_NO_SOURCE;
    std::string text;
    if (!readLine(text)) {
        closeSource();
        const std::int32_t code = library.close();
        return code == 0 ? THM_COMPILE_END : code;
    }
    // The line ends at its first NUL, as any text does.
    const std::string_view line(text.c_str());
    FieldReader fields(line);
    std::string_view name;
    // A blank line leaves the name empty, and the missing package field then reports
    // `THM_COMPILE_SHORT_LINE`.
    fields.next(name);
    // A name of `kSourceNameLimit` characters or more skips the line without inserting anything.
    if (name.size() >= kSourceNameLimit) return THM_COMPILE_LINE_DONE;
    std::string_view package;
    if (!fields.next(package)) return THM_COMPILE_SHORT_LINE;
    // The four reals are, in order: minimum power, maximum power, junction-to-case and
    // case-to-air. A non-numeric field becomes 0 rather than failing the line.
    double values[4];
    for (double& value : values) {
        std::string_view field;
        if (!fields.next(field)) return THM_COMPILE_SHORT_LINE;
        value = parseReal(field);
    }
    DeviceRecord record{};
    // An unknown package name gets code 0, the same as "C0".
    record.packageType = static_cast<std::uint8_t>(packageTypeCode(package));
    record.minPowerW = values[0];
    record.maxPowerW = values[1];
    record.junctionCaseCPerW = values[2];
    record.caseAirCPerW = values[3];
    // The copy gives `insert` a NUL-terminated name; the view into the line has no terminator.
    const std::string deviceName(name);
    return library.insert(deviceName.c_str(), &record);
}

// Closes the source even in mid-file and returns the library's close code.
std::int32_t LibraryCompiler::close(DeviceLibrary& library) {
    closeSource();
    return library.close();
}

}  // namespace qor::engine
