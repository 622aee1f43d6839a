#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A whole number per frame (samples written, heap allocations), kept for every frame of a session of known
// length. The storage is reserved up front, so that adding a frame's count allocates nothing itself.
class FrameCounts {
public:
    explicit FrameCounts(std::int64_t expectedFrames);

    void Add(std::int64_t value) { values.push_back(value); }

    std::int64_t count() const { return static_cast<std::int64_t>(values.size()); }
    double Mean() const;
    std::int64_t Median() const;
    std::int64_t Max() const;
    // Frames, from the `from`-th (0-based) on, whose count is above zero.
    std::int64_t NonZeroFrom(std::int64_t from) const;
    // The mean of the frames from the `from`-th on.
    double MeanFrom(std::int64_t from) const;

private:
    std::vector<std::int64_t> values;
};

// One line: "`what` per frame: mean M, median D, max X; from frame F on: mean N, Z frames above 0".
std::string CountsLine(std::string_view what, const FrameCounts& counts, std::int64_t steadyFrom);
