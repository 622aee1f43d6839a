#pragma once

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "flow/GameState.h"
#include "foundation/Events.h"
#include "foundation/NamedTables.h"
#include "foundation/Touch_Ctrl.h"
#include "levels/LevelData.h"
#include "levels/LevelGameData.h"
#include "levels/ProgressGroup.h"
#include "levels/SceneData.h"
#include "levels/SkyBoxDatasGroup.h"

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
class GameManager : public engine::Component {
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
    // One-shot hook run at the end of the outfit-change animation; may be unbound.
    VoidEvent finishreFreshModelEvent;
    // The result of the last level.
    int getMoney = 0;
    int getDiamond = 0;

    void Awake() override;
    void OnDestroy() override;

    // The band of a meter value: "perfect" if a perfect band holds it, else "good" if a good band does, else
    // "fail" if a fail band does, else "none". Bands include both ends; NaN lies in none.
    std::string JudgeSection(float value) const;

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
    // Collect every lying coin / diamond into its counter, holding the settlement lock "collectionCoin" /
    // "collectionDiamond" meanwhile; the melting ones dissolve instead. Nothing lying: nothing happens.
    void CollectionCoins();
    void CollectionDiamond();
    // Build or reuse box steps so that the fighter stands high enough for a plate top at world height
    // `altitude`, and stand him on them.
    void PlayerUpwardToBoxStep(float altitude);
    // Break the box steps that stick out above `altitude` and lower the fighter onto the rest.
    void BrokenBoxStepByAltitude(float altitude);
    // How many steps the fighter would stand on for that altitude.
    int GetStepCountByAltitude(float altitude) const;

    template <class V>
    void Fields(V& v) {
        v("SceneDataGroup", SceneDataGroup);
        v("sceneCase", sceneCase);
        v("defaultSkyBoxDatas", defaultSkyBoxDatas);
        v("mainLight", mainLight);
        v("sundries", sundries);
        v("curveGroup", curveGroup);
        v("touch_Ctrl", touch_Ctrl);
    }
};
