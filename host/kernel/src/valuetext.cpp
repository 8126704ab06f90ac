/*
 * Turns doubles into engineering text with an SI prefix letter and reads such text back.
 * formatEngineering picks a power of a thousand from the value's logarithm and formats the
 * mantissa through numbers::general. It then reads that text back to see whether rounding pushed
 * it across a prefix boundary. parseEngineering takes optional blanks and a sign, then a number
 * read by std::from_chars, then one prefix letter after optional spaces, and ignores whatever
 * follows.
 */
#include "valuetext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "qor/platform/number_text.h"

namespace qor::kernel {
namespace {

// Prefix exponents in steps of 3, from femto (-5) to tera (4).
constexpr int kLowestPrefix = -5;
constexpr int kHighestPrefix = 4;
// Indexed by prefix exponent minus kLowestPrefix; the 0 entry at exponent 0 means no letter is
// appended.
constexpr char kPrefixLetters[] = {'f', 'p', 'n', kMicroSign, 'm', 0, 'k', 'M', 'G', 'T'};

char prefixLetter(int p) {
    return kPrefixLetters[p - kLowestPrefix];
}

std::string mantissaText(double mantissa, int digits) {
    return numbers::general(mantissa, digits);
}

// The value of a mantissa text made above (always a plain number).
double mantissaValue(const std::string& text) {
    return numbers::leadingNumber(text).value_or(0);
}

}  // namespace

std::string formatEngineering(double value, std::string_view unit, int digits, int lowestPrefix) {
    // Negative digit counts are made positive, 0 becomes 6 and anything over 15 becomes 15; a
    // lowestPrefix outside -5..-1 falls back to femto.
    digits = std::abs(digits);
    if (digits == 0) digits = 6;
    if (digits > 15) digits = 15;
    if (lowestPrefix < kLowestPrefix || lowestPrefix > -1) lowestPrefix = kLowestPrefix;
    std::string out;
    // Zero, infinity and NaN all print as "0" followed by the unit.
    if (value == 0 || !std::isfinite(value)) {
        out.push_back('0');
    } else {
        const double magnitude = std::fabs(value);
        // For 4700, log10 is 3.67 and 3.67 / 3 = 1.22, so p = 1 (k) and the mantissa is 4.7. For
        // 0.00047, -3.33 / 3 = -1.11, so p = -2 (micro) and the mantissa is 470.
        int p = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
        // Values beyond tera stay at T, so 5e15 gives p = 5, clamped to 4, and prints as 5000T.
        p = std::clamp(p, lowestPrefix, kHighestPrefix);
        double mantissa = magnitude / std::pow(10.0, 3 * p);
        std::string text = mantissaText(mantissa, digits);
        // Rounding can carry the mantissa to 1000: move up one prefix.
        if (mantissaValue(text) >= 1000 && p < kHighestPrefix) {
            // For example, 999999 at 3 digits reads 1000 with k, so it is redone as 1 with M.
            ++p;
            mantissa = magnitude / std::pow(10.0, 3 * p);
            text = mantissaText(mantissa, digits);
        } else if (mantissaValue(text) < 1 && p > lowestPrefix && mantissa >= 1) {
            --p;
            text = mantissaText(magnitude / std::pow(10.0, 3 * p), digits);
        }
        if (value < 0) out.push_back('-');
        out.append(text);
        if (const char letter = prefixLetter(p)) out += letter;
    }
    out += unit;
    return out;
}

// Returns the value and sets ok true, or returns 0 and sets ok false when no number follows the
// sign or the scaled result is not finite; ok may be null.
double parseEngineering(std::string_view text, bool* ok) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The sign is taken here so that "+5" parses, since std::from_chars accepts no plus sign.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    const char* first = text.data() + i;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end == first) {
        if (ok) *ok = false;
        return 0;
    }
    if (ok) *ok = true;
    i = static_cast<size_t>(end - text.data());
    while (i < text.size() && text[i] == ' ') ++i;
    double scale = 1;
    // Only the first character after the number picks the scale, so "4.7kOhm" reads 4700 and an
    // unknown letter leaves the value unscaled.
    if (i < text.size()) {
        const char c = text[i];
        const auto next = [&](size_t k) { return i + k < text.size() ? text[i + k] : '\0'; };
        switch (c) {
            // Only lowercase f is femto; an uppercase F falls to the default and leaves the value
            // unscaled.
            case 'f':
                scale = 1e-15;
                break;
            case 'p':
            case 'P':
                scale = 1e-12;
                break;
            case 'n':
            case 'N':
                scale = 1e-9;
                break;
            case 'u':
            case 'U':
            case kMicroSign:
                scale = 1e-6;
                break;
            case 'm':
                // "meg" is mega in circuit-simulator notation.
                scale = (next(1) == 'e' || next(1) == 'E') && (next(2) == 'g' || next(2) == 'G')
                            ? 1e6
                            : 1e-3;
                break;
            // Uppercase M alone is mega; lowercase m is milli unless "eg" follows.
            case 'M':
                scale = 1e6;
                break;
            case 'k':
            case 'K':
                scale = 1e3;
                break;
            case 'g':
            case 'G':
                scale = 1e9;
                break;
            case 't':
            case 'T':
                scale = 1e12;
                break;
            // The micro sign as two UTF-8 bytes; this lead byte followed by any other byte leaves
            // the value unscaled.
            case '\xC2':  // UTF-8 micro sign
                if (next(1) == kMicroSign) scale = 1e-6;
                break;
            default:
                break;
        }
    }
    // Scaling comes before the finiteness check, so a number that overflows once scaled by T is
    // refused.
    value *= scale;
    // "inf", "nan" and values beyond the range of a double are no number a caller can use.
    if (!std::isfinite(value)) {
        if (ok) *ok = false;
        return 0;
    }
    return negative ? -value : value;
}

}  // namespace qor::kernel
