/*
 * Dresses the fighter in the body, helmet and glove models of the shop's catalogues. The three
 * setters take the same path: check the singletons, clamp the level into the list, take a copy of
 * the template from the pool under its mount, give it back the template's material and hand the
 * node to the fighter. Helmet and glove hang on nodes of the figure being worn, so a new body has
 * to be set before them. The profile is not written here.
 */
#include "flow/GameManager.h"

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

Unit_Ctrl* Fighter() { return Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr; }

// The catalogue entry for `index`, clamped into the list; nullptr for an empty list.
const GoodsObjectData* EntryFor(const std::vector<GoodsObjectData>& models, int& index) {
    // Tested before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound of 0.
    if (models.empty()) return nullptr;
    // Written back through the reference, so the caller's log line and pool key use the clamped
    // level: with 5 models, 7 becomes 4 and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(models.size()) - 1);
    return &models[static_cast<std::size_t>(index)];
}

// Gives every renderer of `object` except its trails the template's material, which also takes off the black
// silhouette of an upgrade show.
void RestoreMaterial(engine::Node& object, const engine::Renderer* source) {
    // A template without a renderer of the kind the caller looked up leaves the copy's materials
    // as they are.
    if (!source) return;
    std::vector<engine::Renderer*> renderers;
    object.GetComponentsInChildren(renderers, true);
    for (engine::Renderer* renderer : renderers) {
        if (dynamic_cast<engine::TrailRenderer*>(renderer)) continue;
        renderer->sharedMaterial = source->sharedMaterial;
    }
}

// A copy of the template of that level from the pool, under `parent` at its origin.
engine::Node* TakeModel(std::string_view poolClass, int index, const engine::Node& model, engine::Node& parent) {
    // Dereferences the pool unchecked, so OutfitReady must have succeeded first.
    return Public_Ctrl::Instance->Create(poolClass, std::to_string(index), model, &parent, parent.position(), 0);
}

bool OutfitReady(const char* what, Unit_Ctrl*& unit) {
    // Assigned even when the check fails, so `unit` may be null after a false return.
    unit = Fighter();
    if (Shop_Ctrl::instance && unit && Public_Ctrl::Instance) return true;
    engine::Debug::LogWarning("{}: needs Shop_Ctrl, Player_Data with its fighter and Public_Ctrl", what);
    return false;
}

}  // namespace

engine::Node* GameManager::SetPlayerFigure(int index) {
    Unit_Ctrl* unit = nullptr;
    if (!OutfitReady("SetPlayerFigure", unit)) return nullptr;
    const GoodsObjectData* entry = EntryFor(Shop_Ctrl::instance->figures, index);
    REQUIRE_OR_RETURN(entry, nullptr);
    engine::Debug::Log("Player figure {}", index);
    if (unit->figure_An) unit->figure_An->node()->SetActive(false);
    REQUIRE_OR_RETURN(entry->goodsObject, nullptr);
    engine::Node* figure = TakeModel("Figure", index, *entry->goodsObject, *unit->node());
    RestoreMaterial(*figure, entry->goodsObject->GetComponentInChildren<engine::SkinnedMeshRenderer>(true));
    figure->SetEulerAngles(engine::Vector3(0, 180, 0));
    unit->SetFigure(figure);
    return figure;
}

engine::Node* GameManager::SetPlayerHelmet(int index) {
    Unit_Ctrl* unit = nullptr;
    if (!OutfitReady("SetPlayerHelmet", unit)) return nullptr;
    const GoodsObjectData* entry = EntryFor(Shop_Ctrl::instance->helmets, index);
    REQUIRE_OR_RETURN(entry && entry->goodsObject, nullptr);
    // Looked up on every call, because a body change replaces the figure that carries it. Without
    // it the method returns before a copy is taken from the pool.
    engine::Node* forehead = unit->forehead();
    if (!forehead) {
        engine::Debug::LogWarning("SetPlayerHelmet: the figure has no \"Forehead\"");
        return nullptr;
    }
    engine::Debug::Log("Player helmet {}", index);
    engine::Node* helmet = TakeModel("Helmet", index, *entry->goodsObject, *forehead);
    RestoreMaterial(*helmet, entry->goodsObject->GetComponentInChildren<engine::MeshRenderer>(true));
    unit->SetHelmet(helmet);
    return helmet;
}

engine::Node* GameManager::SetPlayerGlove(int index) {
    Unit_Ctrl* unit = nullptr;
    if (!OutfitReady("SetPlayerGlove", unit)) return nullptr;
    const GoodsObjectData* entry = EntryFor(Shop_Ctrl::instance->gloves, index);
    REQUIRE_OR_RETURN(entry && entry->goodsObject, nullptr);
    // As with the forehead, the mount belongs to the current figure and is checked before the pool
    // is used.
    engine::Node* palm = unit->palm();
    if (!palm) {
        engine::Debug::LogWarning("SetPlayerGlove: the figure has no \"Palm\"");
        return nullptr;
    }
    engine::Debug::Log("Player glove {}", index);
    engine::Node* glove = TakeModel("Glove", index, *entry->goodsObject, *palm);
    RestoreMaterial(*glove, entry->goodsObject->GetComponentInChildren<engine::MeshRenderer>(true));
    unit->SetGlove(glove);
    return glove;
}
