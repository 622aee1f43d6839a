#pragma once

#include "engine/core/Math.h"
#include "foundation/WholePart.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

// Small helpers for the interface's countdown animations. A countdown step receives the remaining time r of a
// duration d; its progress runs from 0 at the start to 1 at the end.
namespace ui_tweens {

// 1 − r/d clamped to 0..1; a duration of 0 or less is already complete.
inline float Progress(float remaining, float duration) {
    if (!(duration > 0)) return 1;
    return std::clamp(1 - remaining / duration, 0.0f, 1.0f);
}

using engine::Lerp;
// Normalised linear interpolation along the shorter way round.
inline engine::Quaternion Nlerp(const engine::Quaternion& from, const engine::Quaternion& to, float t) {
    const float k = std::clamp(t, 0.0f, 1.0f);
    const engine::Quaternion target = glm::dot(from, to) < 0 ? -to : to;
    return glm::normalize(from * (1 - k) + target * k);
}

// Writes a whole number into a text without a new allocation once the text has held a number that long.
inline void WriteNumber(std::string& text, long long value) {
    const fmt::format_int digits(value);
    text.assign(digits.data(), digits.size());
}

// The whole part of a number shown as text: truncated toward zero and saturated like every whole part.
inline void WriteWholePart(std::string& text, float value) { WriteNumber(text, WholePart(value)); }

// An integer read back from a label; text that is not a whole number counts as 0.
inline int ReadNumber(const std::string& text) { return ParseIntCell(text).value_or(0); }

}  // namespace ui_tweens
