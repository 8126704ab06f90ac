// Numbers as text the same way under every process locale.
//
// Value texts, profiles, records, CSV, JSON and every other file the house writes or reads use a
// point as the decimal separator, whatever locale the process runs in (a Qt application takes
// the locale from the environment, so printf and strtod would write and read "2,5" under a
// German one). These routines give the C locale's printf and strtod results without consulting
// the process locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qor::numbers {

// printf("%.*f", decimals, value) in the C locale; decimals below 0 count as 6.
std::string fixed(double value, int decimals);

// printf("%.*g", significant, value) in the C locale; significant 0 counts as 1, below 0 as 6.
std::string general(double value, int significant);

// The shortest text that reads back to exactly the same value ("0.1", "1e+300", "-2.5").
std::string shortest(double value);

// The number at the start of text as strtod reads it in the C locale: optional blanks, an
// optional sign, digits with an optional fraction and exponent (or inf / nan). `length` receives
// the number of characters read up to the end of the number. Nothing when text does not start
// with a number or the number is beyond the range of a double.
std::optional<double> leadingNumber(std::string_view text, std::size_t* length = nullptr);

// The whole text as one number (leading blanks allowed, nothing after the number); nothing when
// the text holds anything else.
std::optional<double> parseNumber(std::string_view text);

}  // namespace qor::numbers
