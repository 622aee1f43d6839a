#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Float-to-int conversion and int arithmetic for the economy and the tables, made total.
// A plain cast of an out-of-range float is undefined and int sums wrap; these saturate to the int32 range
// instead, so a long career or an edited save gives the largest value rather than garbage. For every value that
// fits they give exactly what a truncating cast would.

// Truncates toward zero and clamps to the int32 range; NaN gives 0.
int WholePart(float value);

// Rounds up to the next whole number (in single precision), then saturates like WholePart.
int CeilWholePart(float value);

// Clamps a 64-bit intermediate to the int32 range.
int SaturateToInt(std::int64_t value);

// a + b and a × b, computed in 64 bits and clamped to the int32 range.
int SaturatingAdd(int a, int b);
int SaturatingMultiply(int a, int b);

// Reads a table cell as a whole number: optional white space (space, tab, CR, LF, VT, FF) around an optional
// "+" or "-" and at least one decimal digit. Anything else, and values outside the int32 range, give nothing.
// Never throws.
std::optional<int> ParseIntCell(std::string_view cell);

// Reads a table cell as a decimal number: the same white space around an optional sign, digits with an optional
// "." and fraction (at least one digit in all), and an optional exponent ("e" or "E", optional sign, digits).
// The decimal point is always "." whatever the locale. Names such as "inf" or "nan", hexadecimal forms and
// values too large for a float give nothing. Never throws.
std::optional<float> ParseFloatCell(std::string_view cell);
