/*
 * Writes the material to the listed nodes' mesh renderers on each update, and logs the other
 * node's name on contact. Without a material the renderers keep their own.
 */
#include "devtools/ceshi.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

void ceshi::Update() {
    if (!mat) return;
    // Skinned renderers are mesh renderers too.
    for (engine::Node* child : childs) {
        if (!child) continue;
        // Walks the whole component list, so a node with several renderers has them all changed.
        for (const auto& component : child->components()) {
            if (auto* renderer = dynamic_cast<engine::MeshRenderer*>(component.get())) renderer->sharedMaterial = mat;
        }
    }
}

void ceshi::OnTriggerEnter(engine::Collider& other) { engine::Debug::Log("{}", other.node()->name()); }

void ceshi::OnCollisionEnter(engine::Collider& other) { engine::Debug::Log("{}", other.node()->name()); }
