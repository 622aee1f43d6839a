#include "modes/Mode_2.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "audio/AudioManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_0.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr std::string_view kGood = "good";
constexpr std::string_view kPerfect = "perfect";
// The camera stand of this mode: the fight seen from the left.
constexpr std::string_view kStand = "GamingLeft";
// Every round stands on this entry of the platform catalogue, the block that carries the warning box.
constexpr int kPlatformEntry = 3;

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float WorldY(const engine::Node* point) { return point ? point->position().y : 0.0f; }

GameManager* Game() { return GameManager::instance; }
UiManager* Ui() { return UiManager::instance; }
Public_Ctrl* Tasks() { return Public_Ctrl::Instance; }

engine::Color Colour(std::string_view name) { return Ui() ? Ui()->Colour(name) : engine::Color::White(); }

}  // namespace

void Mode_2::PlayFailVoice() {
    const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("failAttack") : nullptr;
    if (!group || group->voicePacks.empty() || !group->voicePacks.front().voice) return;
    const engine::AudioClipRef& clip = group->voicePacks.front().voice;
    if (AudioManager::instance) AudioManager::instance->PlayVoice(clip->name + "failAttack", 0.1f, true, clip, 1, 1);
}

float Mode_2::realForce() const { return force + Lerp(0, forceDiffer, foreceT); }

const std::vector<Plate_Ctrl*>& Mode_2::StrikePlates(const Strike& strike) const {
    static const std::vector<Plate_Ctrl*> none;
    RoundData* round = Game() ? Game()->currentLevelData.GetRound(strike.round) : nullptr;
    return round ? round->plate_Ctrls : none;
}

Plate_Ctrl* Mode_2::StrikeTopPlate(const Strike& strike) const {
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(strike);
    return plates.empty() ? nullptr : plates.front();
}

// Showing and starting a level.

void Mode_2::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Mode_0");
        ui->RefreshRoundLevelCase(GameLevel() + 1, 0);
    }
}

void Mode_2::GameInit() {
    forceTime = 0;
    Mode_Base::GameInit();
    if (Game_Data::instance && Game_Data::instance->platform_Case)
        Game_Data::instance->platform_Case->SetPosition(engine::Vector3(Mode_0::kMenuPlatformX, 0, 0));
    if (UiManager* ui = Ui()) {
        ui->ChangeRoundLevelProgressPerformance(0);
        ui->ClearRoundPoint();
        ui->ChargeForceProgress(0, UserForce(), false);
    }
}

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
    GlideCameraToStand(Mode_0::kCameraGlide, kStand);
    game->gameState = GameState::Gaming;
    GameInit();

    const LevelDataConfig* table = LevelDataConfig::instance;
    const LevelData* row = nullptr;
    if (table) row = table->isOutOfLevelRange() ? table->randomLevel() : table->currenLevel();
    if (!row) engine::Debug::LogWarning("{}: no level row to play; the level is built without rounds", type().name);
    CreateLevel(row ? *row : LevelData{});

    SetRoundData(kAnyRoundLevel);
    successTimes = 0;
    // An overshoot belongs to the level it happened in.
    isOverRoundHpALot = false;

    LevelData& level = game->currentLevelData;
    if (UiManager* ui = Ui()) {
        ui->CreatRoundHpProgresses(level.roundCount());
        for (int i = 0; i < static_cast<int>(ui->hpProgresses.size()); ++i) {
            const RoundData* round = level.GetRound(i);
            ui->InitRoundHpProgresses(i, 1, round ? round->roundHp : 0);
        }
        ui->MoveRoundHpProgressCase(game->levelGameData.currentRoundIndex);
        ui->ChangeRoundLevelProgressPerformance(0);
        ui->SetLevel(User_Ctrl::instance->userData.userLevel);
        ui->SetRoundPointCount(level.roundCount());
        ui->ChargeForceProgress(0, UserForce(), true);
    }
    fighter->canAttack = false;
    if (RoundData* round = CurrentRound(); round && round->topAlivePlate())
        game->PlayerUpwardToBoxStep(WorldY(round->topAlivePlate()->top()));
    SlideToCurrentRound(Mode_0::kFirstSlide, 0);

    User_Ctrl::instance->viceExperience = User_Ctrl::instance->userData.experience;
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->StartGameRecord();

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

void Mode_2::SlideToCurrentRound(float time, int State) {
    Public_Ctrl* tasks = Tasks();
    if (!tasks) return;
    tasks->KeepTimeDoing(
        time, State, "NextRound",
        [](float r) {
            GameManager* game = Game();
            engine::Node* row = Game_Data::instance ? Game_Data::instance->platform_Case : nullptr;
            if (!game || !row) return;
            const int index = game->levelGameData.currentRoundIndex;
            if (index >= game->currentLevelData.roundCount() && game->currentLevelData.roundCount() > 0) return;
            const engine::Vector3 rest(
                -(kPlatformSpacing * static_cast<float>(index) + Mode_0::kPlatformRestOffset), 0, 0);
            const float p = std::clamp(r / Mode_0::kSlideMove, 0.0f, 1.0f);
            row->SetPosition(rest + (row->position() - rest) * p);
        },
        [this] {
            if (Unit_Ctrl* fighter = Fighter()) fighter->canAttack = true;
            // Nothing can break in a round without live plates, so no break watcher would ever judge it.
            if (!RoundHasLivePlate(CurrentRound())) JudgeRound();
        });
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

engine::Node* Mode_2::CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                     int roundHp, PlateSate plateSate) {
    engine::Node* platform = Mode_Base::CreatePlatform(plateObject, platfomObject, Index, count, roundHp, plateSate);
    if (platform) platform->SetRotation(engine::Quaternion(1, 0, 0, 0));
    return platform;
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
    std::string state = Game()->JudgeSection(value);
    if (const engine::Input* input = world()->GetService<engine::Input>()) {
        if (input->GetKeyDown(engine::KeyCode::Keypad1)) state = "none";
        else if (input->GetKeyDown(engine::KeyCode::Keypad2)) state = std::string(kGood);
        else if (input->GetKeyDown(engine::KeyCode::Keypad3)) state = std::string(kPerfect);
    }
    if (backEndMode == kGood || backEndMode == kPerfect) state = backEndMode;
    return state;
}

void Mode_2::TakeRelease(Unit_Ctrl& fighter) {
    GameManager* game = Game();
    const float v = std::clamp(fighter.chargeForce, 0.0f, 1.0f);
    currentValue = std::max(1, WholePart(v * static_cast<float>(UserForce())));
    auto strike = std::make_shared<Strike>();
    strike->round = game->levelGameData.currentRoundIndex;
    strike->invariant = currentValue;
    roundData = CurrentRound();
    if (roundData) roundData->SortByY(false);
    strike->state = JudgeRelease(v);
    engine::Debug::Log("Release at {:.3f}: {} with {}", v, strike->state, currentValue);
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
    GameManager* game = Game();
    if (!game) return;
    if (RoundHasLivePlate(CurrentRound())) return;
    // Clearing the last round with an overshooting strike loses the level; either way it ends once.
    if (IsLastRound()) {
        if (!game->isGameFinish) GameFinish(!isOverRoundHpALot);
        return;
    }
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), true);
    if (Tasks()) Tasks()->WaitTimeToDo(Mode_0::kRoundDelay, 0, "NextRound", [this] { NextRound(); });
}

void Mode_2::NextRound() {
    Mode_Base::NextRound();
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), true);
    SlideToCurrentRound(Mode_0::kRoundSlide, 2);
    if (RoundData* round = CurrentRound()) round->SetActive(true);
    GameManager* game = Game();
    if (UiManager* ui = Ui()) ui->NextRoundPoint();
    GlideCameraToStand(Mode_0::kCameraGlide, kStand);
    if (UiManager* ui = Ui(); ui && game) ui->MoveRoundHpProgressCase(game->levelGameData.currentRoundIndex);
}

// The end of a level.

void Mode_2::GameFinish(bool result) {
    Mode_Base::GameFinish(result);
    engine::Debug::Log("{}: the level ends {}", type().name, result ? "won" : "lost");
    GameManager* game = Game();
    User_Ctrl* user = User_Ctrl::instance;
    if (!game || !user) return;
    game->isGameFinish = true;
    game->gameState = GameState::None;
    SetElementActive("Game_Panel", "Force_Progress", false);
    Unit_Ctrl* fighter = Fighter();
    if (fighter && Tasks() && fighter->figure_An) Tasks()->StopIE(fighter->FigureTaskName());
    SetElementActive("Settlement_Panel", "Win_Particle", false);

    const int levelIndex = game->levelGameData.currentLevelIndex;
    int money = 0;
    int diamonds = 0;
    if (result) {
        SetElementActive("Settlement_Panel", "Win_Particle", true);
        money = Formula_Data::GetMoneyByGameLevel(static_cast<float>(levelIndex));
        diamonds = Formula_Data::GetDiamondByGameLevel_1();
        if (Tasks())
            Tasks()->WaitTimeToDo(Mode_0::kWinAnimationDelay, 0, "FinishGame", [] {
                if (Unit_Ctrl* unit = Fighter()) unit->ChangeAnime("Win");
            });
        user->userData.gameLevel = SaturatingAdd(user->userData.gameLevel, 1);
    } else {
        if (UiManager* ui = Ui())
            ui->ChangeViceExperience(user->viceExperience, user->userData.experience, user->currentExperienceLimit(),
                                     true, 2);
        const float share = static_cast<float>(Draws().Range(16, 32)) / 100.0f;
        money =
            WholePart(share * static_cast<float>(Formula_Data::GetMoneyByGameLevel(static_cast<float>(levelIndex))));
        const int g = std::max(1, WholePart(static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()) * 0.32f));
        diamonds = WholePart(static_cast<float>(g) * 0.2f);
        // Half the coins and about two thirds of the diamonds melt instead of flying to the counters.
        const auto melt = [](const std::vector<engine::Node*>& lying, std::vector<engine::Node*>& melting, float part) {
            const int n =
                std::min(static_cast<int>(lying.size()), CeilWholePart(part * static_cast<float>(lying.size())));
            melting.insert(melting.end(), lying.begin(), lying.begin() + n);
        };
        melt(game->coins, game->meltCoins, 0.5f);
        melt(game->diamonds, game->meltDiamonds, 0.64f);
        if (fighter) fighter->ChangeAnime("HandFail");
        PlayFailVoice();
    }
    game->getMoney = std::max(money, 12);
    user->AddMoney(game->getMoney, {}, true, "");
    game->CollectionCoins();
    game->getDiamond = std::max(diamonds, 1);
    user->AddDiamond(game->getDiamond, {}, true, "");
    game->CollectionDiamond();
    if (result) {
        // A won level banks as much experience as it pays money, as in the chop mode.
        game->GetViceExperience(game->getMoney);
        game->GetRealExperience(false);
    }

    if (Tasks()) {
        Tasks()->KeepTrueDoing("GameSettlement", [this, result](bool) {
            GameManager* manager = Game();
            if (manager && !manager->settlementLocks.empty()) return true;
            GameSettlement(result);
            return false;
        });
    }
    if (UiManager* ui = Ui()) ui->gameLevelChangeEvent();
}

void Mode_2::GameSettlement(bool result) {
    SetElementActive("Game_Panel", "Force_Progress", false);
    UiManager* ui = Ui();
    GameManager* game = Game();
    if (!ui || !game) return;
    if (!result && successTimes > 1) ui->ShowReviveCase(Mode_0::kReviveOffer);
    else ui->ShowSettlementCase(result, game->getMoney, game->getDiamond);
}

void Mode_2::Revive() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    if (!game || !fighter) return;
    FighterRenderersToDefaultLayer();
    Mode_Base::GameInit();
    SetElementActive("Game_Panel", "Force_Progress", true);
    GlideCameraToStand(Mode_0::kCameraGlide, kStand);
    game->gameState = GameState::Gaming;
    if (UiManager* ui = Ui()) {
        ui->HideAllPanelExceptTarget({"Game_Panel", "Top_Panel"});
        ui->ChargeForceProgress(0, UserForce(), false);
    }
    SetRoundData(kAnyRoundLevel);
    if (UiManager* ui = Ui(); ui && User_Ctrl::instance) {
        ui->ChangeMoneyCase(User_Ctrl::instance->userData.money);
        ui->SetLevel(User_Ctrl::instance->userData.userLevel);
    }
    forceTime = 0;
    if (UiManager* ui = Ui()) ui->SetRoundPointCount(game->currentLevelData.roundCount());
    RoundData* round = CurrentRound();
    if (haveBoxStep && round && round->topAlivePlate()) {
        const Plate_Ctrl& top = *round->topAlivePlate();
        game->PlayerUpwardToBoxStep(WorldY(top.GetTop(top.stateIndex)));
    }
    fighter->canAttack = true;
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");
    // A level lost by overshooting its last round has no plate left to strike: the revive forgives the
    // overshoot and the cleared round wins the level, instead of holding the player in an empty round.
    isOverRoundHpALot = false;
    if (!RoundHasLivePlate(round)) JudgeRound();
}
