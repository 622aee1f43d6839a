/*
 * Answers questions about the plates of a round and of a whole level: which is on top, how many
 * are left, what hit points they hold and how many a blow reaches. A level asks its rounds and
 * adds up, going from the last round to the first where stack order counts. The sorts change the
 * rounds' own lists, so they also change what later calls for the top or last plate return.
 */
#include "levels/LevelData.h"

#include "actors/Plate_Ctrl.h"
#include "engine/scene/Node.h"
#include "foundation/WholePart.h"

#include <cstdint>
#include <utility>

namespace {

// The stable bubble sort of the rounds: a plate moves before its neighbour only when it comes strictly first,
// so plates that compare equal keep their order.
template <class ComesFirst>
void BubbleSort(std::vector<Plate_Ctrl*>& plates, ComesFirst comesFirst) {
    // Signed, so that an empty list gives a bound of -1 and no pass runs.
    const int count = static_cast<int>(plates.size());
    for (int i = 0; i < count - 1; ++i) {
        // Each pass runs from the back and brings the first of the remaining plates to position i.
        // Sorting heights 1, 3, 2 from high to low gives 3, 1, 2 and then 3, 2, 1.
        for (int j = count - 1; j > i; --j) {
            auto& later = plates[static_cast<std::size_t>(j)];
            auto& earlier = plates[static_cast<std::size_t>(j - 1)];
            if (comesFirst(*later, *earlier)) std::swap(later, earlier);
        }
    }
}

// Rounds sort by the world position of `bottom`; a plate without one counts as standing at the origin.
engine::Vector3 BottomPosition(const Plate_Ctrl& plate) {
    return plate.bottom ? plate.bottom->position() : engine::Vector3(0, 0, 0);
}

void RemoveInactive(std::vector<Plate_Ctrl*>& plates) {
    // From the back, so that an erase shifts only plates already checked.
    for (int i = static_cast<int>(plates.size()) - 1; i >= 0; --i) {
        if (!plates[static_cast<std::size_t>(i)]->active) plates.erase(plates.begin() + i);
    }
}

}  // namespace

Plate_Ctrl* RoundData::topPlate() const { return plate_Ctrls.empty() ? nullptr : plate_Ctrls.front(); }

Plate_Ctrl* RoundData::topAlivePlate() const {
    // Goes by list order, so after SortByX this is the leftmost plate alive.
    for (Plate_Ctrl* plate : plate_Ctrls) {
        if (plate->hp > 0) return plate;
    }
    return nullptr;
}

Plate_Ctrl* RoundData::lastPlate() const { return plate_Ctrls.empty() ? nullptr : plate_Ctrls.back(); }

int RoundData::plateCount() const { return static_cast<int>(plate_Ctrls.size()); }

int RoundData::plateAliveCount() const {
    int alive = 0;
    for (const Plate_Ctrl* plate : plate_Ctrls) {
        if (plate->hp > 0) ++alive;
    }
    return alive;
}

int RoundData::hpCount() const {
    std::int64_t sum = 0;
    for (const Plate_Ctrl* plate : plate_Ctrls) sum += plate->fullHp;
    return SaturateToInt(sum);
}

int RoundData::aliveHpCount() const {
    std::int64_t sum = 0;
    for (const Plate_Ctrl* plate : plate_Ctrls) {
        // Leaves out negative hp, which would lower the sum.
        if (plate->hp > 0) sum += plate->hp;
    }
    return SaturateToInt(sum);
}

void RoundData::SetActive(bool isActive) {
    for (Plate_Ctrl* plate : plate_Ctrls) {
        if (plate) plate->active = isActive;
    }
}

std::vector<Plate_Ctrl*>& RoundData::SortByY(bool inCludeUnActive) {
    BubbleSort(plate_Ctrls,
               [](const Plate_Ctrl& a, const Plate_Ctrl& b) { return BottomPosition(a).y > BottomPosition(b).y; });
    // The removal lasts: a later SetActive(true) no longer reaches a plate dropped here.
    if (!inCludeUnActive) RemoveInactive(plate_Ctrls);
    return plate_Ctrls;
}

std::vector<Plate_Ctrl*>& RoundData::SortByX(bool inCludeUnActive) {
    BubbleSort(plate_Ctrls,
               [](const Plate_Ctrl& a, const Plate_Ctrl& b) { return BottomPosition(a).x < BottomPosition(b).x; });
    if (!inCludeUnActive) RemoveInactive(plate_Ctrls);
    return plate_Ctrls;
}

// With damage 4 against hp 3, 0 and 5, the damage goes to 1, 1 and -4 and all three plates count.
// With damage 3 the first plate leaves 0 and the count stops at 1.
int RoundData::JudgeAttackCount(int& damage) const {
    int reached = 0;
    for (const Plate_Ctrl* plate : plate_Ctrls) {
        if (damage <= 0) break;
        // In 64 bits: a broken plate's hp may be negative, which gives the blow more to spend.
        damage = SaturateToInt(std::int64_t{damage} - plate->hp);
        ++reached;
    }
    return reached;
}

// as_const selects the const overload; without it this method would call itself without end.
// Casting const away is allowed because the level itself is not const here.
RoundData* LevelData::GetRound(int index) { return const_cast<RoundData*>(std::as_const(*this).GetRound(index)); }

const RoundData* LevelData::GetRound(int index) const {
    if (index < 0 || index >= roundCount()) return nullptr;
    return &roundPacks[static_cast<std::size_t>(index)];
}

int LevelData::plateCount() const {
    int sum = 0;
    for (const RoundData& round : roundPacks) sum += round.plateCount();
    return sum;
}

int LevelData::plateAliveCount() const {
    int sum = 0;
    for (const RoundData& round : roundPacks) sum += round.plateAliveCount();
    return sum;
}

int LevelData::plateHpCount() const {
    std::int64_t sum = 0;
    // Adds the stored roundHp, which stays 0 until it is filled in, not the plates' fullHp.
    for (const RoundData& round : roundPacks) sum += round.roundHp;
    return SaturateToInt(sum);
}

int LevelData::plateAliveHpCount() const {
    std::int64_t sum = 0;
    for (const RoundData& round : roundPacks) sum += round.aliveHpCount();
    return SaturateToInt(sum);
}

// Looks at the last round alone: if that has no plates the result is nullptr, even when earlier
// rounds have some.
Plate_Ctrl* LevelData::topPlate() const { return roundPacks.empty() ? nullptr : roundPacks.back().topPlate(); }

std::vector<Plate_Ctrl*> LevelData::Sort(bool inCludeUnActive) {
    std::vector<Plate_Ctrl*> all;
    for (auto round = roundPacks.rbegin(); round != roundPacks.rend(); ++round) {
        const std::vector<Plate_Ctrl*>& sorted = round->SortByY(inCludeUnActive);
        all.insert(all.end(), sorted.begin(), sorted.end());
    }
    return all;
}

int LevelData::JudgeAttackCount(int value) const {
    int reached = 0;
    for (auto round = roundPacks.rbegin(); round != roundPacks.rend(); ++round) {
        // Lowers the local copy of value, so the caller's number is untouched. Once it is 0 or
        // less, the remaining rounds add 0.
        reached += round->JudgeAttackCount(value);
    }
    return reached;
}
