#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A judgement band of the power meter: the meter values from minValue to maxValue, both ends included, count as
// `name` ("perfect", "good" or "fail"). Several bands may share a name.
struct ProgressPack {
    std::string name;
    float minValue = 0;
    float maxValue = 0;

    ProgressPack() = default;
    ProgressPack(std::string packName, float min, float max)
        : name(std::move(packName)), minValue(min), maxValue(max) {}

    bool Contains(float value) const { return minValue <= value && value <= maxValue; }
};

// The live judgement bands; the modes clear and refill them for every strike.
struct ProgressGroup {
    std::vector<ProgressPack> progressPacks;

    // A new list of the bands of that name, in order.
    std::vector<ProgressPack> GetSameNameProgress(std::string_view name) const;
    static std::vector<ProgressPack> GetSameNameProgress(std::string_view name, const std::vector<ProgressPack>& packs);

    // True when `value` lies in at least one of the bands. NaN lies in none.
    static bool JudgeInSection(float value, const std::vector<ProgressPack>& packs);
    // The same over this group's bands of that name, without building the list.
    bool JudgeInSection(float value, std::string_view name) const;
};
