#include "modes/Mode_2.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace mode_scene;

// The camera stand of this mode: the fight seen from the left.
constexpr std::string_view kStand = "GamingLeft";
// Every round stands on this entry of the platform catalogue, the block that carries the warning box.
constexpr int kPlatformEntry = 3;

using engine::Lerp;

}  // namespace

// The wobble is added on top of the drag, not multiplied in: force 0.5 with `forceDiffer` 0.06 and
// `foreceT` 0.5 gives 0.53, and with `forceDiffer` -0.06 it gives 0.47. The sum is not clamped
// here, so callers that need 0 to 1 clamp it themselves.
float Mode_2::realForce() const { return force + Lerp(0, forceDiffer, foreceT); }

engine::Color Mode_2::Colour(std::string_view name) { return Ui() ? Ui()->Colour(name) : engine::Color::White(); }

std::string_view Mode_2::Stand() const { return kStand; }

// Starting a level.

void Mode_2::GameStart() {
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->node()->SetEulerAngles(engine::Vector3(8, 64, 0));
    ChopMode::GameStart();
}

void Mode_2::PrepareInput() {
    // An overshoot belongs to the level it happened in.
    isOverRoundHpALot = false;
    forceDiffer = Draws().Range(kMinWobble, kMaxWobble) * static_cast<float>(forceDirection);
    SetBadBoxColour(Colour("red"));
    GameManager* game = Game();
    if (game && game->touch_Ctrl) {
        game->touch_Ctrl->onTouched = [this](int, TouchBaseType touchType, engine::Vector3 touchPos, float) {
            OnTouched(touchType, touchPos);
        };
    }
}

const GoodsObjectData* Mode_2::RoundPlatformEntry(int, const GoodsObjectData&) const {
    return Shop_Ctrl::instance ? Shop_Ctrl::instance->platformGoodsDatas[kPlatformEntry] : nullptr;
}

// The drag.

void Mode_2::OnTouched(TouchBaseType touchType, engine::Vector3 touchPos) {
    GameManager* game = Game();
    UiManager* ui = Ui();
    REQUIRE_OR_RETURN(game && game->touch_Ctrl);
    const engine::Vector2 from = game->touch_Ctrl->initPos;
    const engine::Vector2 to(touchPos.x, touchPos.y);
    const float length = glm::length(from - to);
    const engine::Input* input = world()->GetService<engine::Input>();
    const float fullDrag = kFullDrag * (input ? input->screenWidth() : 0.0f);

    if (touchType == TouchBaseType::TouchBegan) {
        roundData = CurrentRound();
        touchAliveHp = roundData ? roundData->aliveHpCount() : 0;
        touchFullHp = roundData ? roundData->hpCount() : 0;
        game->isTap = false;
        return;
    }
    if (touchType == TouchBaseType::TouchFinished) {
        // Without a round to strike the release starts nothing.
        if (length >= kDeadZone && touchFullHp > 0) game->isTap = true;
        if (ui) ui->HideHandCircleCase(0);
        return;
    }
    if (length < kDeadZone || touchFullHp <= 0 || fullDrag <= 0) {
        if (ui) ui->RefreshHandCircleCase(from, to, fullDrag, 0, engine::Color::White());
        return;
    }
    force = std::clamp((length - kDragSlack) / fullDrag, 0.0f, 1.0f);
    StepWobble();
    // White while far below the round's hit points, greener as the strike nears them, red once it would overshoot
    // by more than the allowed share of the round.
    const float target = static_cast<float>(touchAliveHp) + static_cast<float>(touchFullHp) * scuccessOverRate;
    const float dealt = realForce() * static_cast<float>(UserForce());
    const engine::Color colour = dealt < target && target > 0
                                     ? engine::Lerp(engine::Color::White(), Colour("green"), dealt / target)
                                     : Colour("red");
    if (ui) ui->RefreshHandCircleCase(from, to, fullDrag, realForce(), colour);
}

void Mode_2::StepWobble() {
    const float previous = foreceT;
    foreceT = Public_Ctrl::SinFunctionGetY(forceTime, 0, 0.5f, 1, 0.5f);
    // The flip waits for the bottom of a falling swing because the offset is close to zero there.
    // A new sign and amplitude at any other point would make the force jump under the player's
    // finger.
    if (forceDiffer * static_cast<float>(forceDirection) > 0 && previous > foreceT &&
        std::fabs(foreceT) <= kWobbleBottom) {
        forceDirection = -forceDirection;
        forceDiffer = Draws().Range(kMinWobble, kMaxWobble) * static_cast<float>(forceDirection);
        forceTime = 0;
    }
}

// Bands.

void Mode_2::SetRoundData(int) { RandomRoundData(0, 1, 0, 1, 0, 0, 0, 0, 0, 0); }

void Mode_2::RandomRoundData(float, int goodCount, float goodMinSzie, float goodMaxSzie, float goodEndDistance, float,
                             int perfectCount, float perfectMinSzie, float perfectMaxSize, float perfectEndDistance) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    std::vector<ProgressPack>& bands = game->progressGroup.progressPacks;
    bands.clear();
    const auto place = [&bands](const char* name, int n, float min, float max, float end) {
        for (int i = 0; i < n; ++i) {
            if (1 - end < max) bands.emplace_back(name, min - end, max - end);
            else bands.emplace_back(name, min, max);
        }
    };
    place("good", goodCount, goodMinSzie, goodMaxSzie, goodEndDistance);
    place("perfect", perfectCount, perfectMinSzie, perfectMaxSize, perfectEndDistance);
    if (UiManager* ui = Ui()) ui->RefreshForceProgress(UserForce(), bands, true);
}

// The frame.

float Mode_2::MeterAdvance(float deltaTime) const {
    return deltaTime * GetHardLevel() * std::fabs(forceDiffer) * kWobbleSpeed;
}

bool Mode_2::TapReady(const Unit_Ctrl& fighter) const { return force != 0 && fighter.canAttack; }

int Mode_2::StrikeValue(float meterValue) const {
    return std::max(1, WholePart(meterValue * static_cast<float>(UserForce())));
}

void Mode_2::TakeTap(Unit_Ctrl& fighter) {
    roundData = CurrentRound();
    ChopMode::TakeTap(fighter);
    // One release starts one strike; a release on a round without plates is spent on nothing.
    if (GameManager* game = Game()) game->isTap = false;
}

// After a strike and between rounds.

void Mode_2::JudgeRound() {
    // Clearing the last round with an overshooting strike loses the level.
    JudgeChopRound(!isOverRoundHpALot);
}

// The end of a level.

void Mode_2::GameFinish(bool result) {
    engine::Debug::Log("{}: the level ends {}", type().name, result ? "won" : "lost");
    ChopMode::GameFinish(result);
}

int Mode_2::LostLevelDiamonds() const {
    // 10 diamonds give 3.2 and so 3; 2 give 0.64, which the lower bound lifts to 1.
    return std::max(1, WholePart(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.32f));
}

void Mode_2::OnLevelLost() {
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

void Mode_2::Revive() {
    if (!ReviveInRound(Stand())) return;
    TakeStartPose(*Fighter());
    // A level lost by overshooting its last round has no plate left to strike: the revive forgives the
    // overshoot and the cleared round wins the level, instead of holding the player in an empty round.
    isOverRoundHpALot = false;
    if (!RoundHasLivePlate(CurrentRound())) JudgeRound();
}
