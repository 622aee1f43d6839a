#pragma once

#include "engine/render/Light.h"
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
