#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at `text[at]`, moving `at` past it. A malformed or cut-off sequence reads as one
// U+FFFD and `at` moves by one byte, so any bytes can be walked without getting stuck. `at` must be below
// text.size().
char32_t Next(std::string_view text, std::size_t& at);

// Appends `codePoint` encoded as UTF-8; values that are not code points append U+FFFD.
void Append(std::string& out, char32_t codePoint);

// Control characters (C0, DEL and C1) draw nothing and take no room.
constexpr bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace engine::utf8
