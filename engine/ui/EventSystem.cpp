#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

namespace {

int Depth(const Node* node) {
    int depth = 0;
    for (const Node* n = node->parent(); n; n = n->parent()) ++depth;
    return depth;
}

// Whether `a` comes after `b` in a depth-first walk of the scene, the order in which equal canvases draw.
bool IsLaterInScene(const Node& a, const Node& b) {
    const Node* x = &a;
    const Node* y = &b;
    int dx = Depth(x);
    int dy = Depth(y);
    const bool aDeeper = dx > dy;
    for (; dx > dy; --dx) x = x->parent();
    for (; dy > dx; --dy) y = y->parent();
    if (x == y) return aDeeper;  // one is inside the other: the inner one comes later
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->GetSiblingIndex() > y->GetSiblingIndex();
}

bool DrawsOver(const Canvas& a, const Canvas& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return IsLaterInScene(*a.node(), *b.node());
}

bool FiltersLetThrough(const Node& node, Vector2 screenPoint) {
    for (const auto& component : node.components()) {
        const auto* filter = dynamic_cast<const RaycastFilter*>(component.get());
        if (filter && component->isActiveAndEnabled() && !filter->IsRaycastLocationValid(screenPoint)) return false;
    }
    return true;
}

// The topmost hit in the subtree: children draw over their node, later siblings over earlier ones, so the walk
// goes from the last child back and looks at a node's own graphics only after all of its children.
Graphic* TopmostIn(const Node& node, Vector2 screenPoint) {
    if (!node.activeInHierarchy() || !FiltersLetThrough(node, screenPoint)) return nullptr;
    for (int i = node.childCount() - 1; i >= 0; --i) {
        if (Graphic* hit = TopmostIn(*node.GetChild(i), screenPoint)) return hit;
    }
    const auto& components = node.components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* graphic = dynamic_cast<Graphic*>(it->get());
        if (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget && graphic->Raycast(screenPoint))
            return graphic;
    }
    return nullptr;
}

}  // namespace

Graphic* EventSystem::Raycast(Vector2 screenPoint) {
    Graphic* best = nullptr;
    const Canvas* bestCanvas = nullptr;
    for (Canvas* canvas : canvases) {
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        if (bestCanvas && !DrawsOver(*canvas, *bestCanvas)) continue;
        canvas->Refresh();
        if (Graphic* hit = TopmostIn(*canvas->node(), screenPoint)) {
            best = hit;
            bestCanvas = canvas;
        }
    }
    return best;
}

bool EventSystem::IsPointerOverGameObject() {
    const Input* input = world()->GetService<Input>();
    return input && Raycast(input->mousePosition()) != nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
    const Input* input = world()->GetService<Input>();
    const Touch* touch = input ? input->FindTouch(fingerId) : nullptr;
    return touch && Raycast(touch->position) != nullptr;
}

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    canvases.erase(std::remove(canvases.begin(), canvases.end(), &canvas), canvases.end());
}

void EventSystem::OnEnable() {
    world()->SetService<EventSystem>(this);
    // Canvases that woke before this event system did.
    canvases.clear();
    std::vector<Canvas*> found;
    world()->root()->GetComponentsInChildren<Canvas>(found);
    for (Canvas* canvas : found) {
        if (canvas->isActiveAndEnabled()) AddCanvas(*canvas);
    }
}

void EventSystem::OnDisable() {
    if (world()->GetService<EventSystem>() == this) world()->SetService<EventSystem>(nullptr);
    canvases.clear();
}

}  // namespace engine
