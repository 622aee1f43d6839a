#pragma once

#include "engine/physics/ContactListener.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

// An inspection aid: forces one material onto a model's mesh renderers and logs what touches it.
class ceshi : public engine::Component, public engine::TriggerListener, public engine::CollisionListener {
public:
    // The model's nodes whose renderers take the material.
    std::vector<engine::Node*> childs;
    engine::MaterialRef mat;

    // Every frame, so the material wins over anything that swaps materials while the model plays.
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collider& other) override;

    template <class V>
    void Fields(V& v) {
        v("childs", childs);
        v("mat", mat);
    }
};
