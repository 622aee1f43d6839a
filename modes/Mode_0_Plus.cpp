#include "modes/Mode_0_Plus.h"

#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "foundation/DataPacks.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"

#include <algorithm>
#include <string>

namespace {

using namespace mode_scene;

// Animator "id" of the two actions' ready poses.
constexpr int kChopPose = 2;
constexpr int kHeadButtPose = 3;

}  // namespace

// Showing and starting a level.

void Mode_0_Plus::TakeStartPose(Unit_Ctrl& fighter) {
    if (!fighter.figure_An) return;
    const bool headButt = IsHeadButtLevel();
    fighter.figure_An->node()->SetLocalPosition(engine::Vector3(headButt ? kHeadButtOffset : 0, 0, 0));
    fighter.figure_An->SetInteger("id", headButt ? kHeadButtPose : kChopPose);
}

// The strikes.

std::vector<StringFloatPack> Mode_0_Plus::GoodStrikeBlows(const std::vector<Plate_Ctrl*>& plates, int n) {
    // The strike value is at least the round's hit points, so the strike reaches every plate of the round. A
    // wide strike in a head-butt level is one head-butt per plate; anything else is made of chops.
    if (n < 3 || !IsHeadButtLevel()) return ChopSeries(plates, n);
    Unit_Ctrl& fighter = *Fighter();
    if (fighter.figure_An) fighter.figure_An->node()->SetLocalPosition(engine::Vector3(kHeadButtOffset, 0, 0));
    // The frame of the blows: the box steps the fighter stands on lift the low reference.
    const float S = BoxStepHeight();
    const Game_Data* anchors = Game_Data::instance;
    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i) {
        const Plate_Ctrl& plate = *plates[static_cast<std::size_t>(i)];
        const int hp = plate.hp;
        const float A = PointOr(plate.GetTopByHp(hp), plate.node()->position()).y;
        const float base = S * static_cast<float>(Game()->GetStepCountByAltitude(A));
        const float depth =
            SwingDepth(A, base, LocalY(anchors->Low_BottomPoint), LocalY(anchors->TopPoint), 0.32f) - 0.01f;
        targets.emplace_back(std::string(kBroken), depth, std::vector<int>{kHeadButt, hp});
    }
    return targets;
}

// The end of a level.

void Mode_0_Plus::PayLevel(bool result) {
    // The next level of this mode is played with the other action.
    if (result) ++playerActionIndex;
    ChopMode::PayLevel(result);
}
