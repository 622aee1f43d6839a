// The flow of the game manager: start-up, the per-frame work, the way into a level and back to the menu, the
// scene records, the first-level tutorial, the revive offer and the developer keys.

#include "flow/GameManager.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Require.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "flow/CityVisit.h"
#include "flow/GameScreens.h"
#include "flow/LevelMode.h"
#include "flow/Shop_Ctrl.h"
#include "flow/ZelkorAds.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/Touch_Ctrl.h"
#include "levels/LevelDataConfig.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The menu is always shown in this scene, and it stands in for a scene name the records lack.
constexpr std::string_view kMenuScene = "outDoor";
constexpr int kTargetFrameRate = 60;
// The tutorial: the meter stops this close to its target, and the hand shows here on the screen.
constexpr float kTeachStopDistance = 0.01f;
const engine::Vector2 kTeachHandPosition{0, -360};
constexpr float kMenuFadeSeconds = 0.64f;
// The game camera looks slightly down on the menu.
const engine::Vector3 kMenuCameraEuler{8, 0, 0};

Unit_Ctrl* Fighter() { return Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr; }
GameScreens* Ui(const GameManager& game) { return GameScreens::Of(game.world()); }
User_Ctrl* User() { return User_Ctrl::instance; }
int GameLevel() { return User() ? User()->userData.gameLevel : 0; }

// Every renderer of the fighter, active or not, to the layer "Default" (upgrade shows move them elsewhere).
void FighterToDefaultLayer() {
    Unit_Ctrl* fighter = Fighter();
    REQUIRE_OR_RETURN(fighter);
    std::vector<engine::Renderer*> renderers;
    fighter->node()->GetComponentsInChildren(renderers, true);
    const int layer = engine::LayerFromName("Default");
    for (engine::Renderer* renderer : renderers) renderer->node()->SetLayer(layer);
}

void SetElementActive(const GameManager& game, std::string_view group, std::string_view item, bool active) {
    GameScreens* ui = Ui(game);
    engine::Node* element = ui ? ui->Element(group, item) : nullptr;
    if (element) element->SetActive(active);
}

engine::Node* TeachHand(const GameManager& game) {
    GameScreens* ui = Ui(game);
    return ui ? ui->Element("Public_Panel", "ClickHand_Image") : nullptr;
}

// The middle of the last band of that name; `fallback` when there is none.
float BandMiddle(const ProgressGroup& bands, std::string_view name, float fallback) {
    const std::vector<ProgressPack> named = bands.GetSameNameProgress(name);
    if (named.empty()) return fallback;
    const ProgressPack& band = named.back();
    return band.minValue + (band.maxValue - band.minValue) * 0.5f;
}

LevelMode* AsMode(engine::Component* component) { return dynamic_cast<LevelMode*>(component); }

float CameraHeight() {
    const Camera_Ctrl* camera = Camera_Ctrl::instance;
    return camera ? camera->node()->position().y : 0.0f;
}

// The sky of `skies` for height `h`, with its blend written unclamped into the material's "_Blend".
void ApplySky(const engine::World* world, const SkyBoxDatasGroup& skies, float h) {
    engine::RenderSettings* settings = engine::RenderSettings::Of(world);
    REQUIRE_OR_RETURN(settings);
    settings->skybox = skies.GetSkyBox(h);
    if (settings->skybox) settings->skybox->SetFloat("_Blend", skies.GetBlend(h));
}

// The primary pointer went down in this frame away from the interface: the first finger, or the left mouse
// button when no finger is on the screen.
bool TappedOutsideInterface(const engine::World& world) {
    const engine::Input* input = world.GetService<engine::Input>();
    REQUIRE_OR_RETURN(input, false);
    engine::EventSystem* events = world.GetService<engine::EventSystem>();
    if (input->touchCount() > 0) {
        const engine::Touch& touch = input->GetTouch(0);
        return touch.phase == engine::TouchPhase::Began && !(events && events->IsPointerOverGameObject(touch.fingerId));
    }
    return input->GetMouseButtonDown(0) && !(events && events->IsPointerOverGameObject());
}

void TeachStep(GameManager& game) {
    Unit_Ctrl* fighter = Fighter();
    engine::Node* hand = TeachHand(game);
    if (fighter && !fighter->isAttacking && game.isShowTeachPerformance &&
        std::fabs(fighter->chargeForce - game.stopForceNumber) <= kTeachStopDistance) {
        if (hand) {
            if (auto* rect = hand->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(kTeachHandPosition);
            hand->SetActive(true);
        }
        // The chop mode charges only while the fighter is not attacking, so this holds the meter where it is.
        fighter->isAttacking = true;
        game.isShowTeachPerformance = false;
    }
    if (!TappedOutsideInterface(*game.world())) return;
    if (hand) hand->SetActive(false);
    if (game.teachIndex == 1) {
        game.isShowTeachPerformance = true;
        game.teachIndex = 2;
    } else {
        game.teachIndex = 3;
    }
}

// The bands of the tutorial's strikes: the first held meter lands in the good band, the second in the perfect one.
void TeachBands(GameManager& game, LevelMode& mode) {
    if (GameLevel() > 0) return;
    mode.RandomRoundData(0.5f, 1, 0.3f, 0.32f, 0.064f, 0.74f, 1, 0.08f, 0.08f, 0.2f);
    if (game.teachIndex == 1) game.stopForceNumber = BandMiddle(game.progressGroup, "good", game.stopForceNumber);
    else if (game.teachIndex == 2)
        game.stopForceNumber = BandMiddle(game.progressGroup, "perfect", game.stopForceNumber);
}

// Draws attention to an upgrade the player has been passing over (or has never tried).
void UpgradeHint(GameManager& game) {
    User_Ctrl* user = User();
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    GameScreens* ui = Ui(game);
    REQUIRE_OR_RETURN(user && shop && ui);
    const UserData& profile = user->userData;
    if (profile.money >= shop->OtherLevelPrice()) ++game.levelUnUpRoundCount;
    if (game.levelUnUpRoundCount <= 1 && user->allLevel() != 0) return;
    if (profile.money >= shop->UserLevelPrice() && profile.userLevel < static_cast<int>(shop->figures.size())) {
        ui->FigureButtonForcus();
        return;
    }
    // Helmet and glove are pulled forward without a money test: a nudge for players who never upgraded.
    const bool helmet = profile.helmetLevel < static_cast<int>(shop->helmets.size());
    const bool glove = profile.gloveLevel < static_cast<int>(shop->gloves.size());
    if (helmet && glove) {
        if (game.world()->random().Range(0, 2) == 0) ui->HelmetButtonForcus();
        else ui->GloveButtonForcus();
    } else if (helmet) {
        ui->HelmetButtonForcus();
    } else if (glove) {
        ui->GloveButtonForcus();
    }
}

}  // namespace

// Start-up and the frame.

void GameManager::Start() {
    // The host paces its frames by this cap.
    world()->SetTargetFrameRate(kTargetFrameRate);
    // The profile first: the shop's prices and the interface's displays read it.
    if (User()) User()->Init();
    if (Shop_Ctrl::instance) Shop_Ctrl::instance->Init();
    if (Ui(*this)) Ui(*this)->Init();

    ReturnToMenu();

    if (User_Ctrl* user = User()) {
        SetPlayerFigure(user->userData.userLevel);
        SetPlayerHelmet(user->userData.helmetLevel);
        SetPlayerGlove(user->userData.gloveLevel);
        SwitchVoice(user->haveVoice());
        SwitchShake(user->haveShake());
    }
    // The hook goes on the next level's mode only: for a first-time player that is the mode of level 1, the one
    // level that teaches.
    if (LevelMode* chosen = mode) chosen->nextTimeEvent = [this, chosen] { TeachBands(*this, *chosen); };
    // A first-time player skips the menu.
    if (GameLevel() <= 0) StartGame();
    if (CityVisit* city = CityVisit::Of(world())) city->RefreshScene();
}

void GameManager::Update() {
    if (teachIndex == 1 || teachIndex == 2) TeachStep(*this);
    if (mode) mode->GameRun();
    if (gameState != GameState::Pause && currentSceneData)
        ApplySky(world(), currentSceneData->skyBoxDatas, CameraHeight());
    if (developerKeys) developerKeys(*this);
}

// Into a level.

void GameManager::StartGame() {
    FighterToDefaultLayer();
    const LevelDataConfig* table = LevelDataConfig::instance;
    if (!table) {
        engine::Debug::LogError("StartGame: the scene has no LevelDataConfig; no level starts");
        return;
    }
    const bool past = table->isOutOfLevelRange();
    const LevelData* row = past ? table->randomLevel() : table->currenLevel();
    LevelMode* chosen = AsMode(past ? table->randomMode() : table->currentMode());
    if (!row || !chosen) {
        engine::Debug::LogError("StartGame: there is no level row or no mode to play it; no level starts");
        return;
    }
    mode = chosen;
    levelStrikes = {};

    SetScene(row->sceneName);
    RefreshSceneByMode(mode->node()->name());
    // A scene prepared behind the menu has had its GameInit there already.
    if (!currentSceneData || !currentSceneData->isOpenMainScene) mode->GameInit();

    mode->GameTopPanelRefresh();
    if (Ui(*this)) Ui(*this)->HideAllPanelExceptTarget({"Game_Panel", "Top_Panel"});
    mode->GameStart();
    if (Ui(*this) && User()) Ui(*this)->ChangeMoneyCase(User()->userData.money);

    if (GameLevel() <= 0) {
        teachIndex = 1;
        isShowTeachPerformance = true;
        mode->RandomRoundData(0.6f, 1, 0.3f, 0.32f, 0.032f, 0.9f, 1, 0.04f, 0.06f, 0.032f);
        stopForceNumber = BandMiddle(progressGroup, "good", stopForceNumber);
    }
    diamondCount = 0;
    if (touch_Ctrl) touch_Ctrl->active = true;
    engine::Debug::Log("Level {} starts: {}", static_cast<std::int64_t>(GameLevel()) + 1, mode->node()->name());
    levelStartEvent(mode->node()->name());
}

// Back to the menu.

void GameManager::ReturnToMenu() {
    User_Ctrl* user = User();
    GameScreens* ui = Ui(*this);
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (ui && user) ui->RefreshChangeCityModeButton(user->userData.diamond >= Formula_Data::PayDiamondByCityLevel_1());

    gameState = GameState::None;
    if (mainLight) mainLight->intensity = 1;

    if (Unit_Ctrl* fighter = Fighter()) {
        fighter->node()->SetPosition(engine::Vector3(0, 0, 0));
        fighter->ChangeAnime("Idle");
    }
    FighterToDefaultLayer();
    if (engine::Node* box = sundries.objectTeam.Get("Game", "Box")) box->SetActive(false);
    for (Plate_Ctrl* plate : currentLevelData.Sort(true)) plate->ResetFragmentsPos();

    if (ui) {
        ui->HideAllPanelExceptTarget({"Menu_Panel", "Top_Panel"});
        if (engine::Node* hand = TeachHand(*this)) hand->SetActive(false);
        ui->BlackAnime(1, 0, 0, 0, kMenuFadeSeconds);
        ui->SortShopList();
        // The top panel of the level just left.
        if (mode) ui->SetTopPanel(mode->type().name);
        if (user) ui->ChangeMoneyCase(user->userData.money);
    }
    // No amount changes: the notifications refresh the interface, and the profile is stored.
    if (user) {
        user->AddMoney(0, {}, false, "");
        user->AddDiamond(0, {}, false, "");
    }
    SetElementActive(*this, "Game_Panel", "Force_Progress", false);

    if (Camera_Ctrl* camera = Camera_Ctrl::instance) {
        camera->pos = camera->cameraStands["Menu"];
        camera->node()->SetActive(true);
        camera->node()->SetEulerAngles(kMenuCameraEuler);
    }
    if (CityVisit* city = CityVisit::Of(world())) city->HideCityCamera();
    coins.clear();
    meltCoins.clear();
    if (tasks) tasks->HideClass("Things");

    SetScene(kMenuScene);

    // The next level's mode: a fresh random row once the table is passed.
    mode = nullptr;
    if (LevelDataConfig* table = LevelDataConfig::instance) {
        if (table->isOutOfLevelRange()) {
            table->RandomLevelIndex();
            mode = AsMode(table->randomMode());
        } else {
            mode = AsMode(table->currentMode());
        }
    }
    if (mode) mode->GameTopPanelRefresh();

    const SceneData* next = shouldSceneData();
    const bool prepared = mode && next && next->isOpenMainScene;
    if (prepared) mode->GameInit();
    const SkyBoxDatasGroup& skies = prepared && currentSceneData ? currentSceneData->skyBoxDatas : defaultSkyBoxDatas;
    ApplySky(world(), skies, Camera_Ctrl::instance ? Camera_Ctrl::instance->pos.y : CameraHeight());

    if (mode) RefreshSceneByMode(mode->node()->name());
    if (isGameToMenu) UpgradeHint(*this);
    isGameToMenu = false;
}

// The city opens by itself while it has scenes left to build, the player can pay the next one and has not
// turned such a visit down before.
void GameManager::OnContinue() {
    isGameToMenu = true;
    ReturnToMenu();
    const CityVisit* city = CityVisit::Of(world());
    const User_Ctrl* user = User();
    REQUIRE_OR_RETURN(user);
    if (!city) return;
    if (city->HasSceneToBuild(user->userData.cityLevel) &&
        user->userData.diamond >= Formula_Data::PayDiamondByCityLevel_1() && !user->userData.isDontBackToCity) {
        ChangeToCityScene(true);
    }
}

void GameManager::ChangeToCityScene(bool isAuto) {
    CityVisit* city = CityVisit::Of(world());
    if (!city) {
        engine::Debug::LogWarning("ChangeToCityScene({}): the scene has no city; the game stays on the menu", isAuto);
        return;
    }
    city->ChangeToCityScene();
    if (Camera_Ctrl* camera = Camera_Ctrl::instance) camera->node()->SetActive(false);
    gameState = GameState::Pause;
    city->SetAutoReturn(isAuto);
}

// Revive.

void GameManager::Revive() {
    ZelkorAds::invokeAds(ZelkorAds::ZA_ADD_UM_EVENT, "av_revieve");
    ShowAds(
        [this] {
            diamondCount = 0;
            if (Ui(*this)) Ui(*this)->ShowSettlementCase(false, getMoney, getDiamond);
            if (mode) mode->Revive();
        },
        {});
}

void GameManager::SkipRevive() {
    if (Ui(*this)) Ui(*this)->ShowSettlementCase(false, getMoney, getDiamond);
}

void GameManager::ShowAds(const VoidEvent& reward, const VoidEvent&) { reward(); }

// Scenes.

const SceneData* GameManager::shouldSceneData() const {
    const LevelDataConfig* table = LevelDataConfig::instance;
    // The host refuses to start without levels; only a world built by hand gets here without them.
    if (!table || table->levelDatas.empty()) return nullptr;
    const int last = static_cast<int>(table->levelDatas.size()) - 1;
    return table->SceneOfRow(std::clamp(GameLevel(), 0, last), SceneDataGroup);
}

void GameManager::SetScene(std::string_view name) {
    const SceneData* scene = SceneDataGroup.Get(name);
    if (!scene) {
        scene = SceneDataGroup.Get(kMenuScene);
        if (!scene && !SceneDataGroup.sceneDatas.empty()) scene = &SceneDataGroup.sceneDatas.front();
        const std::string instead = scene ? fmt::format("\"{}\" is used instead", scene->name) : "nothing changes";
        engine::Debug::LogError("SetScene: no scene record \"{}\"; {}", name, instead);
        if (!scene) return;
    }
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (tasks) tasks->HideClass("Scene");
    currentSceneData = scene;
    if (scene->sceneObject && tasks) {
        tasks->Create("Scene", std::to_string(scene->sceneObject->InstanceId()), *scene->sceneObject, sceneCase,
                      engine::Vector3(0, 0, 0), 0);
    }
    // A scene without a model has the city as its scenery.
    if (cityRoot) cityRoot->SetActive(!scene->sceneObject);

    engine::RenderSettings* settings = engine::RenderSettings::Of(world());
    REQUIRE_OR_RETURN(settings);
    settings->ambientMode = scene->ambientMode;
    if (scene->ambientMode == engine::AmbientMode::Skybox) {
        settings->ambientIntensity = scene->intersity;
    } else {
        settings->ambientSkyColor = scene->skyColor;
        settings->ambientGroundColor = scene->GroundColor;
        settings->ambientEquatorColor = scene->equatorColor;
    }
}

void GameManager::RefreshSceneByMode(std::string_view name) {
    engine::Node* platform = sundries.objectTeam.Get("Game", "Mode_1_Platform");
    if (platform) platform->SetActive(name == "Mode_1");
}
