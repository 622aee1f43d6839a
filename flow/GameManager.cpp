/*
 * Publishes the manager as the current instance and plate stage, judges taps against the progress
 * bands, tallies strikes and keeps the named locks on settlement.
 */
#include "flow/GameManager.h"

#include <algorithm>

void GameManager::Awake() {
    instance = this;
    PlateStage::instance = this;
}

void GameManager::OnDestroy() {
    // Cleared only if still its own, so a manager that woke later stays published.
    if (instance == this) instance = nullptr;
    if (PlateStage::instance == this) PlateStage::instance = nullptr;
}

engine::AudioClipRef GameManager::PlateVoice(std::string_view group, std::string_view name) const {
    return sundries.voiceTeam.Get(group, name);
}

// Empty without scene data, which differs from gravity being off.
std::optional<bool> GameManager::DebrisGravity() const {
    if (!currentSceneData) return std::nullopt;
    return currentSceneData->useGravity;
}

std::string GameManager::JudgeSection(float value) const {
    // Perfect is tested first, so where bands of both names overlap the tap counts as perfect.
    for (std::string_view band : {"perfect", "good", "fail"}) {
        if (progressGroup.JudgeInSection(value, band)) return std::string(band);
    }
    return "none";
}

// Locks do not count: holding one name twice needs a single release.
void GameManager::HoldSettlement(std::string_view lock) {
    if (std::find(settlementLocks.begin(), settlementLocks.end(), lock) == settlementLocks.end())
        settlementLocks.emplace_back(lock);
}

void GameManager::ReleaseSettlement(std::string_view lock) {
    settlementLocks.erase(std::remove(settlementLocks.begin(), settlementLocks.end(), lock), settlementLocks.end());
}

// Any other band, including "fail" and "none" from JudgeSection, counts as a miss.
void GameManager::CountStrike(std::string_view band) {
    if (band == "perfect") ++levelStrikes.perfect;
    else if (band == "good") ++levelStrikes.good;
    else ++levelStrikes.miss;
}
