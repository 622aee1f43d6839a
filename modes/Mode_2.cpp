#include "modes/Mode_2.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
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

constexpr std::string_view kGood = "good";
constexpr std::string_view kPerfect = "perfect";
// The camera stand of this mode: the fight seen from the left.
constexpr std::string_view kStand = "GamingLeft";
// Every round stands on this entry of the platform catalogue, the block that carries the warning box.
constexpr int kPlatformEntry = 3;

using engine::Lerp;

engine::Color Colour(std::string_view name) { return Ui() ? Ui()->Colour(name) : engine::Color::White(); }

}  // namespace

float Mode_2::realForce() const { return force + Lerp(0, forceDiffer, foreceT); }

// Showing and starting a level.

void Mode_2::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Mode_0");
        ui->RefreshRoundLevelCase(ShownLevel(), 0);
    }
}

void Mode_2::GameInit() { InitChopLevel(); }

void Mode_2::GameStart() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter || !User_Ctrl::instance) {
        engine::Debug::LogWarning("{}: a level needs GameManager, User_Ctrl and the fighter", type().name);
        return;
    }
    SetElementActive("Game_Panel", "Force_Progress", true);
    game->levelGameData.Reset(GameLevel());
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->node()->SetEulerAngles(engine::Vector3(8, 64, 0));
    GlideCameraToStand(kCameraGlide, kStand);
    game->gameState = GameState::Gaming;
    GameInit();

    CreateLevelFromTable();
    SetRoundData(kAnyRoundLevel);
    successTimes = 0;
    // An overshoot belongs to the level it happened in.
    isOverRoundHpALot = false;
    ShowLevelCases(true);
    StartFirstRound();

    forceDiffer = Draws().Range(kMinWobble, kMaxWobble) * static_cast<float>(forceDirection);
    SetBadBoxColour(Colour("red"));
    if (game->touch_Ctrl) {
        game->touch_Ctrl->onTouched = [this](int, TouchBaseType touchType, engine::Vector3 touchPos, float) {
            OnTouched(touchType, touchPos);
        };
    }
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");
}

// The drag.

void Mode_2::OnTouched(TouchBaseType touchType, engine::Vector3 touchPos) {
    GameManager* game = Game();
    UiManager* ui = Ui();
    if (!game || !game->touch_Ctrl) return;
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
    if (forceDiffer * static_cast<float>(forceDirection) > 0 && previous > foreceT &&
        std::fabs(foreceT) <= kWobbleBottom) {
        forceDirection = -forceDirection;
        forceDiffer = Draws().Range(kMinWobble, kMaxWobble) * static_cast<float>(forceDirection);
        forceTime = 0;
    }
}

// The level's layout.

void Mode_2::CreateLevel(const LevelData& levelData) {
    GameManager* game = Game();
    if (!game) return;
    if (Tasks()) Tasks()->HideClass("Things");
    game->currentLevelData.roundPacks.clear();
    game->currentLevelData = LevelData{};
    game->currentLevelData.levelStage = levelData.levelStage;

    const int hp = Formula_Data::GetLevelHp(GameLevel());
    const int rounds = levelData.roundCount();
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    const GoodsObjectData* platformEntry = shop ? shop->platformGoodsDatas[kPlatformEntry] : nullptr;
    if (!platformEntry && shop) {
        engine::Debug::LogWarning("{}: the platform catalogue has no entry {}; its first entry stands in",
                                  type().name, kPlatformEntry);
        platformEntry = shop->platformGoodsDatas[0];
    }
    for (int i = 0; i < rounds; ++i) {
        const RoundData& tableRound = levelData.roundPacks[static_cast<std::size_t>(i)];
        game->currentLevelData.roundPacks.emplace_back();
        const GoodsObjectData* plateEntry = shop ? shop->plateGoodsDatas[tableRound.name] : nullptr;
        if (!plateEntry && shop) {
            engine::Debug::LogWarning("{}: plate kind \"{}\" is not in the catalogue; its first entry stands in",
                                      type().name, tableRound.name);
            plateEntry = shop->plateGoodsDatas[0];
        }
        if (!plateEntry || !plateEntry->goodsObject || !platformEntry || !platformEntry->goodsObject) {
            engine::Debug::LogWarning("{}: round {} has no plate or platform template and stays empty", type().name, i);
            continue;
        }
        CreatePlatform(*plateEntry->goodsObject, *platformEntry->goodsObject, i, tableRound.count,
                       rounds > 0 ? hp / rounds : 0, PlateSate::Horizontal);
    }
    game->currentLevelData.hpCount = game->currentLevelData.plateHpCount();
}

// Bands.

void Mode_2::SetRoundData(int) { RandomRoundData(0, 1, 0, 1, 0, 0, 0, 0, 0, 0); }

void Mode_2::RandomRoundData(float, int goodCount, float goodMinSzie, float goodMaxSzie, float goodEndDistance,
                             float, int perfectCount, float perfectMinSzie, float perfectMaxSize,
                             float perfectEndDistance) {
    GameManager* game = Game();
    if (!game) return;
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

void Mode_2::GameRun() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter) return;
    if (game->gameState == GameState::Gaming) {
        if (fighter->canAttack && !fighter->isAttacking) {
            const float f = realForce();
            fighter->ChargeForce(f);
            if (UiManager* ui = Ui()) ui->ChargeForceProgress(f, UserForce(), false);
            if (fighter->figure_An) fighter->figure_An->SetFloat("Blend", 0.8f + 0.2f * std::clamp(f, 0.0f, 1.0f));
            forceTime += world()->time().deltaTime * GetHardLevel() * std::fabs(forceDiffer) * kWobbleSpeed;
        }
        // A release waits, flag set, until a force is dragged and the fighter may strike.
        if (game->isTap) {
            if (force == 0 || !fighter->canAttack) return;
            TakeRelease(*fighter);
        }
    }
    fighter->UnitUpdate();
}

std::string Mode_2::JudgeRelease(float value) const {
    std::string state = KeypadBand(Game()->JudgeSection(value));
    if (backEndMode == kGood || backEndMode == kPerfect) state = backEndMode;
    return state;
}

void Mode_2::TakeRelease(Unit_Ctrl& fighter) {
    GameManager* game = Game();
    const float v = std::clamp(fighter.chargeForce, 0.0f, 1.0f);
    // The strike value is the real force times the player's force, at least 1.
    currentValue = std::max(1, WholePart(v * static_cast<float>(UserForce())));
    auto strike = std::make_shared<Strike>();
    strike->round = game->levelGameData.currentRoundIndex;
    strike->invariant = currentValue;
    roundData = CurrentRound();
    if (roundData) roundData->SortByY(false);
    strike->state = JudgeRelease(v);
    engine::Debug::Log("Release at {:.3f}: {} with {}", v, strike->state, currentValue);
    game->CountStrike(strike->state);
    // One release starts one strike; a release on a round without plates is spent on nothing.
    game->isTap = false;
    if (StrikePlates(*strike).empty()) return;

    BindStrike(fighter, strike);
    bool zoom = false;
    if (strike->state == kGood) zoom = PlanGoodStrike(strike);
    else if (strike->state == kPerfect) zoom = PlanPerfectStrike(strike);
    else zoom = PlanFailedStrike(strike);
    if (UiManager* ui = Ui()) ui->ChargeForceProgressText(static_cast<float>(currentValue), zoom);
}

// After a strike and between rounds.

void Mode_2::NextTime() { Mode_Base::NextTime(); }

void Mode_2::JudgeRound() {
    // Clearing the last round with an overshooting strike loses the level.
    JudgeChopRound(!isOverRoundHpALot);
}

void Mode_2::NextRound() { SlideToNextRound(kStand); }

// The end of a level.

void Mode_2::GameFinish(bool result) {
    Mode_Base::GameFinish(result);
    engine::Debug::Log("{}: the level ends {}", type().name, result ? "won" : "lost");
    if (StopPlay()) PayLevel(result);
}

int Mode_2::LostLevelDiamonds() const {
    return std::max(1, WholePart(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.32f));
}

void Mode_2::OnLevelLost() {
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

void Mode_2::GameSettlement(bool result) { SettleLevel(result); }

void Mode_2::Revive() {
    if (!ReviveInRound(kStand)) return;
    Unit_Ctrl* fighter = Fighter();
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");
    // A level lost by overshooting its last round has no plate left to strike: the revive forgives the
    // overshoot and the cleared round wins the level, instead of holding the player in an empty round.
    isOverRoundHpALot = false;
    if (!RoundHasLivePlate(CurrentRound())) JudgeRound();
}
