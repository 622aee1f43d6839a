#pragma once

#include <array>
#include <cstdint>
#include <string>

// The work time of a window session's frames, kept as a histogram so that a session of any length costs the
// same fixed memory and records a frame without allocating. Times are binned at kBinSeconds; anything from
// kSlowestBinned on counts in the last bin, while the slowest frame itself is kept exactly.
class FrameTimes {
public:
    static constexpr double kBinSeconds = 0.0001;
    static constexpr int kBins = 2000;
    static constexpr double kSlowestBinned = kBinSeconds * kBins;

    // The 60 frames-per-second budget.
    static constexpr double kBudgetSeconds = 1.0 / 60.0;

    void Add(double seconds);

    std::int64_t count() const { return frames; }
    double MeanSeconds() const;
    double SlowestSeconds() const { return slowest; }
    // The time within which the given share (0..1) of the frames were done, to the upper edge of its bin.
    double PercentileSeconds(double share) const;
    // Frames that took `seconds` or longer, to the precision of a bin.
    std::int64_t AtLeast(double seconds) const;
    // The same, leaving out the first frame (which loads what the session shows first).
    std::int64_t AtLeastAfterFirst(double seconds) const;

private:
    std::array<std::int64_t, kBins> bins{};
    std::int64_t frames = 0;
    double total = 0;
    double slowest = 0;
    double first = 0;
};

// One line: frames, size, mean work, 95th percentile, slowest, frames at or over the budget (all, after the first).
std::string FrameTimesLine(const FrameTimes& times, int width, int height);
