#pragma once

#include "engine/core/Math.h"
#include "engine/render/AmbientMode.h"
#include "engine/scene/Node.h"
#include "foundation/NameLookup.h"
#include "levels/SkyBoxDatasGroup.h"

#include <string>
#include <string_view>
#include <vector>

// A scene in which levels are played, as the level table names it ("outDoor" is the menu scene).
struct SceneData {
    std::string name;
    // Scenery model shown while the scene is active; a template, may be absent.
    engine::Node* sceneObject = nullptr;
    SkyBoxDatasGroup skyBoxDatas;
    // The mode prepares its level behind the menu already.
    bool isOpenMainScene = false;
    // Plate fragments fall under gravity in this scene.
    bool useGravity = false;
    engine::AmbientMode ambientMode = engine::AmbientMode::Skybox;
    float intersity = 1;
    engine::Color skyColor;
    engine::Color equatorColor;
    engine::Color GroundColor;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("sceneObject", sceneObject);
        v("skyBoxDatas", skyBoxDatas);
        v("isOpenMainScene", isOpenMainScene);
        v("useGravity", useGravity);
        v("ambientMode", ambientMode);
        v("intersity", intersity);
        v("skyColor", skyColor);
        v("equatorColor", equatorColor);
        v("GroundColor", GroundColor);
    }
};

// The editor-filled scene records.
struct SceneDataGroup {
    std::vector<SceneData> sceneDatas;

    // The LAST record of that name; nullptr when there is none.
    const SceneData* Get(std::string_view name) const {
        return named_tables::LastNamed(sceneDatas, &SceneData::name, name);
    }

    template <class V>
    void Fields(V& v) {
        v("sceneDatas", sceneDatas);
    }
};
