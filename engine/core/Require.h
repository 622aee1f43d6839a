#pragma once

#include "engine/core/Debug.h"

#include <atomic>

namespace engine::Debug {

// Reports a piece the scene should provide and does not, naming the condition and the call site.
// `reported` belongs to the call site: the first miss is logged, later ones stay quiet, so that a
// guard on a per-frame path cannot flood the log.
void ReportMissingOnce(std::atomic<bool>& reported, const char* condition, const char* file, int line);

}  // namespace engine::Debug

// Leaves the enclosing function (returning the optional value) when `condition` fails, and logs the first
// failure of this call site as an error. For pieces a well-formed scene always has; a condition that is
// part of the rules (nothing to do yet, an option switched off) stays a plain `if`.
#define REQUIRE_OR_RETURN(condition, ...)                                                           \
    do {                                                                                            \
        if (!(condition)) [[unlikely]] {                                                            \
            static std::atomic<bool> breakstackReported{false};                                     \
            ::engine::Debug::ReportMissingOnce(breakstackReported, #condition, __FILE__, __LINE__); \
            return __VA_ARGS__;                                                                     \
        }                                                                                           \
    } while (false)
