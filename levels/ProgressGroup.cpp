/*
 * Picks judgement bands by name and tests whether a meter value falls inside one of them.
 */
#include "levels/ProgressGroup.h"

std::vector<ProgressPack> ProgressGroup::GetSameNameProgress(std::string_view name) const {
    return GetSameNameProgress(name, progressPacks);
}

std::vector<ProgressPack> ProgressGroup::GetSameNameProgress(std::string_view name,
                                                             const std::vector<ProgressPack>& packs) {
    // Holds copies, so later changes to the live bands do not reach the result.
    std::vector<ProgressPack> same;
    for (const ProgressPack& pack : packs) {
        if (pack.name == name) same.push_back(pack);
    }
    return same;
}

// Bands may overlap, as the first hit ends the search; an empty list gives false.
bool ProgressGroup::JudgeInSection(float value, const std::vector<ProgressPack>& packs) {
    for (const ProgressPack& pack : packs) {
        if (pack.Contains(value)) return true;
    }
    return false;
}

bool ProgressGroup::JudgeInSection(float value, std::string_view name) const {
    for (const ProgressPack& pack : progressPacks) {
        if (pack.name == name && pack.Contains(value)) return true;
    }
    return false;
}
