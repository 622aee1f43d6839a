/*
 * Checks that a failed requirement leaves the function early, with the given value or with none in
 * a void function, and logs once per call site however often it fails.
 */
#include "engine/core/Require.h"

#include <gtest/gtest.h>

namespace {

int Doubled(const int* value) {
    REQUIRE_OR_RETURN(value, -1);
    return *value * 2;
}

int calls = 0;
void Count(const int* value) {
    REQUIRE_OR_RETURN(value != nullptr);
    ++calls;
}

}  // namespace

TEST(RequireOrReturn, AMissingPieceLeavesTheFunctionAndIsLoggedOncePerCallSite) {
    engine::Debug::Capture capture;
    int four = 4;
    EXPECT_EQ(Doubled(&four), 8);
    EXPECT_EQ(capture.Count("Missing scene piece"), 0);

    EXPECT_EQ(Doubled(nullptr), -1);
    EXPECT_EQ(Doubled(nullptr), -1);
    EXPECT_EQ(capture.Count("`value` is false at", engine::Debug::Level::Error), 1);
    EXPECT_EQ(capture.Count("RequireTest.cpp:"), 1);

    calls = 0;
    Count(nullptr);
    Count(&four);
    Count(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Count("`value != nullptr` is false"), 1);
    // Four failed calls leave two lines: one from the site in Doubled, one from Count.
    EXPECT_EQ(capture.Count("Missing scene piece"), 2);
}
