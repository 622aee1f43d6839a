#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}
class Plate_Ctrl;

// One round of a level. In a row of the level table it holds the plate kind (`name`) and the number of plates
// (`count`); in the live level the mode fills the platform, the plates and `roundHp` while it builds the round.
struct RoundData {
    std::string name;
    engine::Node* plateform = nullptr;
    // In creation order: the first plate is the top of the stack. Not owned: the plates are scene objects.
    std::vector<Plate_Ctrl*> plate_Ctrls;
    int roundHp = 0;
    int count = 0;

    // nullptr when there is no such plate.
    Plate_Ctrl* topPlate() const;
    Plate_Ctrl* topAlivePlate() const;
    Plate_Ctrl* lastPlate() const;

    int plateCount() const;
    // Plates with hp above 0.
    int plateAliveCount() const;
    // Sum of the plates' fullHp.
    int hpCount() const;
    // Sum of hp over the plates with hp above 0.
    int aliveHpCount() const;

    // Sets `active` of every plate in the list.
    void SetActive(bool isActive);

    // Reorder the round's own list in place (stable bubble sort) and return it: SortByY puts the highest
    // `bottom` first, SortByX the smallest x first. Unless `inCludeUnActive`, the inactive plates are then
    // removed from the round's own list, not only from the result.
    std::vector<Plate_Ctrl*>& SortByY(bool inCludeUnActive);
    std::vector<Plate_Ctrl*>& SortByX(bool inCludeUnActive);

    // How many plates, from the first in the list, a blow of `damage` reaches: each counted plate subtracts its
    // current hp from `damage` while `damage` is above 0, so a plate already at 0 hp is counted for free.
    // `damage` keeps what is left (0 or less once the blow is used up).
    int JudgeAttackCount(int& damage) const;
};

// One level: a row of the level table, or the live level that a mode builds from a row.
struct LevelData {
    std::string modeName;
    std::string sceneName;
    // A tuning number whose meaning belongs to the mode; 0 when the table cell is empty or not a number.
    float levelStage = 0;
    std::vector<RoundData> roundPacks;
    // Total hit points of the level as built; set by the mode.
    int hpCount = 0;

    int roundCount() const { return static_cast<int>(roundPacks.size()); }
    // The round at `index`, or nullptr outside the level; callers treat an absent round as an empty one.
    RoundData* GetRound(int index);
    const RoundData* GetRound(int index) const;

    // Summed over all rounds.
    int plateCount() const;
    int plateAliveCount() const;
    // Sum of the rounds' roundHp.
    int plateHpCount() const;
    // Sum of the rounds' aliveHpCount.
    int plateAliveHpCount() const;

    // The topPlate of the last round; nullptr when there are no rounds.
    Plate_Ctrl* topPlate() const;

    // A new list of every round's SortByY result, from the last round to the first. Each round's own list is
    // reordered and, unless `inCludeUnActive`, pruned of inactive plates.
    std::vector<Plate_Ctrl*> Sort(bool inCludeUnActive);

    // Passes `value` through the rounds from the last to the first, each taking what the one before left, and
    // returns the summed counts.
    int JudgeAttackCount(int value) const;
};
