/*
 * Checks the statistics kept over a session's frame times, first with a plain mix and then with
 * empty and odd input. Percentiles are allowed an error of one bin, while the slowest time must be
 * exact.
 */
#include "app/FrameTimes.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FrameTimes, SummarisesASessionByMeanPercentileSlowestAndFramesOverBudget) {
    FrameTimes times;
    // 90 quick frames of 5 ms, 9 of 12 ms, and one hitch of 40 ms.
    for (int i = 0; i < 90; ++i) times.Add(0.005);
    for (int i = 0; i < 9; ++i) times.Add(0.012);
    times.Add(0.040);
    EXPECT_EQ(times.count(), 100);
    EXPECT_NEAR(times.MeanSeconds(), (90 * 0.005 + 9 * 0.012 + 0.040) / 100, 1e-12);
    EXPECT_NEAR(times.PercentileSeconds(0.5), 0.005, FrameTimes::kBinSeconds + 1e-12);
    // The 95th of 100 sorted frames falls among the 12 ms ones, which take places 91 to 99.
    EXPECT_NEAR(times.PercentileSeconds(0.95), 0.012, FrameTimes::kBinSeconds + 1e-12);
    EXPECT_DOUBLE_EQ(times.PercentileSeconds(1.0), 0.040);
    EXPECT_DOUBLE_EQ(times.SlowestSeconds(), 0.040);
    EXPECT_EQ(times.AtLeast(1.0 / 60.0), 1);
    // The nine 12 ms frames and the hitch; at 1/60 s, about 16.7 ms, only the hitch counts.
    EXPECT_EQ(times.AtLeast(0.010), 10);
}

TEST(FrameTimes, FramesBeyondTheBinsKeepTheirExactSlowestAndOddTimesAreSafe) {
    FrameTimes empty;
    EXPECT_EQ(empty.MeanSeconds(), 0);
    EXPECT_EQ(empty.PercentileSeconds(0.95), 0);

    FrameTimes times;
    times.Add(2.5);  // a frame held up by the debugger
    times.Add(-1);   // a clock that stepped back counts as 0
    times.Add(std::numeric_limits<double>::quiet_NaN());
    // Three calls but two frames: the NaN is dropped.
    EXPECT_EQ(times.count(), 2);
    EXPECT_DOUBLE_EQ(times.SlowestSeconds(), 2.5);
    EXPECT_DOUBLE_EQ(times.PercentileSeconds(1.0), 2.5);
    // The lower of the two frames is 0, and its percentile reads as the upper edge of the first
    // bin.
    EXPECT_DOUBLE_EQ(times.PercentileSeconds(0.5), FrameTimes::kBinSeconds);
    EXPECT_EQ(times.AtLeast(1.0), 1);
}
