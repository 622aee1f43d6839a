#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every fuzz target shares.
namespace fuzz {

// The input as text, bytes unchanged (NULs included).
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops an invariant the target checks from passing silently: libFuzzer reports the abort as a crash with the
// input that caused it.
void Require(bool holds, const char* what);

// Thousands of broken inputs a second would each log a line: the console stays quiet while fuzzing.
void QuietLog();

}  // namespace fuzz
