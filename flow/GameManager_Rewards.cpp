// Coins, diamonds and box steps of the game manager: the rewards a strike drops, the bonus that rains from the
// sky, their collection into the counters when a level ends, and the pile of boxes that lifts the fighter to the
// top of a tall stack.

#include "flow/GameManager.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Random.h"
#include "engine/core/Require.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameScreens.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Margins of the step count: a plate top must stand this much above a step to need it, and the fighter's own
// reach covers the first kStepFooting of height.
constexpr float kStepClearance = 0.16f;
constexpr float kStepFooting = 0.32f;

// Game time a dropped coin or diamond passes through the rest of its handful.
constexpr float kBurstSpreadSeconds = 0.3f;

// Lying objects are drawn with the scene; collected ones in front of it.
int ThingsLayer() {
    static const int layer = engine::LayerFromName("Things");
    return layer;
}
int ForwardThingsLayer() {
    static const int layer = engine::LayerFromName("ForwardThings");
    return layer;
}

Unit_Ctrl* Fighter() { return Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr; }

engine::Vector3 FighterPosition() {
    const Unit_Ctrl* fighter = Fighter();
    return fighter ? fighter->node()->position() : engine::Vector3(0, 0, 0);
}

void PlaceFighter(float height) {
    if (Unit_Ctrl* fighter = Fighter()) fighter->node()->SetPosition(engine::Vector3(0, height, 0));
}

// The scaled time of the frame being run; no time passes without a world.
float FrameTime(const engine::Component& owner) {
    const engine::World* scene = owner.world();
    return scene ? scene->time().deltaTime : 0.0f;
}

// The box step template: the plate "Box" of the "Prefab" objects.
Plate_Ctrl* StepTemplate(const GameManager& game) { return game.sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box"); }

// The stacking step of the template; 0 when the template or its points are missing.
float StepHeight(const Plate_Ctrl* box) {
    REQUIRE_OR_RETURN(box && box->place && box->bottom, 0);
    return box->place->position().y - box->bottom->position().y;
}

// A pooled copy of "Prefab"/`item` under the things case at `pos`, as a lying reward: the template's scale times
// `sizeMultiple`, `material`, the "Things" layer and `euler`.
engine::Node* SpawnReward(GameManager& game, std::string_view item, const engine::MaterialRef& material,
                          const engine::Vector3& pos, float sizeMultiple, const engine::Vector3& euler) {
    const engine::Node* source = game.sundries.objectTeam.Get("Prefab", item);
    REQUIRE_OR_RETURN(source && Public_Ctrl::Instance, nullptr);
    engine::Node* reward = Public_Ctrl::Instance->Create("Things", item, *source, game.things_Case, pos, 0);
    reward->SetLocalScale(source->localScale() * sizeMultiple);
    if (auto* renderer = reward->GetComponent<engine::MeshRenderer>()) renderer->sharedMaterial = material;
    reward->SetLayer(ThingsLayer());
    reward->SetEulerAngles(euler);
    reward->SetPosition(pos);
    return reward;
}

void Fly(engine::Node& reward, const engine::Vector3& velocity) {
    auto* body = reward.GetComponent<engine::RigidBody>();
    REQUIRE_OR_RETURN(body);
    body->SetKinematic(false);
    body->SetVelocity(velocity);
}

// A handful dropped at a struck plate starts as one heap: every piece inside the others and inside the plate.
// Touching from the start, the pieces would share one velocity and come down together, so that strike after
// strike built one pile on the same spot in front of the stack. Each piece flies through the others for the
// start of its climb, by which time their own velocities have set them apart, and then lands on its own.
void FlyApart(engine::Node& reward, const engine::Vector3& velocity) {
    Fly(reward, velocity);
    auto* collider = reward.GetComponent<engine::Collider>();
    REQUIRE_OR_RETURN(collider && Public_Ctrl::Instance);
    collider->SetEnabled(false);
    Public_Ctrl::Instance->WaitTimeToDo(kBurstSpreadSeconds, TaskTime::Game, "",
                                        [collider] { collider->SetEnabled(true); });
}

void SetKinematic(engine::Node& reward, bool kinematic) {
    if (auto* body = reward.GetComponent<engine::RigidBody>()) body->SetKinematic(kinematic);
}

// `count` objects of `item` falling from above the stage at 2 to 5 units per second.
void Rain(GameManager& game, std::string_view item, const engine::MaterialRef& material, const engine::Vector3& euler,
          int count, std::vector<engine::Node*>& lying) {
    engine::Random& random = game.world()->random();
    for (int i = 0; i < count; ++i) {
        const float x = random.Range(-2.0f, 2.0f);
        const float z = random.Range(-2.0f, 2.0f);
        engine::Node* drop = SpawnReward(game, item, material, engine::Vector3(x, 6, z), 1, euler);
        if (!drop) return;
        Fly(*drop, engine::Vector3(0, random.Range(-2.0f, -5.0f), 0));
        lying.push_back(drop);
    }
}

// The bonus shows between 3 and 25 objects, one per 10 paid.
int RainCount(int value) { return std::clamp(WholePart(static_cast<float>(value) * 0.1f), 3, 25); }

// What differs between collecting coins and collecting diamonds.
struct Kind {
    const char* name;  // the settlement lock and the task name
    float lockDelay;   // real time between the end of the rise and the release of the lock
    engine::Vector3 euler;
    bool spins;         // coins spin at a speed of their own; diamonds turn all alike
    bool facesUpToFly;  // turned back to `euler` before the flight
    const char* counter;
    const char* icon;
    void (GameScreens::*roll)(int value, float time);
    void (GameScreens::*burst)();
    int UserData::*amount;
};

const Kind kCoins{"collectionCoin",
                  0.32f,
                  {90, 0, 0},
                  true,
                  false,
                  "Money_Case",
                  "Coin_Image",
                  &GameScreens::ChangeMoneyPerformance,
                  &GameScreens::PlayCoinParticle,
                  &UserData::money};
const Kind kDiamonds{"collectionDiamond",
                     1.0f,
                     {-90, 0, 0},
                     false,
                     true,
                     "Diamond_Case",
                     "Diamond_Image",
                     &GameScreens::ChangeDiamondPerformance,
                     &GameScreens::PlayDiamondParticle,
                     &UserData::diamond};

// One collection, shared by its steps: the lists it works on, the melt copy of the material, each object's
// target height and spin speed (by list position), and the flight toward the counter.
struct Collection {
    GameManager* game = nullptr;
    const Kind* kind = nullptr;
    std::vector<engine::Node*>* lying = nullptr;
    std::vector<engine::Node*>* melting = nullptr;
    engine::MaterialRef meltMaterial;
    engine::AnimationCurve spin;  // no keys (no spin) when the scene lacks "CoinRotate"
    std::vector<float> heights;
    std::vector<float> speeds;
    // Where the objects fly; none when the counter or the camera is missing, and then they arrive at once.
    std::optional<engine::Vector3> target;
    float speed = 4;
    bool anyArrived = false;
};
using CollectionRef = std::shared_ptr<Collection>;

// A height to rise to and, for coins, a spin speed of either sign, for every object that has none yet.
void DrawMotion(Collection& collection) {
    engine::Random& random = collection.game->world()->random();
    while (collection.heights.size() < collection.lying->size()) {
        collection.heights.push_back(random.Range(0.32f, 3.2f));
        if (!collection.kind->spins) {
            collection.speeds.push_back(0);
            continue;
        }
        const float sign = random.Range(-1.0f, 1.0f) > 0 ? 1.0f : -1.0f;
        collection.speeds.push_back(sign * random.Range(12.0f, 15.0f));
    }
}

// The counter's place in the world: its screen point (through the canvas that draws the interface) turned back
// into the world by the game camera, at the depth of the stage so that the objects keep their size as they go.
std::optional<engine::Vector3> CounterTarget(const GameManager& game, const Kind& kind) {
    const GameScreens* ui = GameScreens::Of(game.world());
    const engine::Node* icon = ui ? ui->Child("Public_Panel", kind.counter, kind.icon) : nullptr;
    engine::Camera* lens = Camera_Ctrl::instance ? Camera_Ctrl::instance->camera() : nullptr;
    const auto* rect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    REQUIRE_OR_RETURN(icon && lens, std::nullopt);
    const engine::Vector2 screen = canvas
                                       ? canvas->LocalToScreen(canvas->node()->InverseTransformPoint(icon->position()))
                                       : engine::Vector2(icon->position());
    const float depth = lens->WorldToScreenPoint(FighterPosition()).z;
    return lens->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, depth));
}

// Each frame the objects fly straight at the counter, faster and faster; each one that arrives bursts on the
// counter and is hidden, and the first one starts the counter rolling. Ends when none is left.
bool FlightStep(const CollectionRef& collection) {
    std::vector<engine::Node*>& lying = *collection->lying;
    if (lying.empty()) {
        collection->melting->clear();
        return false;
    }
    const float dt = FrameTime(*collection->game);
    for (std::size_t i = lying.size(); i-- > 0;) {
        engine::Node* object = lying[i];
        if (collection->target) {
            const engine::Vector3 to = *collection->target - object->position();
            const float distance = glm::length(to);
            if (distance > 0.01f) {
                const float move = collection->speed * dt;
                const engine::Vector3 next = object->position() + to * (move / distance);
                object->SetPosition(move >= distance ? *collection->target : next);
                continue;
            }
        }
        GameScreens* ui = GameScreens::Of(collection->game->world());
        if (ui && !collection->anyArrived && User_Ctrl::instance)
            (ui->*collection->kind->roll)(User_Ctrl::instance->userData.*collection->kind->amount, 1);
        collection->anyArrived = true;
        if (ui) (ui->*collection->kind->burst)();
        object->SetActive(false);
        lying.erase(lying.begin() + static_cast<std::ptrdiff_t>(i));
    }
    collection->speed += 10 * dt;
    return true;
}

// The end of the rise: the melting objects vanish and leave the list, the lock is released a moment later,
// and the rest set off toward the counter.
void EndRise(const CollectionRef& collection) {
    std::vector<engine::Node*>& lying = *collection->lying;
    std::vector<engine::Node*>& melting = *collection->melting;
    for (engine::Node* object : melting) object->SetActive(false);
    GameManager* game = collection->game;
    const std::string lock = collection->kind->name;
    Public_Ctrl::Instance->WaitTimeToDo(collection->kind->lockDelay, TaskTime::Real, "",
                                        [game, lock] { game->ReleaseSettlement(lock); });
    const std::size_t melted = std::min(melting.size(), lying.size());
    lying.erase(lying.begin(), lying.begin() + static_cast<std::ptrdiff_t>(melted));
    if (collection->kind->facesUpToFly) {
        for (engine::Node* object : lying) object->SetEulerAngles(collection->kind->euler);
    }
    collection->target = CounterTarget(*game, *collection->kind);
    collection->speed = 4;
    Public_Ctrl::Instance->KeepTrueDoing(collection->kind->name, [collection](bool) { return FlightStep(collection); });
}

// The rise, remaining time `r` of 0.64 s: every object climbs toward its height and spins, and the melting ones
// dissolve ("_Threshold" runs from 0.36 to 1).
void RiseStep(const CollectionRef& collection, float r) {
    DrawMotion(*collection);
    std::vector<engine::Node*>& lying = *collection->lying;
    const float dt = FrameTime(*collection->game);
    const float turn = collection->spin.Evaluate(1 - r / 1.6f);
    for (std::size_t i = 0; i < lying.size(); ++i) {
        engine::Node* object = lying[i];
        engine::Vector3 position = object->position();
        if (position.y < collection->heights[i]) {
            position.y += std::min(5 * dt, 1.0f);
            object->SetPosition(position);
        }
        const float degrees = collection->kind->spins ? collection->speeds[i] * turn : turn * 6;
        object->SetRotation(engine::QuaternionFromEuler(engine::Vector3(0, degrees, 0)) * object->rotation());
    }
    if (!collection->melting->empty() && collection->meltMaterial && r <= 1)
        collection->meltMaterial->SetFloat("_Threshold", 1 - r);
}

// The lift-off: every object stops falling, comes up to within reach of the view if it lies far below it, turns
// to face the camera and is drawn in front; the melting ones take the melt copy of the material.
void LiftOff(const CollectionRef& collection) {
    const float fighterY = FighterPosition().y;
    for (engine::Node* object : *collection->lying) {
        SetKinematic(*object, true);
        engine::Vector3 position = object->position();
        if (fighterY > 2 || position.y < -3.2f) {
            position.y = fighterY - 3.2f;
            object->SetPosition(position);
        }
        object->SetEulerAngles(collection->kind->euler);
        object->SetLayer(ForwardThingsLayer());
    }
    DrawMotion(*collection);
    for (engine::Node* object : *collection->melting) {
        auto* renderer = object->GetComponent<engine::MeshRenderer>();
        if (renderer) renderer->sharedMaterial = collection->meltMaterial;
    }
    Public_Ctrl::Instance->KeepTimeDoing(
        0.64f, TaskTime::Game, collection->kind->name, [collection](float r) { RiseStep(collection, r); },
        [collection] { EndRise(collection); });
}

void Collect(GameManager& game, const Kind& kind, std::vector<engine::Node*>& lying,
             std::vector<engine::Node*>& melting, const engine::MaterialRef& material) {
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (lying.empty()) return;
    REQUIRE_OR_RETURN(tasks);
    auto collection = std::make_shared<Collection>();
    collection->game = &game;
    collection->kind = &kind;
    collection->lying = &lying;
    collection->melting = &melting;
    collection->meltMaterial = material ? material->Clone() : nullptr;
    if (const engine::AnimationCurve* spin = game.curveGroup.Get("CoinRotate")) collection->spin = *spin;
    game.HoldSettlement(kind.name);
    tasks->StopIE(kind.name);
    tasks->WaitTimeToDo(0.48f, TaskTime::Game, kind.name, [collection] { LiftOff(collection); });
}

// Lying objects go back to lying: the bonus rain collects them again with the new ones.
void BackToTheGround(const std::vector<engine::Node*>& lying) {
    for (engine::Node* object : lying) {
        object->SetLayer(ThingsLayer());
        SetKinematic(*object, false);
    }
}

}  // namespace

void GameManager::CreateCoins(int value, engine::Vector3 pos, float sizeMultiple) {
    engine::Random& random = world()->random();
    for (int i = 0; i < value; ++i) {
        engine::Node* coin = SpawnReward(*this, "Coin", coinMaterial, pos, sizeMultiple, {90, 0, 0});
        if (!coin) return;
        // Drawn in this order: x, y, z.
        const float x = random.Range(-0.4f, 0.4f);
        const float y = random.Range(0.8f, 1.2f);
        const float z = random.Range(-0.7f, 0.7f);
        FlyApart(*coin, engine::Vector3(5 * x, 5 * y, 5 * z));
        coins.push_back(coin);
    }
}

void GameManager::CreateDiamonds(int value, engine::Vector3 pos, float sizeMultiple, bool isLimit) {
    const int cap = Formula_Data::GetDiamondByGameLevel_1();
    if (isLimit) {
        if (diamondCount >= cap) return;
        if (cap - diamondCount < value) value = cap - diamondCount;
    }
    diamondCount = SaturatingAdd(diamondCount, value);
    engine::Random& random = world()->random();
    for (int i = 0; i < value; ++i) {
        engine::Node* diamond = SpawnReward(*this, "Diamond", diamondMaterial, pos, sizeMultiple, {-90, 0, 0});
        if (!diamond) return;
        const float x = random.Range(-0.2f, 0.2f);
        const float z = random.Range(-0.7f, 0.7f);
        FlyApart(*diamond, engine::Vector3(5 * x, 5, 5 * z));
        diamonds.push_back(diamond);
    }
}

void GameManager::CreateSkyCoins(int value) { Rain(*this, "Coin", coinMaterial, {90, 0, 0}, value, coins); }

void GameManager::CreateSkyDiamonds(int value) {
    Rain(*this, "Diamond", diamondMaterial, {-90, 0, 0}, value, diamonds);
}

void GameManager::CollectionCoins() { Collect(*this, kCoins, coins, meltCoins, coinMaterial); }

void GameManager::CollectionDiamond() { Collect(*this, kDiamonds, diamonds, meltDiamonds, diamondMaterial); }

void GameManager::GetSkyMoney(int value) {
    BackToTheGround(coins);
    if (User_Ctrl* user = User_Ctrl::instance) user->AddMoney(value, {}, false, "");
    CreateSkyCoins(RainCount(value));
    if (Public_Ctrl* tasks = Public_Ctrl::Instance) {
        tasks->StopIE(kCoins.name);
        tasks->WaitTimeToDo(1, TaskTime::Real, "CollectionCoins", [this] { CollectionCoins(); });
    }
}

void GameManager::GetSkyDiamond(int value) {
    BackToTheGround(diamonds);
    if (User_Ctrl* user = User_Ctrl::instance) user->AddDiamond(value, {}, true, "");
    CreateSkyDiamonds(RainCount(value));
    if (Public_Ctrl* tasks = Public_Ctrl::Instance) {
        tasks->StopIE(kDiamonds.name);
        tasks->WaitTimeToDo(1, TaskTime::Real, kDiamonds.name, [this] { CollectionDiamond(); });
    }
}

void GameManager::PlayerUpwardToBoxStep(float altitude) {
    Plate_Ctrl* box = StepTemplate(*this);
    const float h = StepHeight(box);
    // A template without height could never lift anyone.
    if (h <= 0 || altitude <= h + kStepClearance) return;
    const int n = WholePart((altitude - kStepFooting - kStepClearance) / h);
    if (n <= 0) {
        BrokenBoxStepByAltitude(0);
        PlaceFighter(0);
        return;
    }
    int standing = 0;
    for (Plate_Ctrl* step : boxSteps) {
        if (step->hp <= 0) continue;
        step->node()->SetActive(true);
        step->Init();
        step->ResetFragmentsPos();
        ++standing;
    }
    // Steps are made under the template's parent when that is part of the scene; a prefab template waits
    // outside the scene, so its steps go to the scene root instead.
    engine::Node* templateParent = box->node()->parent();
    engine::Node* parent = templateParent && templateParent->activeInHierarchy() ? templateParent : nullptr;
    const engine::Vector3 rise = box->place->position() - box->bottom->position();
    for (int missing = n - standing; missing > 0 && Public_Ctrl::Instance; --missing) {
        engine::Node* object = Public_Ctrl::Instance->Create("Things", "StepBox", *box->node(), parent, {0, 0, 0}, 0);
        auto* step = object->GetComponent<Plate_Ctrl>();
        const engine::Vector3 bottomTarget = box->bottom->position() + rise * static_cast<float>(boxSteps.size());
        object->SetPosition(bottomTarget + (object->position() - step->bottom->position()));
        step->Init();
        step->ResetFragmentsPos();
        if (std::find(boxSteps.begin(), boxSteps.end(), step) == boxSteps.end()) boxSteps.push_back(step);
    }
    PlaceFighter(h * static_cast<float>(boxSteps.size()));
}

void GameManager::BrokenBoxStepByAltitude(float altitude) {
    const float h = StepHeight(StepTemplate(*this));
    int count = 0;
    for (int k = static_cast<int>(boxSteps.size()); k >= 1; --k) {
        Plate_Ctrl* step = boxSteps[static_cast<std::size_t>(k - 1)];
        if (step->hp <= 0) continue;
        if (altitude - kStepClearance < h * static_cast<float>(k)) {
            step->JudgeAttack(10, 4, 0, step->node(), 1);
            boxSteps.erase(boxSteps.begin() + (k - 1));
        } else {
            ++count;
        }
    }
    PlaceFighter(h * static_cast<float>(count));
}

int GameManager::GetStepCountByAltitude(float altitude) const {
    const float h = StepHeight(StepTemplate(*this));
    if (h <= 0) return 0;
    return std::min(static_cast<int>(boxSteps.size()), WholePart((altitude - kStepClearance) / h));
}
