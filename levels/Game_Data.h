#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Node;
}

// Scene anchors placed in the editor that the modes frame and lay out their levels by. One per scene; reached
// through `instance`, which is set when the component wakes and cleared when it is destroyed.
class Game_Data : public engine::Component {
public:
    static Game_Data* instance;

    // Reference points whose heights frame the stack.
    engine::Node* TopPoint = nullptr;
    engine::Node* Height_BottomPoint = nullptr;
    engine::Node* Low_BottomPoint = nullptr;
    // Parent of the round platforms; the first platform stands at its position.
    engine::Node* platform_Case = nullptr;

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("TopPoint", TopPoint);
        v("Height_BottomPoint", Height_BottomPoint);
        v("Low_BottomPoint", Low_BottomPoint);
        v("platform_Case", platform_Case);
    }
};
