/*
 * Sorts frame times into fixed bins and answers percentiles and slow-frame counts by walking them.
 * Add also keeps the exact total, first and slowest times, which the bins alone could not give
 * back.
 */
#include "app/FrameTimes.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace {

int BinOf(double seconds) {
    const double bin = std::floor(std::max(seconds, 0.0) / FrameTimes::kBinSeconds);
    // Limited before the cast, since a double too large for int has no defined conversion.
    return static_cast<int>(std::min(bin, static_cast<double>(FrameTimes::kBins - 1)));
}

}  // namespace

void FrameTimes::Add(double seconds) {
    // One NaN or infinity would spoil the total for good.
    if (!std::isfinite(seconds)) return;
    seconds = std::max(seconds, 0.0);
    ++bins[static_cast<std::size_t>(BinOf(seconds))];
    if (frames == 0) first = seconds;
    ++frames;
    total += seconds;
    slowest = std::max(slowest, seconds);
}

double FrameTimes::MeanSeconds() const { return frames > 0 ? total / static_cast<double>(frames) : 0; }

double FrameTimes::PercentileSeconds(double share) const {
    if (frames == 0) return 0;
    // Rounded up: 95% of 50 frames is 47.5, so 48 are wanted.
    const auto wanted = static_cast<std::int64_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(frames)));
    std::int64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins[static_cast<std::size_t>(bin)];
        if (seen < std::max<std::int64_t>(wanted, 1)) continue;
        // The last bin has no upper edge, so the slowest time stands in.
        return bin == kBins - 1 ? slowest : std::min((bin + 1) * kBinSeconds, slowest);
    }
    return slowest;
}

std::int64_t FrameTimes::AtLeast(double seconds) const {
    std::int64_t slower = 0;
    // Counts the whole starting bin: the budget falls in bin 166, so 16.62 ms counts too.
    for (int bin = BinOf(seconds); bin < kBins; ++bin) slower += bins[static_cast<std::size_t>(bin)];
    return slower;
}

std::int64_t FrameTimes::AtLeastAfterFirst(double seconds) const {
    const std::int64_t all = AtLeast(seconds);
    // Compares bins, as AtLeast does, so the first frame is subtracted only if it was counted.
    return frames > 0 && BinOf(first) >= BinOf(seconds) ? all - 1 : all;
}

std::string FrameTimesLine(const FrameTimes& times, int width, int height) {
    return fmt::format(
        "{} frames at {}x{}: {:.2f} ms of work per frame, 95% within {:.2f} ms, slowest {:.2f} ms, {} at "
        "or over the 60 fps budget, {} after the first",
        times.count(), width, height, times.MeanSeconds() * 1000.0, times.PercentileSeconds(0.95) * 1000.0,
        times.SlowestSeconds() * 1000.0, times.AtLeast(FrameTimes::kBudgetSeconds),
        times.AtLeastAfterFirst(FrameTimes::kBudgetSeconds));
}
