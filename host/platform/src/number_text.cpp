/*
 * Formats and parses doubles through std::to_chars and std::from_chars, which do not consult the C
 * locale, so text is written and read with a point as the decimal separator whatever the process
 * locale is. fixed, general and shortest each pass one to_chars call to convert, which retries
 * into larger buffers until the text fits. leadingNumber skips blanks and one optional sign before
 * handing the rest to from_chars. parseNumber accepts only text that leadingNumber consumes
 * entirely.
 */
#include "qor/platform/number_text.h"

#include <array>
#include <charconv>
#include <system_error>
#include <vector>

namespace qor::numbers {
namespace {

constexpr int kDefaultPrecision = 6;

// Runs one to_chars call into a buffer that grows until the text fits (a fixed text of 1e308 is
// 309 digits before the point).
template <typename Convert>
std::string convert(Convert&& toChars) {
    // The 128-byte stack buffer holds ordinary values; only a long fixed text falls through to the
    // growing heap buffers.
    std::array<char, 128> small{};
    if (const auto r = toChars(small.data(), small.data() + small.size()); r.ec == std::errc())
        return std::string(small.data(), r.ptr);
    // to_chars reports errc::value_too_large when the range is short, so the size grows 1024,
    // 4096, 16384 and so on until one call succeeds.
    for (std::size_t size = 1024;; size *= 4) {
        std::vector<char> large(size);
        if (const auto r = toChars(large.data(), large.data() + large.size()); r.ec == std::errc())
            return std::string(large.data(), r.ptr);
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string fixed(double value, int decimals) {
    if (decimals < 0) decimals = kDefaultPrecision;
    return convert([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    });
}

std::string general(double value, int significant) {
    if (significant < 0) significant = kDefaultPrecision;
    // A precision of 0 in general notation means one significant digit, as printf's %g does, so
    // 12.5 becomes "1e+01".
    if (significant == 0) significant = 1;
    return convert([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::general, significant);
    });
}

std::string shortest(double value) {
    return convert([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::optional<double> leadingNumber(std::string_view text, std::size_t* length) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken here because from_chars accepts a leading '-' but not a '+'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars takes a minus sign of its own; after an explicit sign a second one is wrong.
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return std::nullopt;
    double value = 0;
    const char* first = text.data() + i;
    // from_chars reports result_out_of_range for "1e999", so an overflowing number gives nullopt.
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end == first) return std::nullopt;
    // The length is counted from the start of the text, blanks and sign included, so " 12.5kHz"
    // gives 5.
    if (length) *length = static_cast<std::size_t>(end - text.data());
    return negative ? -value : value;
}

std::optional<double> parseNumber(std::string_view text) {
    std::size_t length = 0;
    const std::optional<double> value = leadingNumber(text, &length);
    // Anything left after the number rejects the text, trailing blanks included, so "2.5 " gives
    // nullopt.
    if (!value || length != text.size()) return std::nullopt;
    return value;
}

}  // namespace qor::numbers
