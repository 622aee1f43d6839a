/*
 * Plays a level as a ring of plate stacks that turns in front of the fighter, who breaks what his
 * chop meets. StartLevel builds the ring and its bands, then GameRun turns it through Charge until
 * a tap starts TakeChop. The blow's bottom event breaks the plates gathered by the chop zone and
 * pays a reward; the finish event counts the chop and goes through NextTime to another chop or to
 * GameFinish. One clock, forceTime, drives both the meter and the ring's angle. The two
 * multipliers grow with the hits and set the pay of a won level.
 */
#include "modes/Mode_1.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/Touch_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/LevelData.h"
#include "levels/LevelDataConfig.h"
#include "modes/ModeScene.h"
#include "modes/Mode_1_Attack_Ctrl.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace mode_scene;

constexpr std::string_view kBroken = "broken";
// The steps of a money hit and of a diamond hit, by the drawn a: what the multiplier grows by and the size of
// the extra handful of large coins or diamonds.
constexpr std::array<float, 4> kMoneySteps = {0.16f, 0.24f, 0.32f, 0.42f};
// Entry k of each table belongs to the same draw, so all four tables need an entry for every value
// of Range(0, 4).
constexpr std::array<int, 4> kMoneyHandfuls = {1, 2, 4, 8};
constexpr std::array<float, 4> kDiamondSteps = {0.3f, 0.42f, 0.56f, 0.64f};
constexpr std::array<int, 4> kDiamondHandfuls = {1, 2, 4, 6};

}  // namespace

// Scene parts.

void Mode_1::EnsureSceneParts() {
    // Both parts are built once and kept, guarded by their pointers, so GameInit, GameStart and
    // CreateLevel may each call this.
    if (!centerPoint) {
        // The ring turns where its base is shown.
        const engine::Node* base = Game() ? Game()->sundries.objectTeam.Get("Game", "Mode_1_Platform") : nullptr;
        const engine::Vector3 at = base ? base->position() : engine::Vector3(0, 0, kDefaultCentreZ);
        centerPoint = node()->CreateChild("Mode_1_Center");
        centerPoint->SetPosition(engine::Vector3(at.x, 0, at.z));
        centerPoint->SetRotation(engine::Quaternion(1, 0, 0, 0));
    }
    Unit_Ctrl* fighter = Fighter();
    if (!attack_Ctrl && fighter) {
        // The zone covers the place in front of the fighter that the stacks pass, at their height: the ring's
        // front as it stands unturned.
        engine::Node* zone = fighter->node()->CreateChild("Mode_1_ChopZone");
        // The front lies on the side of smaller z, one radius from the centre, where a stack
        // arrives when its angle completes a full turn.
        const engine::Vector3 front = centerPoint->position() - engine::Vector3(0, 0, kRingRadius);
        zone->SetPosition(engine::Vector3(front.x, kZoneHeight, front.z));
        auto* box = zone->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(engine::Vector3(kZoneWidth, kZoneTall, kZoneDepth));
        // Stays off until TakeChop opens the zone, so stacks turning past between chops do not
        // trigger it.
        box->SetEnabled(false);
        attack_Ctrl = zone->AddComponent<Mode_1_Attack_Ctrl>();
    }
}

void Mode_1::ResetRing() {
    // Sets the turn only. forceTime has to go back to zero with it, as in GameInit, or the next
    // Charge would put the ring back at the old angle.
    if (centerPoint) centerPoint->SetRotation(engine::Quaternion(1, 0, 0, 0));
}

void Mode_1::ShowRingBase() {
    if (engine::Node* base = centerPoint ? centerPoint->Find("Platform") : nullptr) base->SetActive(true);
}

void Mode_1::DisableChopZone(bool forget) {
    if (!attack_Ctrl) return;
    attack_Ctrl->SetZoneEnabled(false);
    // Without forget the gathered list outlives the closed zone: NextTime closes it this way, and
    // OnChopFinish empties the list afterwards.
    if (forget) attack_Ctrl->currentPlates.clear();
}

// Falls back to the member noPlates, so callers can loop over the list or clear it without testing
// for a chop zone.
std::vector<Plate_Ctrl*>& Mode_1::TouchedPlates() { return attack_Ctrl ? attack_Ctrl->currentPlates : noPlates; }

float Mode_1::DestroyedShare() {
    const LevelData* level = Game() ? &Game()->currentLevelData : nullptr;
    const int plates = level ? level->plateCount() : 0;
    // A level without plates has nothing left standing.
    if (plates <= 0) return 1;
    // With 10 plates of which 4 still stand this gives 1 - 0.4 = 0.6.
    return 1 - static_cast<float>(level->plateAliveCount()) / static_cast<float>(plates);
}

// Showing and starting a level.

void Mode_1::GameTopPanelRefresh() {
    if (UiManager* ui = Ui()) {
        ui->SetTopPanel("Mode_1");
        ui->RefreshRoundLevelCase(ShownLevel(), 0);
    }
}

void Mode_1::GameInit() {
    EnsureSceneParts();
    forceTime = 0;
    Mode_Base::GameInit();
    ShowRingBase();
    ResetRing();
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(0, UserForce(), false);
}

void Mode_1::GameStart() {
    EnsureSceneParts();
    DisableChopZone(false);
    StartLevel();
}

void Mode_1::StartLevel() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    User_Ctrl* user = User_Ctrl::instance;
    if (!game || !fighter || !user || !Tasks()) {
        engine::Debug::LogWarning("{}: a level needs GameManager, User_Ctrl, Public_Ctrl and the fighter", type().name);
        return;
    }
    game->levelGameData.Reset(GameLevel());
    attackCount = 0;

    // The camera glides to a fixed stand: the ring, not the fighter, is what the player watches.
    if (Camera_Ctrl* camera = Camera_Ctrl::instance) {
        // The start is captured by value. The formula gives the start at r = kCameraGlide and the
        // stand at r = 0, so r has to run down for a glide towards the stand.
        const engine::Vector3 start = camera->pos;
        const engine::Vector3 stand = camera->cameraStands["Gaming"];
        Tasks()->KeepTimeDoing(kCameraGlide, TaskTime::Real, "CameraMove", [start, stand](float r) {
            if (Camera_Ctrl* glide = Camera_Ctrl::instance)
                glide->pos = stand + (start - stand) * std::clamp(r / kCameraGlide, 0.0f, 1.0f);
        });
    }

    game->gameState = GameState::Gaming;
    // Has to come before CreateLevel: it turns the ring back to zero, and the stacks are placed
    // relative to the centre's forward direction.
    GameInit();
    const LevelDataConfig* table = LevelDataConfig::instance;
    const LevelData* row = nullptr;
    // Past the end of the table a random row is played; without a table, row stays null and the
    // level is built empty.
    if (table) row = table->isOutOfLevelRange() ? table->randomLevel() : table->currenLevel();
    if (!row) engine::Debug::LogWarning("{}: no level row to play; the ring is built without stacks", type().name);
    CreateLevel(row ? *row : LevelData{});
    const int rounds = game->currentLevelData.roundCount();
    if (UiManager* ui = Ui()) {
        ui->SetLevel(user->userData.userLevel);
        ui->SetRoundPointCount(rounds);
        ui->ChargeForceProgress(0, UserForce(), true);
    }
    // Holds back both the turning and the tap in GameRun until the start wait is over.
    fighter->canAttack = false;
    Tasks()->KeepTimeDoing(kStartWait, TaskTime::Game, "NextRound", {}, [this] {
        if (Unit_Ctrl* unit = Fighter()) unit->canAttack = true;
        TouchedPlates().clear();
        // A ring without a standing plate has nothing to chop: the level counts as cleared, so that a broken
        // row of the table cannot hold the player for ever.
        GameManager* manager = Game();
        if (manager && manager->currentLevelData.plateAliveCount() == 0 && !manager->isGameFinish) GameFinish(true);
    });

    fighter->node()->SetPosition(engine::Vector3(0, 0, 0));
    user->viceExperience = user->userData.experience;
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->StartGameRecord();
    // Needs the stacks in place, because a round without plates gets no band.
    RoundData(kBandSection, true);
    // Both multipliers start at a half, so a win without a single hit is still reckoned at half
    // the formula's amount.
    moneyMultiple = 0.5f;
    diamondMultiple = 0.5f;
    moneyMiltipleTimes = 0;
    if (game->touch_Ctrl) {
        // Captures nothing and looks the manager up at each touch, so the handler does not depend
        // on this mode staying alive. isTap is set when a touch begins and cleared when it
        // finishes.
        game->touch_Ctrl->onTouched = [](int, TouchBaseType touchType, engine::Vector3, float) {
            GameManager* manager = GameManager::instance;
            REQUIRE_OR_RETURN(manager);
            if (touchType == TouchBaseType::TouchBegan) manager->isTap = true;
            else if (touchType == TouchBaseType::TouchFinished) manager->isTap = false;
        };
    }
    if (fighter->figure_An) fighter->figure_An->node()->SetLocalPosition(engine::Vector3(0, 0, 0));
    fighter->ChangeAnime("LowChop");

    // One chop is allowed per round, empty rounds included; NextTime ends the level when they are
    // used up.
    fullAttackCount = rounds;
    // A stage of 0 would leave the ring standing still, so the default speed takes its place.
    const float speed = game->currentLevelData.levelStage != 0 ? game->currentLevelData.levelStage : kDefaultSpeed;
    // Both ends of the speed range are equal here, so breaking stacks does not quicken the ring
    // unless one of them is changed later.
    initSpeed = speed;
    fullSpeed = speed;
}

// The ring.

void Mode_1::CreateLevel(const LevelData& levelData) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    EnsureSceneParts();
    ClearLiveLevel(levelData);

    const int userLevel = User_Ctrl::instance ? User_Ctrl::instance->userData.userLevel : 0;
    // The hit points of the whole ring: each round gets hp / n and each plate an equal part of
    // that, and both divisions drop the remainder.
    const int hp = LevelDataConfig::GetLevelHp(WholePart(levelData.levelStage), userLevel);
    const int n = levelData.roundCount();
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    const GoodsObjectData* platformEntry = shop ? shop->platformGoodsDatas[1] : nullptr;
    if (!platformEntry && shop) {
        engine::Debug::LogWarning("{}: the catalogue has no ring platform (entry 1); its first entry stands in",
                                  type().name);
        platformEntry = shop->platformGoodsDatas[0];
    }
    for (int i = 0; i < n; ++i) {
        const ::RoundData& tableRound = levelData.roundPacks[static_cast<std::size_t>(i)];
        // Added before the checks, so that index i matches the table even when a round is skipped,
        // and CreatePlatform finds the entry it fills.
        game->currentLevelData.roundPacks.emplace_back();
        const GoodsObjectData* plateEntry = PlateEntry(tableRound.name);
        if (!plateEntry || !plateEntry->goodsObject || !platformEntry || !platformEntry->goodsObject) {
            engine::Debug::LogWarning("{}: round {} has no plate or platform template and stays empty", type().name, i);
            continue;
        }
        engine::Node* platform = CreatePlatform(*plateEntry->goodsObject, *platformEntry->goodsObject, i,
                                                tableRound.count, hp / n, PlateSate::Horizontal);
        if (!platform || !centerPoint) continue;
        // Round i stands at (i + 0.5) / n of a turn from the place in front of the fighter, facing the centre.
        const float angle = (static_cast<float>(i) / static_cast<float>(n) + 0.5f / static_cast<float>(n)) * 360;
        // With 4 rounds the angles are 45, 135, 225 and 315 degrees, so the unturned ring has a
        // gap right in front of the fighter.
        const engine::Vector3 centre = centerPoint->position();
        const engine::Vector3 out = engine::QuaternionFromEuler(engine::Vector3(0, angle, 0)) * -centerPoint->forward();
        platform->SetPosition(centre + out * kRingRadius);
        // Aims at the centre at the platform's own height, so the platform turns about the
        // vertical only and the stack stays upright.
        platform->LookAt(engine::Vector3(centre.x, platform->position().y, centre.z));
    }
    // Counted from the plates, since the divisions can fall short of hp: 100 over 3 rounds of 2
    // plates gives 33 a round and 16 a plate, 96 in all. The minimum of 1 per plate can push it
    // the other way.
    game->currentLevelData.hpCount = game->currentLevelData.plateHpCount();
}

engine::Node* Mode_1::CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                     int roundHp, PlateSate plateSate) {
    GameManager* game = Game();
    ::RoundData* round = game ? game->currentLevelData.GetRound(Index) : nullptr;
    if (!round || !Tasks() || !centerPoint) {
        engine::Debug::LogWarning("{}: round {} needs its RoundData, Public_Ctrl and the turning centre", type().name,
                                  Index);
        return nullptr;
    }
    // Made a child of the turning centre, so Charge moves every platform with its plates by
    // turning one node.
    engine::Node* platform = Tasks()->Create("Things", std::to_string(platfomObject.InstanceId()) + "platform",
                                             platfomObject, centerPoint, centerPoint->position(), 0);
    const engine::Node* topPoint = Public_Ctrl::GetChild(platform, "Top_Point");
    const engine::Vector3 platformTop = PointOr(topPoint, platform->position());
    if (count > 0) {
        // Kept at 1 or more, since a plate with 0 hit points counts as broken: 3 points over 5
        // plates still give each plate 1.
        const int hp = std::max(1, roundHp / count);
        engine::Node* thingsCase = Public_Ctrl::GetChild(platform, "Things_Case");
        for (int i = 0; i < count; ++i) {
            engine::Node* object = CreatPlate(plateObject, thingsCase, hp, plateSate);
            auto* plate = object ? object->GetComponent<Plate_Ctrl>() : nullptr;
            if (!plate) continue;
            object->SetName("Box");
            object->SetLocalEulerAngles(plateObject.eulerAngles());
            // Plate i stands count - i - 1 stacking steps above the platform: the first one made is the top.
            const engine::Vector3 own = object->position();
            const engine::Vector3 bottom = PointOr(plate->bottom, own);
            // The step from one plate to the next is place minus bottom, and zero when the plate
            // has no place point. Adding own - bottom below makes the plate's bottom point, not
            // its origin, land on the computed height.
            const engine::Vector3 step = PointOr(plate->place, bottom) - bottom;
            object->SetPosition(platformTop + step * static_cast<float>(count - i - 1) + (own - bottom));
            plate->round = Index;
            plate->active = true;
            // Pushed from the top down, so front() is the top plate, the one RoundData reads.
            round->plate_Ctrls.push_back(plate);
            round->plateform = object;
        }
    }
    return platform;
}

void Mode_1::RoundData(float section, bool havePerformance) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    std::vector<ProgressPack>& bands = game->progressGroup.progressPacks;
    bands.clear();
    const int n = game->currentLevelData.roundCount();
    for (int j = 0; j < n; ++j) {
        // Bands run against the round order because the ring brings the later rounds to the front
        // first: of 4 rounds, round 3 stands at 315 degrees and needs 45 more, an eighth of a
        // turn, and its band is centred on 0.125.
        const ::RoundData* round = game->currentLevelData.GetRound(n - 1 - j);
        // The top plate speaks for the whole round: once it has no hit points left, the round
        // loses its band.
        if (round->plate_Ctrls.empty() || round->plate_Ctrls.front()->hp <= 0) continue;
        const float c = (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
        bands.emplace_back("good", c - section / 2, c + section / 2);
    }
    if (UiManager* ui = Ui()) ui->RefreshForceProgress(UserForce(), bands, havePerformance);
}

// The frame.

void Mode_1::GameRun() {
    GameManager* game = Game();
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(game && fighter);
    if (game->gameState == GameState::Gaming) {
        // Ring and meter move only while the fighter may attack; otherwise both hold their last
        // values.
        if (fighter->canAttack) Charge(*fighter);
        // No phase lock: a tap chops as soon as the fighter may.
        if (game->isTap && fighter->canAttack)
            TakeChop(*fighter, game->JudgeSection(std::clamp(fighter->chargeForce, 0.0f, 1.0f)));
    }
    fighter->UnitUpdate();
}

void Mode_1::Charge(Unit_Ctrl& fighter) {
    // Meter and angle are both taken from forceTime before it is advanced below, so within a frame
    // they belong to the same moment.
    const float y = Public_Ctrl::SinFunctionGetY(forceTime, 0, 0.5f, 1, 0.501f);
    if (centerPoint) centerPoint->SetEulerAngles(engine::Vector3(0, forceTime * kTurnPerPhase * 360, 0));
    fighter.ChargeForce(y);
    const LevelData& level = Game()->currentLevelData;
    const int plates = level.plateCount();
    const float gone =
        plates > 0 ? static_cast<float>(plates - level.plateAliveCount()) / static_cast<float>(plates) : 0.0f;
    // The speed slides from initSpeed to fullSpeed as plates go: between 1 and 2 with half the
    // plates gone it is 1.5, and the clock gains 3 per second.
    forceTime += 2 * world()->time().deltaTime * (initSpeed + (fullSpeed - initSpeed) * gone);
    // The blend stays between 0.8 and 1: y = 0.5 gives 0.9.
    if (fighter.figure_An) fighter.figure_An->SetFloat("Blend", 0.8f + 0.2f * std::clamp(y, 0.0f, 1.0f));
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(y, 10, false);
}

void Mode_1::TakeChop(Unit_Ctrl& fighter, const std::string& state) {
    engine::Debug::Log("Chop at {:.3f}: {}", fighter.chargeForce, state);
    if (GameManager* game = Game()) game->CountStrike(state);
    // Opened as the swing starts, so that the stack in front can be gathered before OnChopBottom
    // reads the list.
    if (attack_Ctrl) attack_Ctrl->SetZoneEnabled(true);
    BindSwingSound(fighter);
    // The handler runs later in the swing, so it keeps its own copy of state. The judgement is
    // passed on but does not choose what breaks; the plates in the zone do.
    fighter.attackBottomEvent = [this, state](const std::string& name, const std::vector<std::string>&) {
        OnChopBottom(state, name);
    };
    fighter.attackFinishEvent = [this] { OnChopFinish(); };
    // One chop to the lowest depth.
    fighter.ContinuityAttack(1, 0.04f, 0.08f, {StringFloatPack(std::string(kBroken), 0, {0})});
}

// The chop.

void Mode_1::OnChopBottom(const std::string& state, const std::string& name) {
    if (name != kBroken) return;
    std::vector<Plate_Ctrl*>& touched = TouchedPlates();
    // A chop that met nothing only knocks; OnChopFinish still counts it against the allowed chops.
    if (touched.empty()) {
        Plate_Ctrl::PlayKnockVoice(nullptr);
        return;
    }
    Plate_Ctrl* last = nullptr;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        Plate_Ctrl& plate = *touched[i];
        // Plates already broken or inactive may still be listed; they take no blow and bring no
        // reward.
        if (plate.hp <= 0 || !plate.active) continue;
        // The damage is the plate's own hit points, so the player's force plays no part.
        if (plate.JudgeAttack(plate.hp, 4, 0.5f, nullptr, 1)) plate.PlayBrokenVoice();
        AttackJudeg(plate.hp, state, std::string(kBroken), 1);
        last = &plate;
    }
    if (!last) return;
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.32f, 0.05f, 8);
    Plate_Ctrl::PlayKnockVoice(last);
    // One reward per chop, however many plates were hit, thrown from the top of the last one.
    Reward(PointOr(last->top(), last->node()->position()));
}

void Mode_1::Reward(const engine::Vector3& top) {
    engine::Random& random = Draws();
    // Diamond hits do not use up this allowance, since only MoneyHit raises the count.
    if (moneyMiltipleTimes < kMoneyHits) {
        const int b = random.Range(0, 3);
        const int a = random.Range(0, 4);
        // One draw in three pays diamonds even before the money hits are used up.
        if (b != 1) MoneyHit(a, top);
        else DiamondHit(a, top);
        return;
    }
    DiamondHit(random.Range(0, 4), top);
}

void Mode_1::MoneyHit(int a, const engine::Vector3& top) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    const auto k = static_cast<std::size_t>(a);
    // Raised before the coins are counted, so a hit already pays at its own step: a = 2 on the
    // first hit lifts 0.5 to 0.82.
    moneyMultiple += kMoneySteps[k];
    ++moneyMiltipleTimes;
    game->CreateCoins(MoneyHitCoins(a), top, 1);
    const int c = kMoneyHandfuls[k];
    // Range leaves out its upper end: c = 8 draws 7 or 8, which is 3.5 or 4 before WholePart.
    game->CreateCoins(WholePart(static_cast<float>(Draws().Range(c - 1, c + 1)) * 0.5f), top, 1.6f);
}

void Mode_1::DiamondHit(int a, const engine::Vector3& top) {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    const auto k = static_cast<std::size_t>(a);
    // This multiplier has no cap here and also scales the diamonds paid at the end: two hits with
    // a = 3 take it from 0.5 to 1.78.
    diamondMultiple += kDiamondSteps[k];
    game->CreateDiamonds(DiamondHitDiamonds(a), top, 1, false);
    const int c = kDiamondHandfuls[k];
    game->CreateDiamonds(WholePart(static_cast<float>(Draws().Range(c - 1, c + 1)) * 0.5f), top, 1.6f, false);
}

int Mode_1::MoneyHitCoins(int) {
    const GameManager* game = Game();
    const int money =
        Formula_Data::GetMoneyByGameLevel(static_cast<float>(game ? game->levelGameData.currentLevelIndex : 0));
    // Bounds only the coins thrown at a hit: 0.5 of 100 is 50 and becomes 24. GameFinish applies
    // the multiplier without this clamp.
    return std::clamp(WholePart(moneyMultiple * static_cast<float>(money)), 4, 24);
}

int Mode_1::DiamondHitDiamonds(int) {
    return std::clamp(WholePart(diamondMultiple * static_cast<float>(Formula_Data::GetDiamondByGameLevel_1())), 4, 24);
}

void Mode_1::OnChopFinish() {
    // Has to run before NextTime, which compares attackCount with the limit. The touched plates
    // are cleared last, after the zone is closed, so none carries over to the next chop.
    CountChop();
    GameManager* game = Game();
    if (game && game->gameState == GameState::Gaming) NextTime();
    TouchedPlates().clear();
}

void Mode_1::CountChop() {
    ++attackCount;
    // A level without rounds shows 0 instead of dividing by zero; the second chop of four gives
    // 0.5.
    const float used =
        fullAttackCount > 0 ? static_cast<float>(attackCount) / static_cast<float>(fullAttackCount) : 0.0f;
    if (UiManager* ui = Ui()) ui->ChangeRoundLevelProgressPerformance(used);
}

void Mode_1::NextTime() {
    GameManager* game = Game();
    REQUIRE_OR_RETURN(game);
    // Play goes on only while a chop is left and a plate stands. Running out of chops also
    // finishes the level as won, even with stacks still standing.
    if (attackCount < fullAttackCount && game->currentLevelData.plateAliveCount() > 0) {
        if (Tasks()) Tasks()->WaitTimeToDo(kNextTimeWait, TaskTime::Game, "NextTime", [this] { NextRound(); });
    } else {
        GameFinish(true);
    }
    // Rebuilt after each chop, so that a stack just broken loses its band.
    RoundData(kBandSection, false);
    DisableChopZone(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->canAttack = true;
}

// The end of a level.

void Mode_1::GameFinish(bool result) {
    Unit_Ctrl* fighter = Fighter();
    if (fighter) {
        static const int unitLayer = engine::LayerFromName("Unit");
        std::vector<engine::Renderer*> renderers;
        fighter->node()->GetComponentsInChildren(renderers, true);
        for (engine::Renderer* renderer : renderers) renderer->node()->SetLayer(unitLayer);
    }
    Mode_Base::GameFinish(result);
    if (!StopPlay()) return;
    // A lost level leaves both at zero and still goes through PayAndSettle.
    int money = 0;
    int diamonds = 0;
    if (result) {
        const float levelIndex = static_cast<float>(Game()->levelGameData.currentLevelIndex);
        money = WholePart(moneyMultiple * static_cast<float>(Formula_Data::GetMoneyByGameLevel(levelIndex)));
        diamonds = WholePart(diamondMultiple * static_cast<float>(Formula_Data::GetDiamondByGameLevel_1()));
    }
    PayAndSettle(result, money, diamonds, kLeastMoney);
}

void Mode_1::GameSettlement(bool result) {
    UiManager* ui = Ui();
    GameManager* game = Game();
    REQUIRE_OR_RETURN(ui && game);
    ui->HideAllPanelExceptTarget({"Settlement_Panel", "Top_Panel"});
    // Play never loses this mode; a level finished as lost by other means is offered the revive.
    if (result) ui->ShowSettlementCase(true, game->getMoney, game->getDiamond);
    else ui->ShowReviveCase(kReviveOffer);
}

void Mode_1::Revive() {
    // This mode has no revive: its levels are never lost in play, and accepting the offer leaves the settlement
    // card that the game manager shows before calling here.
}

void Mode_1::FailSound() {
    const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("failAttack") : nullptr;
    // Only the first voice of the group is used; a missing or empty group, or a voice without a
    // clip, stays silent.
    if (group && !group->voicePacks.empty() && group->voicePacks.front().voice) {
        const engine::AudioClipRef& clip = group->voicePacks.front().voice;
        PlayVoice(clip->name + "failAttack", 0.1f, clip, 1, 1);
    }
}
