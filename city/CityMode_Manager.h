#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "flow/CityVisit.h"
#include "foundation/Events.h"
#include "foundation/NamedTables.h"
#include "foundation/Touch_Ctrl.h"
#include "player/Formula_Data.h"

#include <vector>

namespace engine {
class Node;
}

// The city: the meta mode in which the player spends diamonds on city levels. It shows one diorama at a time,
// the scene of the current city level (the profile's cityLevel clamped into `scenes`); a paid level-up shrinks
// the old scene's buildings away in a wave from `center` outwards, blends colour and light over and grows the
// new scene's buildings in the same wave. Dragging turns and zooms the view (CityCamera_Ctrl).
//
// The manager's node is the city root. Scenes are pooled copies of their templates (pool class "City") under
// `cityCase`. A building (an item) is an active descendant of a scene tagged "CityItem", in child order; an item
// with a Unit_Base moves by itself and stays out of the shrink wave. The authored rest positions of every level
// are recorded in `allPos` the first time its scene is built, so buildings always return to their places.
//
// Awake stores `instance` (also as the world's CityVisit service), sets the level prices (10, 24, 42, 64, ...) and
// hands `scenes` to the economy, which reads the price and the diamonds per won level from it. Start adds the
// camera moves and the interface's screen changes (UiManager::CityHidePerformance, CityShowPerformance) to the
// scene events. Every delay and animation is a task of Public_Ctrl; the waves run in game time, the camera in
// real time.
class CityMode_Manager : public engine::Component, public CityVisit {
public:
    static inline CityMode_Manager* instance = nullptr;

    // The city camera; its node is switched on when the city opens.
    engine::Camera* main_Camara = nullptr;
    // Drags are taken only while true; false while new buildings grow.
    bool touchActive = true;
    // Rest orbit given to the rig when the city opens (x = turn, y = zoom).
    engine::Vector3 initPos{0, 0, 0};
    // The drag of the current touch, in orbit units, and its pointer positions in pixels.
    engine::Vector3 posDistance{0, 0, 0};
    engine::Vector3 initTouchPos{0, 0, 0};
    engine::Vector3 currentTouchPos{0, 0, 0};
    engine::Node* cityCase = nullptr;
    // The wave starts at `center`; the horizontal distance to `edge` is its full radius.
    engine::Node* center = nullptr;
    engine::Node* edge = nullptr;
    // Factor on vertical drags.
    float ySpeed = 1;
    // Scale factor over a building's growth (0.8 s) and shrink (0.4 s), read from 0 to 1.
    engine::AnimationCurve showItemAnime;
    engine::AnimationCurve hideItemAnime;
    engine::Node* currentScene = nullptr;
    std::vector<engine::Vector3> currentSceneItemsPos;
    engine::Node* lastScene = nullptr;
    std::vector<engine::Vector3> lastSceneItemsPos;
    // Rest positions per city level, keyed by the level as decimal text.
    VectorTeam allPos;
    // The levels, in build order.
    std::vector<CityScenesData> scenes;
    // Buildings start to grow (argument: the delay before the growth); the last one has grown (0); the old
    // buildings start to shrink (0); the last old one has shrunk (0).
    FloatEvent showScenePerformanceStart;
    FloatEvent showScenePerformanceFinish;
    FloatEvent hideScenePerformanceStart;
    FloatEvent hideScenePerformanceFinish;
    // 1 once a level-up was bought during the current visit.
    int levelUpIndex = 0;
    // The current visit was opened by the game after a level.
    bool isAutoReturn = false;
    // The drag hint was shown in this visit.
    bool alreadyScrollHelp = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Opens the city: only the city screen, the black fade, the city camera on, the rig at rest, the pointing
    // hand for a first level the player can pay. The game manager's ChangeToCityScene calls it.
    void ChangeToCityScene() override;
    // Binds the drags and sets the rig, the camera colour and the light of the current level.
    void Init();
    // Builds the current level's scene at once (the game's start-up).
    void RefreshScene() override;
    // The game manager's side of a visit: isAutoReturn, the city camera off, the number of levels.
    void SetAutoReturn(bool isAuto) override;
    void HideCityCamera() override;
    int SceneCount() const override;
    // The city screen's level-up button: pays the next price and builds the next level; with too few diamonds
    // nothing happens.
    void CitySceneLevelUpButton();
    // One city level up, with the scene change.
    void SceneLevelUp();
    // Animates the change from the previous level's scene to the current one.
    void RefreshScenePerformance();
    // The growth wave of `items` of the current scene, starting `delay` seconds from now.
    void ShowItem(const std::vector<engine::Node*>& items, float delay);
    // The shrink wave of `items` of the last scene; the last scene is hidden when it ends.
    void HideLastItems(const std::vector<engine::Node*>& items);
    // The buildings of `scene` (none for nullptr).
    static std::vector<engine::Node*> FindAllItems(const engine::Node* scene);
    // Leaves the city for the menu. Leaving a visit that the game opened by itself without building marks the
    // profile so that the game stops opening the city by itself.
    void ReturnToMenu(bool isAuto);
    // The drag handler installed as Touch_Ctrl::onTouched while the city is open.
    void OnTouched(int index, TouchBaseType touchType, engine::Vector3 touchPos, float value);

    template <class V>
    void Fields(V& v) {
        v("main_Camara", main_Camara);
        v("touchActive", touchActive);
        v("initPos", initPos);
        v("cityCase", cityCase);
        v("center", center);
        v("edge", edge);
        v("ySpeed", ySpeed);
        v("showItemAnime", showItemAnime);
        v("hideItemAnime", hideItemAnime);
        v("allPos", allPos);
        v("scenes", scenes);
    }

private:
    // The row of `level` clamped into `scenes`, or nullptr when there are none.
    const CityScenesData* Row(int level) const;
    // The wave's delay for an item: its horizontal distance from `center` over the full radius, times 2 s.
    float WaveDelay(const engine::Node& item) const;
    // Camera background and main light.
    void SetLook(engine::Color colour, float intensity);
    // A new pooled copy of the scene of `row` under cityCase, at rest.
    engine::Node* CreateScene(const CityScenesData& row);
    // The current scene's items, with their rest positions recorded or taken from `allPos` for `level`. The first
    // time a level's scene is built its units start.
    std::vector<engine::Node*> TakeItemPositions(int level);
};
