/*
 * Builds the plate stacks of a level, carries play from round to round and pays out at the end,
 * leaving the judging of a round to JudgeRound. CreatePlatform fills a round that must already
 * stand in the live level, and CreatPlate hooks the plate's break to a watcher that calls
 * JudgeRound once the strike is over. NextRound advances the shared round index, and NextTime lays
 * new bands and frees the fighter. StopPlay ends play before PayAndSettle banks the rewards and
 * waits for their flights. Level and round index live in the GameManager, not in the mode.
 */
#include "modes/Mode_Base.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "flow/Statistics_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <string>

namespace {

using namespace mode_scene;

// Part of a stack's layout: the row of vertical plates starts this far to the right of the platform.
constexpr float kVerticalRowOffset = 0.64f;

using engine::Lerp;

// Clamps to [low, high], testing the lower bound first: when the window is empty the value may end above `high`
// or below `low`, which lets a band reach past its slice exactly as the bands have always been drawn.
float ClampLowFirst(float value, float low, float high) {
    // With low 0.6 and high 0.4, a value of 0.5 gives 0.6 and a value of 0.7 gives 0.4. std::clamp
    // cannot replace this, since it requires low not to exceed high.
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

void RefreshMeter(const std::vector<ProgressPack>& bands) {
    if (UiManager::instance)
        UiManager::instance->RefreshForceProgress(User_Ctrl::instance ? User_Ctrl::instance->userForce : 0, bands,
                                                  true);
}

}  // namespace

// Shared lookups.

Unit_Ctrl* Mode_Base::Fighter() { return Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr; }

int Mode_Base::UserForce() { return User_Ctrl::instance ? User_Ctrl::instance->userForce : 0; }

int Mode_Base::GameLevel() { return User_Ctrl::instance ? User_Ctrl::instance->userData.gameLevel : 0; }

// A stored level of 0 is shown as 1.
int Mode_Base::ShownLevel() { return SaturatingAdd(GameLevel(), 1); }

// Looked up afresh on each call and nullptr when the index has no round, so callers must test it.
// The pointer leads into the live level and must not be kept across ClearLiveLevel.
RoundData* Mode_Base::CurrentRound() {
    GameManager* game = GameManager::instance;
    return game ? game->currentLevelData.GetRound(game->levelGameData.currentRoundIndex) : nullptr;
}

// Without a GameManager the answer is true. An index beyond the end counts as last too: with 3
// rounds, 2 and anything above it qualify.
bool Mode_Base::IsLastRound() {
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game, true);
    return game->levelGameData.currentRoundIndex >= game->currentLevelData.roundCount() - 1;
}

bool Mode_Base::RoundHasLivePlate(const RoundData* round) { return round && round->topAlivePlate() != nullptr; }

void Mode_Base::SetElementActive(std::string_view group, std::string_view item, bool active) {
    engine::Node* element = UiManager::instance ? UiManager::instance->Element(group, item) : nullptr;
    if (element) element->SetActive(active);
}

void Mode_Base::FighterRenderersToDefaultLayer() {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    std::vector<engine::Renderer*> renderers;
    fighter->node()->GetComponentsInChildren(renderers, true);
    const int layer = engine::LayerFromName("Default");
    for (engine::Renderer* renderer : renderers) renderer->node()->SetLayer(layer);
}

void Mode_Base::GlideCameraToStand(float time, std::string_view stand) {
    Camera_Ctrl* camera = Camera_Ctrl::instance;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(camera && tasks);
    const engine::Vector3 start = camera->pos;
    // The task runs on after this call returns, so it needs its own string; the view's characters
    // may be gone by then.
    const std::string standName(stand);
    tasks->KeepTimeDoing(time, TaskTime::Real, "CameraMove", [start, standName, time](float r) {
        Camera_Ctrl* glide = Camera_Ctrl::instance;
        Unit_Ctrl* fighter = Fighter();
        REQUIRE_OR_RETURN(glide && fighter);
        // Worked out again on every step, so the glide ends at the right place even if the fighter
        // moves meanwhile.
        const engine::Vector3 target = fighter->node()->position() + glide->cameraStands[standName];
        // The share of the way still to go: with a time of 2, r = 0.5 gives 0.25, a quarter of the
        // distance short of the target. A time of zero or less gives 0 and puts the camera on the
        // target at once.
        const float p = std::clamp(time > 0 ? r / time : 0.0f, 0.0f, 1.0f);
        glide->pos = target + (start - target) * p;
    });
}

// The swing sounds and the bands draw from this one generator, so adding or reordering a draw
// shifts the results of those after it.
engine::Random& Mode_Base::Draws() { return world()->random(); }

void Mode_Base::BindSwingSound(Unit_Ctrl& fighter) {
    fighter.attackFallEvent = [this] {
        const VoiceGroup* group = Game() ? Game()->sundries.voiceTeam.GetObjectGroup("commonAttack") : nullptr;
        if (!group || group->voicePacks.empty()) return;
        // The pick serves directly as an index, so this relies on the integer Range leaving out
        // its upper bound. The empty group was turned away above because it has no valid index.
        const int pick = Draws().Range(0, static_cast<int>(group->voicePacks.size()));
        const engine::AudioClipRef& clip = group->voicePacks[static_cast<std::size_t>(pick)].voice;
        if (clip) PlayVoice(clip->name + "attackFull", 0.1f, clip, 1, 1);
    };
}

// The slots with a body.

void Mode_Base::GameInit() {
    if (Unit_Ctrl* fighter = Fighter()) {
        fighter->UnitInit();
        if (fighter->figure_An && fighter->figure_An->node()->activeSelf()) fighter->figure_An->SetInteger("id", 0);
        fighter->node()->SetPosition(engine::Vector3(0, 0, 0));
    }
    // Clears the flag that StopPlay raises at the end of a level.
    if (GameManager::instance) GameManager::instance->isGameFinish = false;
}

void Mode_Base::GameFinish(bool result) {
    if (Statistics_Ctrl::instance) Statistics_Ctrl::instance->FinishGameRecord(result);
}

void Mode_Base::NextTime() {
    // The bands are laid before the fighter is freed and the listeners run, so both meet the meter
    // of the new round.
    SetRoundData(kAnyRoundLevel);
    Unit_Ctrl* fighter = Fighter();
    // A round with no plate left alive keeps the fighter as he was, so he is not released to
    // strike at nothing.
    if (fighter && RoundHasLivePlate(CurrentRound())) fighter->canAttack = true;
    nextTimeEvent();
}

void Mode_Base::NextRound() {
    // Strikes are shut off for the change of round; NextTime allows them again once the new round
    // has a live plate.
    if (Unit_Ctrl* fighter = Fighter()) fighter->canAttack = false;
    // The index moves before the event, so listeners that call CurrentRound get the new round. No
    // bound is tested here: past the last round CurrentRound finds nothing.
    if (GameManager::instance) ++GameManager::instance->levelGameData.currentRoundIndex;
    nextRoundEvent();
}

// NextTime calls this for each new round; a mode that does not override it plays on with the bands
// already in place.
void Mode_Base::SetRoundData(int) {}

// The end of a level.

bool Mode_Base::StopPlay() {
    GameManager* game = Game();
    // Returns false before anything has changed, so the caller can tell that play was not stopped.
    REQUIRE_OR_RETURN(game && User_Ctrl::instance, false);
    game->isGameFinish = true;
    game->gameState = GameState::None;
    SetElementActive("Game_Panel", "Force_Progress", false);
    Unit_Ctrl* fighter = Fighter();
    if (fighter && Tasks() && fighter->figure_An) Tasks()->StopIE(fighter->FigureTaskName());
    // PayAndSettle switches this on again for a win, so StopPlay has to run first; in the other
    // order the winner's particles would be hidden.
    SetElementActive("Settlement_Panel", "Win_Particle", false);
    return true;
}

void Mode_Base::PayAndSettle(bool result, int money, int diamonds, int leastMoney) {
    GameManager* game = Game();
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(game && user);
    if (result) {
        SetElementActive("Settlement_Panel", "Win_Particle", true);
        if (Tasks())
            Tasks()->WaitTimeToDo(kWinAnimationDelay, TaskTime::Game, "FinishGame", [] {
                if (Unit_Ctrl* unit = Fighter()) unit->ChangeAnime("Win");
            });
        // Raised at once, without waiting for the animation or the settlement. Rewards that depend
        // on the level must therefore be worked out before this call, which is why they come in as
        // arguments.
        user->userData.gameLevel = SaturatingAdd(user->userData.gameLevel, 1);
    }
    // With money 0 and leastMoney 5 the player gets 5. The result is stored in getMoney because
    // the payment and the experience of a won level both use it.
    game->getMoney = std::max(money, leastMoney);
    user->AddMoney(game->getMoney, {}, true, "");
    game->CollectionCoins();
    // Even a lost level that earned 0 diamonds pays 1.
    game->getDiamond = std::max(diamonds, 1);
    user->AddDiamond(game->getDiamond, {}, true, "");
    game->CollectionDiamond();
    if (result) {
        // A won level earns as much experience as it pays money. It is banked here, before the settlement
        // waits, without the body show: the level-ups it brings are counted by the interface's level display.
        game->GetViceExperience(game->getMoney);
        game->GetRealExperience(false);
    }

    // The settlement waits for the coin, diamond and experience flights.
    if (Tasks()) {
        // Returning true keeps the task polling while any settlement lock is held; false ends it,
        // so GameSettlement is called once. Without a GameManager there are no locks to wait for
        // and it settles directly.
        Tasks()->KeepTrueDoing("GameSettlement", [this, result](bool) {
            GameManager* manager = Game();
            if (manager && !manager->settlementLocks.empty()) return true;
            GameSettlement(result);
            return false;
        });
    }
    // Fired after the level was raised, so listeners read the new level; it does not depend on the
    // settlement locks.
    if (UiManager* ui = Ui()) ui->gameLevelChangeEvent();
}

// Round layout.

LevelData& Mode_Base::ClearLiveLevel(const LevelData& levelData) {
    // The GameManager must exist here, as it is not tested. `levelData` must not be the live level
    // itself, because its stage is read only after the live one has been reset.
    LevelData& live = Game()->currentLevelData;
    if (Tasks()) Tasks()->HideClass("Things");
    live.roundPacks.clear();
    live = LevelData{};
    live.levelStage = levelData.levelStage;
    // Only the stage has been carried over; the caller adds the rounds to the returned level, and
    // CreatePlatform needs them there before it can build.
    return live;
}

const GoodsObjectData* Mode_Base::PlateEntry(const std::string& kind) const {
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    // The result is nullptr without the shop, so callers must test it.
    REQUIRE_OR_RETURN(shop, nullptr);
    if (const GoodsObjectData* entry = shop->plateGoodsDatas[kind]) return entry;
    engine::Debug::LogWarning("{}: plate kind \"{}\" is not in the catalogue; its first entry stands in", type().name,
                              kind);
    return shop->plateGoodsDatas[0];
}

engine::Node* Mode_Base::CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                        int roundHp, PlateSate plateSate) {
    GameManager* game = GameManager::instance;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    engine::Node* platformCase = Game_Data::instance ? Game_Data::instance->platform_Case : nullptr;
    RoundData* round = game ? game->currentLevelData.GetRound(Index) : nullptr;
    if (!round || !tasks || !platformCase) {
        engine::Debug::LogWarning(
            "CreatePlatform: round {} needs its RoundData, Public_Ctrl and Game_Data's "
            "platform_Case",
            Index);
        return nullptr;
    }

    // The platform: one per round, in a row along x, one unit nearer the camera than the case.
    engine::Node* platform = tasks->Create("Things", std::to_string(platfomObject.InstanceId()) + "platform",
                                           platfomObject, platformCase, engine::Vector3(0, 0, 0), 0);
    platform->SetPosition(platformCase->position() +
                          engine::Vector3(1, 0, 0) * kPlatformSpacing * static_cast<float>(Index) -
                          engine::Vector3(0, 0, 1));
    const engine::Vector3 platformTop = PointOr(Public_Ctrl::GetChild(platform, "Top_Point"), platform->position());
    // The round remembers the template passed in, not the platform created from it, which is only
    // returned. The template must live as long as the round.
    round->plateform = &platfomObject;

    // The stack, top first: plate i stands a = count - i - 1 steps above the platform.
    if (count > 0) {
        // Integer division drops the remainder: 100 over 3 plates gives 33 each. The floor of 1
        // keeps every plate breakable, so 2 over 5 plates gives 1 each.
        const int hp = std::max(1, roundHp / count);
        engine::Node* thingsCase = Public_Ctrl::GetChild(platform, "Things_Case");
        for (int i = 0; i < count; ++i) {
            // With 4 plates, i = 0 gets a = 3 at the top and i = 3 gets a = 0 on the platform.
            const float a = static_cast<float>(count - i - 1);
            engine::Node* object = CreatPlate(plateObject, thingsCase, hp, plateSate);
            auto* plate = object ? object->GetComponent<Plate_Ctrl>() : nullptr;
            if (!plate) continue;
            object->SetName("Box");
            const engine::Vector3 own = object->position();
            const engine::Vector3 bottom = PointOr(plate->bottom, own);
            if (plateSate == PlateSate::Vertical && plate->left) {
                // The turn comes first because it moves the plate's points; position, bottom and
                // top are read again afterwards, so that the step runs along the row instead of
                // upwards.
                object->SetEulerAngles(engine::Vector3(0, 0, 90));
                const engine::Vector3 turned = object->position();
                const engine::Vector3 turnedBottom = PointOr(plate->bottom, turned);
                const engine::Vector3 step = PointOr(plate->top(), turnedBottom) - turnedBottom;
                // Subtracting the left point makes that edge, not the plate's origin, land on the
                // start of the row.
                object->SetPosition(platform->position() + (turned - plate->left->position()) +
                                    engine::Vector3(kVerticalRowOffset, 0, 0) + step * a);
            } else {
                const engine::Vector3 step = PointOr(plate->place, bottom) - bottom;
                // Adding own - bottom sets the plate's bottom, not its origin, on the spot. If
                // `place` lies 0.5 above the bottom, the plate with a = 3 rests 1.5 above the
                // platform's top.
                object->SetPosition(platformTop + step * a + (own - bottom));
            }
            plate->round = Index;
            // Plates of later rounds are built in advance but stay inactive until their round is
            // the current one.
            plate->active = Index == game->levelGameData.currentRoundIndex;
            round->plate_Ctrls.push_back(plate);
        }
    }
    // Taken again from the finished stack, since the division and the floor of 1 can make the
    // plates' total differ from the roundHp asked for.
    round->roundHp = round->hpCount();
    return platform;
}

engine::Node* Mode_Base::CreatPlate(engine::Node& plateObject, engine::Node* platform, int hp, PlateSate) {
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(tasks, nullptr);
    engine::Node* object = tasks->Create("Things", std::to_string(plateObject.InstanceId()) + "plate", plateObject,
                                         platform, engine::Vector3(0, 0, 0), 0);
    // A reused object may still carry the quarter turn of a vertical row, so the template's
    // rotation is restored before the caller measures the plate.
    object->SetRotation(plateObject.rotation());
    auto* plate = object->GetComponent<Plate_Ctrl>();
    if (!plate) {
        engine::Debug::LogWarning("CreatPlate: the template \"{}\" has no Plate_Ctrl", plateObject.name());
        return object;
    }
    // Zero means no override: the plate keeps the fullHp it already has.
    if (hp != 0) plate->fullHp = hp;
    plate->Init();
    plate->ResetFragmentsPos();

    // Each binding replaces what a reused plate object had.
    plate->brokenEvent = [this, plate] {
        // Only this event starts the watcher; the other two just show effects, so they cannot
        // bring a round to judgement.
        StartBreakWatcher();
        ShowBreakEffect(*plate, plate->brokenName, plate->brokenSize, true, 4);
    };
    plate->tinyBrokenEvent = [plate] {
        ShowBreakEffect(*plate, plate->tinyBrokenName, plate->tinyBrokenSize, false, 4);
    };
    plate->finishBrokenEvent = [plate] {
        ShowBreakEffect(*plate, plate->finishBrokenName, plate->finishBrokenSize, false, 2);
    };
    return object;
}

void Mode_Base::StartBreakWatcher() {
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(tasks);
    tasks->KeepTrueDoing("", [this](bool) {
        Unit_Ctrl* fighter = Fighter();
        // Judging waits until the fighter has finished attacking and all round locks are released;
        // otherwise the round could change in the middle of a series of chops.
        if (!roundLocks.empty() || (fighter && fighter->isAttacking)) return true;
        JudgeRound();
        return false;
    });
}

void Mode_Base::ShowBreakEffect(const Plate_Ctrl& plate, const std::string& name, float size, bool collide,
                                float lifetime) {
    GameManager* game = GameManager::instance;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    // An empty name is a plate without this effect and passes silently, while a name that is not
    // registered is logged below.
    if (name.empty() || !game || !tasks) return;
    const engine::Node* source = game->sundries.objectTeam.Get("Prefab", name);
    if (!source) {
        engine::Debug::LogWarning("Break effect \"{}\" is not among the \"Prefab\" objects", name);
        return;
    }
    const engine::Vector3 at = PointOr(plate.top(), plate.node()->position());
    engine::Node* effect = tasks->Create("Things", name, *source, game->things_Case, at, 0);
    // The whole tree is walked because an effect may consist of several particle systems, and each
    // needs the size and the collision plane.
    effect->ForEachInTree([&](engine::Node& part) {
        auto* particles = part.GetComponent<engine::ParticleSystem>();
        if (!particles) return;
        part.SetLocalScale(engine::Vector3(size, size, size));
        if (collide) particles->SetCollisionPlane(0, game->node());
    });
    tasks->WaitTimeToDo(lifetime, TaskTime::Game, "", [effect] { effect->SetActive(false); });
}

// Bands.

float Mode_Base::GetHardLevel() const {
    // Level 30 still uses the ramp below; from 31 on the result is fixed at 1.8 however many
    // levels were played in a row.
    if (GameLevel() > 30) return 1.8f;
    const float t = std::clamp(static_cast<float>(User_Ctrl::continuePlayCount) / 20.0f, 0.0f, 1.0f);
    // A continuePlayCount of 10 gives 1.65, and 20 or more gives 1.8. Mode_2 multiplies its wobble
    // speed by this value.
    return Lerp(1.5f, 1.8f, t);
}

void Mode_Base::MiddleRandomRoundData(float goodMinSzie, float goodMaxSzie, float perfectMinSzie,
                                      float perfectMaxSize) {
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game);
    std::vector<ProgressPack>& bands = game->progressGroup.progressPacks;
    bands.clear();
    engine::Random& random = Draws();
    if (perfectMinSzie != 0 || perfectMaxSize != 0) {
        const float s = random.Range(perfectMinSzie, perfectMaxSize);
        // The shift is at most half the width, so the band always touches the middle of the meter:
        // a width of 0.2 shifted by 0.1 covers 0.5 to 0.7.
        const float o = random.Range(-s, s) * 0.5f;
        bands.emplace_back("perfect", 0.5f - s / 2 + o, 0.5f + s / 2 + o);
    }
    // Only the minimum decides here, unlike the perfect band, where either bound is enough: a
    // minimum of 0 gives no good band even with a maximum of 0.4.
    if (goodMinSzie != 0) {
        const float g = random.Range(goodMinSzie, goodMaxSzie);
        const float r = random.Range(-1.0f, 1.0f);
        // r slides the band by up to half its width: g = 0.4 with r = 0.5 gives 0.4 to 0.8, and r
        // = -1 gives 0.1 to 0.5.
        bands.emplace_back("good", 0.5f - g / 2 + g * r / 2, 0.5f + g / 2 + g * r / 2);
    }
    RefreshMeter(bands);
}

void Mode_Base::RandomRoundData(float goodInit, int goodCount, float goodMinSzie, float goodMaxSzie,
                                float goodEndDistance, float perfectInit, int perfectCount, float perfectMinSzie,
                                float perfectMaxSize, float perfectEndDistance) {
    GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game);
    std::vector<ProgressPack>& bands = game->progressGroup.progressPacks;
    bands.clear();
    engine::Random& random = Draws();
    // Each band lies in its own slice of [init, 1]; a band that would reach past 1 - end moves down as a whole.
    const auto spread = [&](const char* name, float init, int n, float min, float max, float end) {
        for (int i = 0; i < n; ++i) {
            // With init 0.2 and two bands the slices are 0.2 to 0.6 and 0.6 to 1, which keeps
            // bands of one kind spread out. A count of 0 never gets here, so n cannot divide by
            // zero.
            const float sliceStart = init + (1 - init) * static_cast<float>(i) / static_cast<float>(n);
            const float sliceEnd =
                i + 1 < n ? init + (1 - init) * static_cast<float>(i + 1) / static_cast<float>(n) : 1.0f;
            // The start is held back so that the smallest band still fits: in the slice 0.2 to 0.6
            // with min 0.1, a draw of 0.55 becomes 0.5.
            const float lo = ClampLowFirst(random.Range(sliceStart, sliceEnd), sliceStart, sliceEnd - min);
            // Keeps the width between min and max: from lo = 0.5 with min 0.1, a draw of 0.52 is
            // raised to 0.6.
            const float hi = ClampLowFirst(random.Range(lo, sliceEnd), lo + min, lo + max);
            // With end 0.1, a band from 0.8 to 0.95 passes 0.9 and becomes 0.7 to 0.85, its width
            // unchanged.
            if (hi > 1 - end) bands.emplace_back(name, lo - end, hi - end);
            else bands.emplace_back(name, lo, hi);
        }
    };
    spread("good", goodInit, goodCount, goodMinSzie, goodMaxSzie, goodEndDistance);
    // Placed without regard to the good bands, so the two kinds may overlap; in the list the
    // perfect bands follow the good ones.
    spread("perfect", perfectInit, perfectCount, perfectMinSzie, perfectMaxSize, perfectEndDistance);
    RefreshMeter(bands);
}
