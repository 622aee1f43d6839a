#pragma once

#include "actors/PlateStage.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "flow/GameState.h"
#include "flow/LevelMode.h"
#include "foundation/Events.h"
#include "foundation/NamedTables.h"
#include "foundation/Touch_Ctrl.h"
#include "levels/LevelData.h"
#include "levels/LevelGameData.h"
#include "levels/ProgressGroup.h"
#include "levels/SceneData.h"
#include "levels/SkyBoxDatasGroup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}
class Plate_Ctrl;

// The hub of the running game. This part holds the state that the modes, actors, rewards and interface share
// and the band test of the power meter. One per scene; reached through `instance`, which is set when the
// component wakes and cleared when it is destroyed.
class GameManager : public engine::Component, public PlateStage {
public:
    static inline GameManager* instance = nullptr;

    GameState gameState = GameState::None;
    LevelGameData levelGameData;
    // The live level. It starts empty (no rounds) so that it can be walked before any mode has built a level.
    LevelData currentLevelData;
    // The live judgement bands.
    ProgressGroup progressGroup;

    // Editor-filled scene records, and the one in use (a record of SceneDataGroup, or nullptr before any is set).
    ::SceneDataGroup SceneDataGroup;
    const SceneData* currentSceneData = nullptr;
    // Parent of the scene models.
    engine::Node* sceneCase = nullptr;
    // The city's root: the scenery of a scene without a model, hidden while a scene shows its own model.
    engine::Node* cityRoot = nullptr;
    // The menu sky when the next level's scene is not prepared behind the menu.
    SkyBoxDatasGroup defaultSkyBoxDatas;
    engine::Light* mainLight = nullptr;

    // The object groups "Game" and "Prefab" and every sound.
    Sundries sundries;
    CurveGroup curveGroup;
    Touch_Ctrl* touch_Ctrl = nullptr;

    // The current level has ended; cleared when a mode prepares a level.
    bool isGameFinish = false;
    // The tap flag the modes read; kept by the touch handler the current mode installs.
    bool isTap = false;
    // Names of effects that must finish before the settlement opens; each name at most once.
    std::vector<std::string> settlementLocks;
    // Holds the settlement back under `lock` (once, however often it is held) / lets it go.
    void HoldSettlement(std::string_view lock);
    void ReleaseSettlement(std::string_view lock);
    // One-shot hook run at the end of the outfit-change animation; may be unbound.
    VoidEvent finishreFreshModelEvent;
    // Called at the end of StartGame, once the level plays, with the name of the mode object that plays it: the
    // first-time hints listen to it. Nothing of the level depends on what it does.
    Event<void(const std::string& mode)> levelStartEvent;
    // The result of the last level.
    int getMoney = 0;
    int getDiamond = 0;

    // Stores the instance, also as the plates' stage.
    void Awake() override;
    void OnDestroy() override;

    // The plates' stage: the voice table of `sundries`, and the gravity of the current scene record.
    engine::AudioClipRef PlateVoice(std::string_view group, std::string_view name) const override;
    std::optional<bool> DebrisGravity() const override;

    // The band of a meter value: "perfect" if a perfect band holds it, else "good" if a good band does, else
    // "fail" if a fail band does, else "none". Bands include both ends; NaN lies in none.
    std::string JudgeSection(float value) const;

    // Judged strikes of the level being played, by band: reset when a level starts, kept over a revive. The
    // modes count each tap or release as they judge it; a band other than "perfect" or "good" counts as a miss.
    struct StrikeBands {
        int perfect = 0;
        int good = 0;
        int miss = 0;
    };
    StrikeBands levelStrikes;
    void CountStrike(std::string_view band);

    // Flow.
    // Start-up, the way into a level and back to the menu, the first-level tutorial and the revive offer. Start
    // runs the start-up once every scene component exists (the world wakes a whole scene before its first frame).
    // Update runs once per frame: the tutorial step, the current mode's GameRun, the sky by camera height unless
    // the game is paused, then the developer keys. Singletons that are missing leave their part undone.
    // The mode of the level shown on the menu or being played; nullptr until the first return to the menu, and
    // while the level table has no row to play.
    LevelMode* mode = nullptr;
    // The return to the menu follows a finished level (set by OnContinue, cleared at the end of ReturnToMenu).
    bool isGameToMenu = false;
    // The tutorial of the first level: 0 none, 1 the good tap, 2 the perfect tap, 3 over. While
    // isShowTeachPerformance holds, the meter stops by itself within 0.01 of stopForceNumber and the tap hand shows.
    int teachIndex = 0;
    bool isShowTeachPerformance = false;
    float stopForceNumber = 0;

    // The developer's key shortcuts, run at the end of every Update; installed by the developer tools
    // (DeveloperActions::RunPressedKeys) when they are registered, and none without them.
    static inline void (*developerKeys)(GameManager& game) = nullptr;

    void Start() override;
    void Update() override;
    // Starts the level the profile points at (a random one of the last rows once the table is passed).
    void StartGame();
    // Brings everything back to the menu and prepares the next level.
    void ReturnToMenu();
    // The settlement card's continue control.
    void OnContinue();
    // Opens the city (CityVisit::ChangeToCityScene), hides the game camera and pauses the game; `isAuto`
    // tells the city that the game opened it by itself after a level. Without a city it logs one line.
    void ChangeToCityScene(bool isAuto);
    // The revive offer's two controls: take the revive and play on in the same round, or settle as lost.
    void Revive();
    void SkipRevive();
    // Grants an offered reward at once; `failEvent` is never called.
    void ShowAds(const VoidEvent& reward, const VoidEvent& failEvent);
    // The scene record of the next level: the row at gameLevel clamped into the table (the last row for a player
    // past it, whatever row was drawn). A name the records lack falls back to "outDoor" (one log line); nullptr
    // for an empty table or no records.
    const SceneData* shouldSceneData() const;
    // Makes `name` the current scene: its scenery model from the pool class "Scene" under sceneCase (the city's
    // root hidden), or the city's root shown for a scene without a model, and its ambient light. An unknown name logs
    // one line and takes "outDoor" (else the first record) instead.
    void SetScene(std::string_view name);
    // The carousel's platform ("Game"/"Mode_1_Platform") shows only for the mode object named "Mode_1".
    void RefreshSceneByMode(std::string_view name);

    // Sound and vibration.
    // Set by the interface to show the option buttons' state (its RefreshVoiceButton and RefreshShakeButton);
    // the switches call them with the new setting. Either may be unbound.
    Event<void(bool Switch)> refreshVoiceButton;
    Event<void(bool Switch)> refreshShakeButton;
    // With vibration on: one light pulse per frame for `time` seconds of real time (a newer call replaces a
    // running one), or a single pulse when `time` <= 0. `level` does not change the pulse.
    void MachineShake(float time, int level);
    // Stores the option (saving the profile), refreshes its button and fades the listener volume to 1 or 0
    // over 0.64 s of real time, also while the game is paused. Sounds keep playing at volume 0.
    void SwitchVoice(bool onOff);
    // Stores the option (saving the profile) and refreshes its button.
    void SwitchShake(bool onOff);
    // Toggle the options; bound to the option buttons.
    void ChangeVoice();
    void ChangeShake();

    // Outfit.
    // Put the model of that level on the fighter and return it, or nullptr when the catalogue has no template
    // there. A level past the catalogue wears its last model. The body replaces the whole figure (and runs
    // Unit_Ctrl::UnitInit); the helmet goes on the figure's forehead, the glove on its palm.
    engine::Node* SetPlayerFigure(int index);
    engine::Node* SetPlayerHelmet(int index);
    engine::Node* SetPlayerGlove(int index);

    // Coins, diamonds and box steps.
    // Shared material of every coin / diamond; the melt effect works on a copy.
    engine::MaterialRef coinMaterial;
    engine::MaterialRef diamondMaterial;
    // Lying in the scene, in creation order; the melting ones are always the first entries of their list.
    std::vector<engine::Node*> coins;
    std::vector<engine::Node*> meltCoins;
    std::vector<engine::Node*> diamonds;
    std::vector<engine::Node*> meltDiamonds;
    // The box steps under the fighter, bottom first.
    std::vector<Plate_Ctrl*> boxSteps;
    // Diamonds dropped so far in the current level.
    int diamondCount = 0;
    // Parent of every spawned coin, diamond and effect.
    engine::Node* things_Case = nullptr;
    // Drop `value` coins at `pos`, flying up and out; each is appended to `coins`.
    void CreateCoins(int value, engine::Vector3 pos, float sizeMultiple);
    // Drop up to `value` diamonds at `pos`; with `isLimit` the level's diamond cap holds.
    void CreateDiamonds(int value, engine::Vector3 pos, float sizeMultiple, bool isLimit);
    // Let `value` coins / diamonds fall from above the stage; each is appended to its list.
    void CreateSkyCoins(int value);
    void CreateSkyDiamonds(int value);
    // Collect every lying coin / diamond into its counter: after 0.48 s they rise for 0.64 s, the melting ones
    // dissolve and vanish, the others fly to the counter. The settlement lock "collectionCoin" /
    // "collectionDiamond" is held from the call until 0.32 s / 1 s of real time after the rise, while the flight
    // may go on. Nothing lying: nothing happens.
    void CollectionCoins();
    void CollectionDiamond();
    // The bonus after a level: credit `value` money (shown at once) / diamonds (rolled by their flight), rain 3
    // to 25 of them (one per 10 paid) and collect everything lying a second of real time later.
    void GetSkyMoney(int value);
    void GetSkyDiamond(int value);
    // Build or reuse box steps so that the fighter stands high enough for a plate top at world height
    // `altitude`, and stand him on them.
    void PlayerUpwardToBoxStep(float altitude);
    // Break the box steps that stick out above `altitude` and lower the fighter onto the rest.
    void BrokenBoxStepByAltitude(float altitude);
    // How many steps the fighter would stand on for that altitude.
    int GetStepCountByAltitude(float altitude) const;

    // Upgrades.
    // The silhouette a part wears during its upgrade show.
    engine::MaterialRef blackMaterial;
    // Levels finished in a row while an outfit upgrade was affordable and none was bought; not saved.
    int levelUnUpRoundCount = 0;
    // Buy one level of body / helmet / glove at the next upgrade price (Shop_Ctrl) and show it: every screen
    // hides, the show runs about 2 s, then the button goes home and the game returns to the menu. With too
    // little money nothing changes.
    void PayMoneyUpLevel();
    void PayMoneyHelmetUpLevel();
    void PayMoneyGloveUpLevel();
    // Fills the experience up to the current limit and runs the body level-up show, so the level always rises.
    void UpLevelAndRefreshFigure();
    // With enough experience: one level up and the body show (the bar drains, the figure turns black, the camera
    // flies close and shakes, the outfit of the new levels appears after 1 s). Otherwise it only releases the
    // settlement lock "GetRealExperience".
    void RefreshFigurePerformance();
    // The helmet / glove show; an `index` >= 0 first sets that level.
    void RefreshHelmetPerformance(int index);
    void RefreshGlovePerformance(int index);
    // Adds `value` to the experience shown during the level and sends its icons to the pending bar.
    void GetViceExperience(int value);
    // Banks the shown experience into the profile, holding the settlement lock "GetRealExperience" until it is
    // banked: at once without `havePerformance`, else when the bar has run and no level-up is left. Experience
    // that reaches the limit levels up either way: the levels beyond the next at once, the next with the body
    // show once the bar has run.
    void GetRealExperience(bool havePerformance);
    // Sends the three upgrade buttons home from the focus view.
    void ShopButtonForcusHoming();

    template <class V>
    void Fields(V& v) {
        v("SceneDataGroup", SceneDataGroup);
        v("sceneCase", sceneCase);
        v("cityRoot", cityRoot);
        v("defaultSkyBoxDatas", defaultSkyBoxDatas);
        v("mainLight", mainLight);
        v("sundries", sundries);
        v("curveGroup", curveGroup);
        v("touch_Ctrl", touch_Ctrl);
        v("coinMaterial", coinMaterial);
        v("diamondMaterial", diamondMaterial);
        v("things_Case", things_Case);
        v("blackMaterial", blackMaterial);
    }
};
