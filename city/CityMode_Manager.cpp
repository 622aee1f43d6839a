/*
 * Runs the city view from opening to leaving: it shows the scene of the player's city level, turns
 * drags into camera orbit and sells level-ups. A purchase raises the profile's level inside the
 * payment callback, then builds the new scene beside the old one, and two waves of delayed tasks
 * shrink the old buildings and grow the new ones. The four scene events connect those waves to the
 * camera, the sound and the interface. Item lists and recorded positions are paired by index, so
 * both depend on the fixed walking order of the scene tree. While the growth wave runs,
 * touchActive holds drags back, and the last building to finish releases it.
 */
#include "city/CityMode_Manager.h"

#include "actors/Player_Data.h"
#include "actors/UnitPathFinding_Ctrl.h"
#include "actors/Unit_Base.h"
#include "actors/Unit_Ctrl.h"
#include "city/CityCamera_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Require.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameManager.h"
#include "flow/ZelkorAds.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/User_Ctrl.h"
#include "ui/InterfaceSounds.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kItemTag = "CityItem";
constexpr std::string_view kPoolClass = "City";
constexpr std::string_view kCityPanel = "City_Panel";
constexpr std::string_view kCameraMoveTask = "CityCameraMovePerformance";
constexpr std::string_view kColourTask = "CitySceneChange";

constexpr float kGrowSeconds = 0.8f;
// Both waves use the same distance delay, so at one distance an old building is gone well before a
// new one appears. Halfway to the rim, shrinking lasts from 1.0 s to 1.4 s and growth begins at
// 1.0 + 1.6 = 2.6 s.
constexpr float kShrinkSeconds = 0.4f;
// The new buildings wait for the old ones and the colours to go over.
constexpr float kSceneChangeSeconds = 1.6f;
// The farthest building starts this long after the nearest.
constexpr float kWaveSeconds = 2;
// Drags in pixels to orbit units.
constexpr float kDragPerPixel = 0.001f;
// The opening zoom follows the fighter's height (a tower lifts him).
constexpr float kZoomPerFighterHeight = 0.0064f;
const engine::Vector2 kHandPosition{0, -640};
constexpr float kPanelFadeSeconds = 0.16f;
constexpr float kBlackFadeSeconds = 0.64f;

User_Ctrl* User() { return User_Ctrl::instance; }
UiManager* Ui() { return UiManager::instance; }
// The profile's level as stored, not clamped to the number of scenes; 0 also stands for a missing
// user. It is a free function because Awake hands its address to Formula_Data.
int CityLevel() { return User() ? User()->userData.cityLevel : 0; }

engine::Node* UiElement(std::string_view group, std::string_view item) {
    return Ui() ? Ui()->Element(group, item) : nullptr;
}

void SetElementActive(std::string_view group, std::string_view item, bool active) {
    if (engine::Node* element = UiElement(group, item)) element->SetActive(active);
}

engine::Animator* MenuButtonAnimator() {
    engine::Node* button = UiElement(kCityPanel, "Menu_Button");
    return button ? button->GetComponent<engine::Animator>() : nullptr;
}

// Height is ignored, so a building on a hill starts with its neighbours on the ground. Offsets of
// 3 in x and 4 in z give 5, whatever y is.
float HorizontalDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Walks depth first and lists a parent before its children. The order matters because positions
// are later matched to items by index. The state of the starting node itself is not checked, so a
// hidden scene can still be searched.
void CollectItems(const engine::Node& parent, std::vector<engine::Node*>& items) {
    for (int i = 0; i < parent.childCount(); ++i) {
        engine::Node* child = parent.GetChild(i);
        // An inactive object hides its whole subtree.
        if (!child->activeSelf()) continue;
        // The walk goes on below a tagged item, so a tagged child of a building is an item of its
        // own, with its own delay and scale.
        if (child->CompareTag(kItemTag)) items.push_back(child);
        CollectItems(*child, items);
    }
}

}  // namespace

// Life cycle.

void CityMode_Manager::Awake() {
    instance = this;
    world()->SetService<CityVisit>(this);
    for (std::size_t k = 0; k < scenes.size(); ++k) {
        // The price is worked out in 64 bits and then saturated, so a long table cannot overflow
        // an int. Level 3 gives (10 + 6) × 4 = 64. Any price authored in the table is overwritten
        // here.
        const auto level = static_cast<std::int64_t>(k);
        scenes[k].nextCityNeedValue = SaturateToInt((10 + 2 * level) * (level + 1));
    }
    // Formula_Data gets a pointer to the member vector, not to a list built for it, so the prices
    // are filled in first and OnDestroy withdraws the pointer.
    Formula_Data::SetCityTable(&scenes);
    Formula_Data::SetCityLevelSource(&CityLevel);
}

void CityMode_Manager::Start() {
    // These listeners fire from HideLastItems: the camera moves in close while the old buildings
    // start to shrink.
    hideScenePerformanceStart.Add([](float) {
        if (CityCamera_Ctrl* rig = CityCamera_Ctrl::instance) rig->MovePerformance(0.32f, 0.12f, 0);
    });
    showScenePerformanceStart.Add([this](float delay) {
        // Drags stop as soon as the show begins, before the wait, since a drag would compete with
        // the camera moves. ShowItem sets the flag back when the growth is over.
        touchActive = false;
        REQUIRE_OR_RETURN(Public_Ctrl::Instance);
        // As the new buildings begin to grow, the camera draws back and the building wave is heard.
        Public_Ctrl::Instance->WaitTimeToDo(delay, TaskTime::Game, kCameraMoveTask, [] {
            if (CityCamera_Ctrl* rig = CityCamera_Ctrl::instance) rig->MovePerformance(1.6f, 0.8f, 0);
            interface_sounds::Play(interface_sounds::kBuild);
        });
    });
    if (UiManager* ui = Ui()) {
        // The city screen is away for the whole change: it goes when the old buildings start to
        // shrink and returns when the last new one has grown.
        hideScenePerformanceStart.Add([ui](float number) { ui->CityHidePerformance(number); });
        showScenePerformanceFinish.Add([ui](float number) { ui->CityShowPerformance(number); });
    }
}

void CityMode_Manager::OnDestroy() {
    // The service and the instance are checked separately, so a manager that has already been
    // replaced does not clear its successor's registration or the economy's table.
    if (CityVisit::Of(world()) == this) world()->SetService<CityVisit>(nullptr);
    if (instance != this) return;
    instance = nullptr;
    Formula_Data::SetCityTable(nullptr);
    Formula_Data::SetCityLevelSource(nullptr);
    if (Public_Ctrl* tasks = Public_Ctrl::Instance) {
        tasks->StopIE(kCameraMoveTask, ToDoType::WaitTimeToDo);
        // The colour task's callback uses this manager, so it must not outlive it.
        tasks->StopIE(kColourTask, ToDoType::KeepTimeToDO);
    }
}

const CityScenesData* CityMode_Manager::Row(int level) const {
    if (scenes.empty()) return nullptr;
    // The cap keeps the cast to int in range. Clamping also covers both ends for callers: level -1
    // gives the first row, and with 5 rows level 7 gives row 4.
    const int last = static_cast<int>(std::min<std::size_t>(scenes.size() - 1, INT32_MAX));
    return &scenes[static_cast<std::size_t>(std::clamp(level, 0, last))];
}

void CityMode_Manager::SetLook(engine::Color colour, float intensity) {
    if (main_Camara) main_Camara->backgroundColor = colour;
    if (GameManager::instance && GameManager::instance->mainLight)
        GameManager::instance->mainLight->intensity = intensity;
}

// Opening.

void CityMode_Manager::SetAutoReturn(bool isAuto) { isAutoReturn = isAuto; }

void CityMode_Manager::HideCityCamera() {
    if (main_Camara) main_Camara->node()->SetActive(false);
}

int CityMode_Manager::SceneCount() const { return static_cast<int>(scenes.size()); }

void CityMode_Manager::ChangeToCityScene() {
    if (UiManager* ui = Ui()) {
        ui->HideAllPanelExceptTarget({std::string(kCityPanel)});
        ui->BlackAnime(1, 0, 0, 0, kBlackFadeSeconds);
    }
    if (main_Camara) main_Camara->node()->SetActive(true);
    // The fighting scenes' models hide the city's root (it is the scenery of scenes without one); the city's
    // own view always shows it.
    node()->SetActive(true);
    // Init puts the rig at its rest orbit, so it has to come before the opening zoom below, which
    // replaces the zoom part.
    Init();

    // The first level shows where to tap while the player can pay for it.
    if (CityLevel() == 0 && User() && User()->userData.diamond >= Formula_Data::PayDiamondByCityLevel_1()) {
        if (engine::Node* hand = UiElement("Public_Panel", "ClickHand_Image")) {
            if (auto* rect = hand->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(kHandPosition);
            hand->SetActive(true);
        }
    }
    SetElementActive(kCityPanel, "CityScrollHelp", false);
    alreadyScrollHelp = false;
    // The menu button's animation stays off until the first drag ends; OnTouched switches it on.
    if (engine::Animator* animator = MenuButtonAnimator()) animator->SetEnabled(false);

    if (CityCamera_Ctrl* rig = CityCamera_Ctrl::instance) {
        const Unit_Ctrl* fighter = Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr;
        // A fighter at height 100 opens the city at zoom 0.64; from about 156 upwards SetY clamps
        // to 1.
        rig->SetY(fighter ? fighter->node()->position().y * kZoomPerFighterHeight : 0);
        // The drag start is read back from the rig after clamping, so the first drag continues
        // from the zoom really shown.
        rig->initVectorProgres = rig->vectorProgress;
    }
    levelUpIndex = 0;
}

void CityMode_Manager::Init() {
    if (CityCamera_Ctrl* rig = CityCamera_Ctrl::instance) {
        rig->initVectorProgres = initPos;
        rig->SetY(initPos.y);
        rig->SetX(initPos.x);
    }
    if (Touch_Ctrl* touch = Touch_Ctrl::instance) {
        // This assigns the handler instead of adding one, so opening the city again does not make
        // a drag count twice.
        touch->onTouched = [this](int index, TouchBaseType touchType, engine::Vector3 touchPos, float value) {
            OnTouched(index, touchType, touchPos, value);
        };
    }
    if (const CityScenesData* row = Row(CityLevel())) SetLook(row->cameraColor, row->lightIntensity);
}

// Dragging.

void CityMode_Manager::OnTouched(int index, TouchBaseType touchType, engine::Vector3 touchPos, float) {
    // Touches with an index above 1 are ignored, and so is every touch while new buildings grow.
    if (index > 1 || !touchActive) return;
    // The handler stays bound after the city is left; touches on the menu must not move the hidden city or fade
    // its screen.
    if (!main_Camara || !main_Camara->node()->activeInHierarchy()) return;
    CityCamera_Ctrl* rig = CityCamera_Ctrl::instance;
    UiManager* ui = Ui();
    switch (touchType) {
        case TouchBaseType::TouchBegan:
            initTouchPos = touchPos;
            if (ui) ui->CityPanelShowHidePerformance(false, kPanelFadeSeconds);
            SetElementActive(kCityPanel, "CityScrollHelp", false);
            break;
        case TouchBaseType::TouchMove:
            currentTouchPos = touchPos;
            // The offset is measured from where the touch began, not from the last move, so
            // repeated events do not add up. A drag of 100 pixels to the right gives 0.1 turn
            // units, which is 20 degrees at the rig's default xSpeed.
            posDistance = engine::Vector3((touchPos.x - initTouchPos.x) * kDragPerPixel,
                                          (touchPos.y - initTouchPos.y) * kDragPerPixel, 0);
            if (rig) {
                rig->SetY((rig->initVectorProgres.y - posDistance.y) * ySpeed);
                rig->SetX(rig->initVectorProgres.x + posDistance.x);
            }
            break;
        case TouchBaseType::TouchFinished:
            // The orbit reached becomes the start of the next drag; without this the view would
            // jump back when the next one moves.
            if (rig) rig->initVectorProgres = rig->vectorProgress;
            if (ui) ui->CityPanelShowHidePerformance(true, kPanelFadeSeconds);
            // Switching the button off and on restarts its animation.
            if (engine::Node* button = UiElement(kCityPanel, "Menu_Button")) {
                button->SetActive(false);
                button->SetActive(true);
            }
            if (engine::Animator* animator = MenuButtonAnimator()) animator->SetEnabled(true);
            break;
    }
}

// Buying a level.

void CityMode_Manager::CitySceneLevelUpButton() {
    User_Ctrl* user = User();
    REQUIRE_OR_RETURN(user);
    // Runs inside AddDiamond once the diamonds are taken, before the profile is saved.
    const VoidEvent paid = [this] {
        // The level is read before SceneLevelUp raises it, so the event of the first purchase ends
        // in 0 and the scroll hint belongs to that first purchase.
        const int level = CityLevel();
        if (level == 0 && !alreadyScrollHelp) {
            SetElementActive(kCityPanel, "CityScrollHelp", true);
            alreadyScrollHelp = true;
        }
        if (User_Ctrl::isFirstPlay)
            ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "click_city_" + std::to_string(level));
        SceneLevelUp();
        SetElementActive("Public_Panel", "ClickHand_Image", false);
        levelUpIndex = 1;
    };
    // The price goes in as a negative amount. The level rises inside the callback, so the save
    // that follows holds both the spent diamonds and the new level.
    user->AddDiamond(-Formula_Data::PayDiamondByCityLevel_1(), paid, false, "");
}

void CityMode_Manager::SceneLevelUp() {
    // The stored level may run past the last scene; Row clamps it, so the last scene is then built
    // again.
    if (User_Ctrl* user = User()) user->userData.cityLevel = SaturatingAdd(user->userData.cityLevel, 1);
    RefreshScenePerformance();
}

// Scenes.

engine::Node* CityMode_Manager::CreateScene(const CityScenesData& row) {
    REQUIRE_OR_RETURN(row.scene && Public_Ctrl::Instance, nullptr);
    // The pool key is the template's instance id, so rows that share a template also share a key.
    engine::Node* scene = Public_Ctrl::Instance->Create(kPoolClass, std::to_string(row.scene->InstanceId()), *row.scene,
                                                        cityCase, engine::Vector3(0, 0, 0), 0);
    if (scene) {
        scene->SetLocalPosition(engine::Vector3(0, 0, 0));
        scene->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    }
    return scene;
}

std::vector<engine::Node*> CityMode_Manager::TakeItemPositions(int level) {
    // Reads currentScene, so callers must assign the new scene before calling this.
    std::vector<engine::Node*> items = FindAllItems(currentScene);
    const std::string key = std::to_string(level);
    // On a later build of the level the recorded positions win over where the items stand now,
    // since units may have walked away from their places. ShowItem then puts the items back.
    if (const VectorGroup* known = allPos.GetVectorGroup(key)) {
        currentSceneItemsPos = known->vectors();
        return items;
    }
    std::vector<engine::Vector3> rest;
    rest.reserve(items.size());
    for (engine::Node* item : items) {
        rest.push_back(item->localPosition());
        // Units are started after their position is recorded, so the record holds the authored
        // place.
        if (auto* unit = item->GetComponent<UnitPathFinding_Ctrl>()) unit->Init();
    }
    currentSceneItemsPos = rest;
    allPos.Add(key, rest);
    return items;
}

void CityMode_Manager::RefreshScene() {
    const CityScenesData* row = Row(CityLevel());
    REQUIRE_OR_RETURN(row);
    const int level = std::clamp(CityLevel(), 0, static_cast<int>(scenes.size()) - 1);
    engine::RenderSettings* settings = engine::RenderSettings::Of(world());
    if (settings && settings->skybox) settings->skybox->SetFloat("_Blend", row->_skyBoxBlend);

    lastScene = currentScene;
    currentScene = CreateScene(*row);
    TakeItemPositions(level);
    // The comparison keeps a scene from being hidden when it is also the one just built.
    if (lastScene && lastScene != currentScene) lastScene->SetActive(false);
    node()->SetLocalPosition(engine::Vector3(0, row->height, 0));
}

void CityMode_Manager::RefreshScenePerformance() {
    // Row returns nullptr only for an empty table, so this check is what allows the two
    // dereferences below.
    REQUIRE_OR_RETURN(!scenes.empty());
    const int last = static_cast<int>(scenes.size()) - 1;
    // The level has already been raised, so one less is the scene being left. Past the last scene
    // both rows are the same and the colours stay as they are.
    const CityScenesData& previous = *Row(CityLevel() - 1);
    const CityScenesData& current = *Row(CityLevel());
    const int level = std::clamp(CityLevel(), 0, last);

    node()->SetLocalPosition(engine::Vector3(0, current.height, 0));
    SetLook(current.cameraColor, current.lightIntensity);

    lastScene = currentScene;
    currentScene = CreateScene(current);
    // The old positions must be copied before TakeItemPositions overwrites them with those of the
    // new scene.
    lastSceneItemsPos = currentSceneItemsPos;
    HideLastItems(FindAllItems(lastScene));
    const std::vector<engine::Node*> items = TakeItemPositions(level);

    if (Public_Ctrl* tasks = Public_Ctrl::Instance) {
        const engine::Color from = previous.cameraColor;
        const engine::Color to = current.cameraColor;
        const float fromLight = previous.lightIntensity;
        const float toLight = current.lightIntensity;
        tasks->KeepTimeDoing(kSceneChangeSeconds, TaskTime::Game, kColourTask,
                             [this, from, to, fromLight, toLight](float remaining) {
                                 // The remaining time falls from 1.6 to 0, so f is the share of
                                 // the old look still left: at 0.4 s remaining it is 0.25, a
                                 // quarter old and three quarters new.
                                 const float f = remaining / kSceneChangeSeconds;
                                 SetLook(engine::Lerp(to, from, f), toLight + (fromLight - toLight) * f);
                             });
    }
    ShowItem(items, kSceneChangeSeconds);
}

std::vector<engine::Node*> CityMode_Manager::FindAllItems(const engine::Node* scene) {
    std::vector<engine::Node*> items;
    if (scene) CollectItems(*scene, items);
    return items;
}

// The waves.

float CityMode_Manager::WaveDelay(const engine::Node& item) const {
    REQUIRE_OR_RETURN(center && edge, 0);
    const float radius = HorizontalDistance(center->position(), edge->position());
    // A rim on the centre would divide by zero: everything starts at once instead.
    if (!(radius > 0)) return 0;
    // An item halfway to the rim waits 1 s. The result is not capped, so an item beyond the rim
    // waits longer than 2 s.
    return HorizontalDistance(center->position(), item.position()) / radius * kWaveSeconds;
}

void CityMode_Manager::HideLastItems(const std::vector<engine::Node*>& items) {
    hideScenePerformanceStart(0);
    // The event is emptied for each wave because the shrink callbacks add their own listeners to
    // it. A listener added elsewhere before the wave starts is lost here.
    hideScenePerformanceFinish = [](float) {};
    // Kept as a local copy because lastScene changes with the next level-up, while the callbacks
    // run later and must hide the scene of this wave.
    engine::Node* leaving = lastScene;
    // The counter is shared because the callbacks outlive this call; whichever building ends last
    // brings it to 0.
    auto count = std::make_shared<int>(static_cast<int>(items.size()));
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::Node* item = items[i];
        if (i < lastSceneItemsPos.size()) item->SetLocalPosition(lastSceneItemsPos[i]);
        const engine::Vector3 rest = item->localScale();
        // Items that are skipped are taken off the count at once; otherwise it would never reach 0
        // and the old scene would stay visible.
        if (item->GetComponent<Unit_Base>() || !tasks) {
            --*count;
            continue;
        }
        tasks->WaitTimeToDo(WaveDelay(*item), TaskTime::Game, "", [this, tasks, item, rest, count, leaving] {
            tasks->KeepTimeDoing(
                kShrinkSeconds, TaskTime::Game, "",
                [this, item, rest](float remaining) {
                    // The curve is read by elapsed share: with 0.1 s of 0.4 s left it is evaluated
                    // at 0.75 and multiplies the building's own size.
                    item->SetLocalScale(rest * hideItemAnime.Evaluate(1 - remaining / kShrinkSeconds));
                },
                [this, item, rest, count, leaving] {
                    // The scene goes back to the pool; its buildings get their size back when the wave is over.
                    hideScenePerformanceFinish.Add([item, rest](float) { item->SetLocalScale(rest); });
                    if (--*count > 0) return;
                    // Sizes are restored before the scene is hidden, in the same step. ShowItem
                    // takes the current scale as the full size, so a reused copy left shrunken
                    // would grow back to that shrunken size.
                    hideScenePerformanceFinish(0);
                    if (leaving) leaving->SetActive(false);
                });
        });
    }
    // With nothing to shrink the wave is over at once; otherwise the old scene would stay under the new one.
    if (*count == 0) {
        hideScenePerformanceFinish(0);
        if (leaving && leaving != currentScene) leaving->SetActive(false);
    }
}

void CityMode_Manager::ShowItem(const std::vector<engine::Node*>& items, float delay) {
    showScenePerformanceStart(delay);
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    // With nothing to grow the show is over at once; otherwise drags and the city screen would never return.
    if (items.empty() || !tasks) {
        showScenePerformanceFinish(0);
        touchActive = true;
        return;
    }
    auto count = std::make_shared<int>(static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::Node* item = items[i];
        // The position is restored before WaveDelay is called, because the delay is measured from
        // where the item stands.
        if (i < currentSceneItemsPos.size()) item->SetLocalPosition(currentSceneItemsPos[i]);
        const engine::Vector3 rest = item->localScale();
        // The full size is read first and then set to zero, so the new buildings stay invisible
        // under the old ones until their turn.
        item->SetLocalScale(engine::Vector3(0, 0, 0));
        // With a delay of 1.6 s, a building on the rim starts at 3.6 s and is full size at 4.4 s;
        // drags come back once the last one is done.
        tasks->WaitTimeToDo(WaveDelay(*item) + delay, TaskTime::Game, "", [this, tasks, item, rest, count] {
            tasks->KeepTimeDoing(
                kGrowSeconds, TaskTime::Game, "",
                [this, item, rest](float remaining) {
                    item->SetLocalScale(rest * showItemAnime.Evaluate(1 - remaining / kGrowSeconds));
                },
                [this, count] {
                    if (--*count > 0) return;
                    showScenePerformanceFinish(0);
                    touchActive = true;
                });
        });
    }
}

// Leaving.

void CityMode_Manager::ReturnToMenu(bool isAuto) {
    User_Ctrl* user = User();
    // A bought level sets levelUpIndex to 1 and so prevents the mark. Testing the profile flag
    // first avoids saving again once it is set.
    if (user && !user->userData.isDontBackToCity && levelUpIndex == 0 && isAutoReturn) {
        user->userData.isDontBackToCity = true;
        user->Save();
    }
    if (GameManager::instance) GameManager::instance->ReturnToMenu();
    if (!isAuto) isAutoReturn = false;
}
