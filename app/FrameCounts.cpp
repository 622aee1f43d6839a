/*
 * Keeps one integer per frame and works out the mean, median and maximum on demand, with 0 as the
 * answer for no frames. Queries walk the stored values, and Median also allocates a copy.
 */
#include "app/FrameCounts.h"

#include <fmt/core.h>

#include <algorithm>
#include <numeric>

FrameCounts::FrameCounts(std::int64_t expectedFrames) {
    // A negative length would turn into a huge size_t, and reserve would throw.
    values.reserve(static_cast<std::size_t>(std::max<std::int64_t>(expectedFrames, 0)));
}

double FrameCounts::Mean() const { return MeanFrom(0); }

std::int64_t FrameCounts::Median() const {
    if (values.empty()) return 0;
    // nth_element reorders its input, and the `from` queries need frame order.
    std::vector<std::int64_t> sorted = values;
    // An even count takes the upper middle: 1, 2, 3, 4 gives 3.
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

std::int64_t FrameCounts::Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

std::int64_t FrameCounts::NonZeroFrom(std::int64_t from) const {
    if (from >= count()) return 0;
    return std::count_if(values.begin() + std::max<std::int64_t>(from, 0), values.end(),
                         [](std::int64_t v) { return v > 0; });
}

double FrameCounts::MeanFrom(std::int64_t from) const {
    from = std::max<std::int64_t>(from, 0);
    // Also keeps the divisor below above zero.
    if (from >= count()) return 0;
    const double total = std::accumulate(values.begin() + from, values.end(), 0.0);
    return total / static_cast<double>(count() - from);
}

std::string CountsLine(std::string_view what, const FrameCounts& counts, std::int64_t steadyFrom) {
    return fmt::format("{} per frame: mean {:.1f}, median {}, max {}; from frame {} on: mean {:.2f}, {} frames above 0",
                       what, counts.Mean(), counts.Median(), counts.Max(), steadyFrom, counts.MeanFrom(steadyFrom),
                       counts.NonZeroFrom(steadyFrom));
}
