#include "foundation/WholePart.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// 2^31 is exactly representable as a float; every float below it in magnitude converts without overflow.
constexpr float kTwoPow31 = 2147483648.0f;

bool IsCellSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimCell(std::string_view cell) {
    while (!cell.empty() && IsCellSpace(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && IsCellSpace(cell.back())) cell.remove_suffix(1);
    return cell;
}

// Length of the run of decimal digits at `from`.
std::size_t DigitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - from;
}

// True when `text` is [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool IsDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t whole = DigitRun(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        fraction = DigitRun(text, at);
        at += fraction;
    }
    if (whole + fraction == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent = DigitRun(text, at);
        if (exponent == 0) return false;
        at += exponent;
    }
    return at == text.size();
}

}  // namespace

int WholePart(float value) {
    if (std::isnan(value)) return 0;
    if (value >= kTwoPow31) return static_cast<int>(kIntMax);
    if (value <= -kTwoPow31) return static_cast<int>(kIntMin);
    return static_cast<int>(value);
}

int CeilWholePart(float value) { return WholePart(std::ceil(value)); }

int SaturateToInt(std::int64_t value) {
    if (value > kIntMax) return static_cast<int>(kIntMax);
    if (value < kIntMin) return static_cast<int>(kIntMin);
    return static_cast<int>(value);
}

int SaturatingAdd(int a, int b) { return SaturateToInt(std::int64_t{a} + b); }

int SaturatingMultiply(int a, int b) { return SaturateToInt(std::int64_t{a} * b); }

std::optional<int> ParseIntCell(std::string_view cell) {
    std::string_view text = TrimCell(cell);
    // from_chars takes a leading "-" but not "+"; a "+" must still be followed by a digit, not by "-".
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || !(IsDigit(text.front()) || (!plus && text.front() == '-'))) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<float> ParseFloatCell(std::string_view cell) {
    const std::string_view text = TrimCell(cell);
    if (!IsDecimalNumber(text)) return std::nullopt;
    // The classic locale keeps "." as the decimal point even if the process locale says otherwise.
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    float value = 0;
    stream >> value;
    if (stream.fail() || !std::isfinite(value)) return std::nullopt;
    return value;
}
