/*
 * Checks the exact text that user messages and progress lines leave on stderr, and that a Result
 * carries either a value or a formatted reason. The first test runs a table of small functions,
 * each under its own stderr capture; the second takes both outcomes from one helper.
 */
#include "app/Result.h"
#include "app/UserReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UserReport, LinesCarryTheirCommandAndStartAfterAnOpenProgressLine) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*tell)();
        std::string written;
    };
    const std::vector<Case> cases = {
        {"a line of a command", [] { TellUser("play", "unknown language \"{}\" (zh, en or th)", "xx"); },
         "play: unknown language \"xx\" (zh, en or th)\n"},
        {"a line of no command", [] { TellUser({}, "The profile in {} could not be read.", "save.db"); },
         "The profile in save.db could not be read.\n"},
        {"a line after a progress line",
         [] {
             // Progress lines begin with a carriage return and end without a newline, so the
             // second overwrites the first on a terminal. TellUser must therefore write the
             // newline before its message, and the EndProgressLine after it adds nothing.
             ShowProgressLine("[==  ] 1/2 levels");
             ShowProgressLine("[====] 2/2 levels");
             TellUser("sim", "no level of {} was played", "Mode_3");
             EndProgressLine();
         },
         "\r[==  ] 1/2 levels\r[====] 2/2 levels\nsim: no level of Mode_3 was played\n"},
        {"a progress line ended once",
         [] {
             ShowProgressLine("[====] 2/2 levels");
             EndProgressLine();
             // Whether a line is open persists between calls; a case leaving one open would put a
             // stray newline into the next message.
             EndProgressLine();
         },
         "\r[====] 2/2 levels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        c.tell();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    }
}

Result<int> Halve(int value) {
    // Comparing with zero also catches negative odd numbers, since -7 % 2 is -1.
    if (value % 2 != 0) return Fail("{} is odd", value);
    return value / 2;
}

TEST(UserReport, AResultHoldsItsValueOrTheReasonItHasNone) {
    const Result<int> halved = Halve(8);
    ASSERT_TRUE(halved);
    EXPECT_EQ(*halved, 4);
    EXPECT_EQ(halved.error(), "");

    const Result<int> refused = Halve(7);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "7 is odd");

    // With no value to hold, a default-constructed Result<void> means success.
    const Result<void> done;
    EXPECT_TRUE(done);
    const Result<void> failed = Fail("the recording {} cannot be written", "r.rec");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the recording r.rec cannot be written");
}

}  // namespace
