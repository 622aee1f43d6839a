#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

namespace {

// Room for every finger a phone reports and the mouse, so that a frame never allocates.
constexpr std::size_t kPointerRoom = 17;

// The first active, enabled component of kind T on `from` or the nearest node above it.
template <class T>
EventSystem::Held<T> FindHandler(const Node* from) {
    for (const Node* n = from; n; n = n->parent()) {
        for (const auto& component : n->components()) {
            if (!component->isActiveAndEnabled()) continue;
            auto* handler = component->As<T>();
            if (handler) return {handler, component.get(), handler->lifetime()};
        }
    }
    return {};
}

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
        const auto* filter = component->As<const RaycastFilter>();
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
        auto* graphic = (*it)->As<Graphic>();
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
    pointers.reserve(kPointerRoom);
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
    // Switched off by an element it was calling: Update lets go of the pointers once that call has returned.
    if (!updating) CancelAll();
    if (world()->GetService<EventSystem>() == this) world()->SetService<EventSystem>(nullptr);
    canvases.clear();
}

void EventSystem::CancelAll() {
    // Presses and drags in progress end without a click, so no element waits for a release that never comes.
    for (Pointer& pointer : pointers) Release(pointer, pointer.data.position, false);
    pointers.clear();
    SetSelected(nullptr);
}

void EventSystem::SetSelected(ISelectHandler* handler) {
    ISelectHandler* previous = selected.get();
    if (previous == handler) return;
    selected = {};
    if (previous) previous->OnDeselect();
    if (!handler) return;
    // The handler is a component: find it to hold it safely.
    auto* component = dynamic_cast<Component*>(handler);
    if (!component) return;
    selected = {handler, component, handler->lifetime()};
    handler->OnSelect();
}

EventSystem::Pointer* EventSystem::FindPointer(int id) {
    for (Pointer& pointer : pointers) {
        if (pointer.data.pointerId == id) return &pointer;
    }
    return nullptr;
}

void EventSystem::Forget(int id) {
    pointers.erase(
        std::remove_if(pointers.begin(), pointers.end(), [id](const Pointer& p) { return p.data.pointerId == id; }),
        pointers.end());
}

void EventSystem::Press(int id, Vector2 position) {
    if (Pointer* stale = FindPointer(id)) {
        Release(*stale, position, false);
        Forget(id);
    }
    const Graphic* hit = Raycast(position);
    const Node* target = hit ? hit->node() : nullptr;

    // The focus moves with every press, also to nothing.
    const Held<ISelectHandler> focus = FindHandler<ISelectHandler>(target);
    SetSelected(focus.handler);

    Pointer pointer;
    pointer.data.pointerId = id;
    pointer.data.position = position;
    pointer.data.pressPosition = position;
    pointer.press = FindHandler<IPointerPressHandler>(target);
    pointer.click = FindHandler<IPointerClickHandler>(target);
    pointer.drag = FindHandler<IDragHandler>(target);
    pointer.eligibleForClick = pointer.click.handler != nullptr;
    pointers.push_back(pointer);
    if (IPointerPressHandler* press = pointer.press.get()) press->OnPointerDown(pointer.data);
}

void EventSystem::Move(Pointer& pointer, Vector2 position) {
    pointer.data.delta = position - pointer.data.position;
    pointer.data.position = position;
    if (pointer.data.delta == Vector2(0, 0)) return;
    IDragHandler* drag = pointer.drag.get();
    if (!drag) return;
    if (!pointer.dragging) {
        const float travelled = glm::length(position - pointer.data.pressPosition);
        if (travelled < static_cast<float>(dragThreshold)) return;
        pointer.dragging = true;
        // A drag taken by another element (a list under a button) ends the press: the button is released and
        // will not click.
        if (pointer.drag.component != pointer.click.component) {
            pointer.eligibleForClick = false;
            if (IPointerPressHandler* press = pointer.press.get()) {
                if (pointer.press.component != pointer.drag.component) {
                    pointer.press = {};
                    press->OnPointerUp(pointer.data);
                }
            }
        }
        drag->OnBeginDrag(pointer.data);
        drag = pointer.drag.get();
        if (!drag) return;
    }
    drag->OnDrag(pointer.data);
}

void EventSystem::Release(Pointer& pointer, Vector2 position, bool released) {
    pointer.data.delta = position - pointer.data.position;
    pointer.data.position = position;
    if (IPointerPressHandler* press = pointer.press.get()) press->OnPointerUp(pointer.data);
    if (released && pointer.eligibleForClick) {
        const Graphic* hit = Raycast(position);
        const Held<IPointerClickHandler> under = FindHandler<IPointerClickHandler>(hit ? hit->node() : nullptr);
        IPointerClickHandler* click = pointer.click.get();
        if (click && under.handler == click) click->OnPointerClick(pointer.data);
    }
    if (pointer.dragging) {
        if (IDragHandler* drag = pointer.drag.get()) drag->OnEndDrag(pointer.data);
    }
    pointer.press = {};
    pointer.click = {};
    pointer.drag = {};
    pointer.dragging = false;
    pointer.eligibleForClick = false;
}

void EventSystem::Update() {
    Input* input = world()->GetService<Input>();
    if (!input) return;
    updating = true;
    Deliver(*input);
    updating = false;
    input->typedText.clear();
    if (!isActiveAndEnabled()) CancelAll();
}

void EventSystem::Deliver(Input& input) {
    // Fingers, in the order they went down. After every call into an element the event system may have been
    // switched off by it; then it stops delivering.
    for (int i = 0; i < input.touchCount() && isActiveAndEnabled(); ++i) {
        const Touch touch = input.GetTouch(i);
        if (touch.phase == TouchPhase::Began) {
            Press(touch.fingerId, touch.position);
            continue;
        }
        Pointer* pointer = FindPointer(touch.fingerId);
        if (!pointer) continue;  // went down before this event system was enabled
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            Release(*pointer, touch.position, touch.phase == TouchPhase::Ended);
            Forget(touch.fingerId);
        } else {
            Move(*pointer, touch.position);
        }
    }
    if (!isActiveAndEnabled()) return;

    // The mouse stands in for a finger when none is on the screen.
    const Vector2 mouse = input.mousePosition();
    if (Pointer* pointer = FindPointer(PointerEventData::kMouse)) {
        if (input.GetMouseButton(0)) {
            Move(*pointer, mouse);
        } else {
            Release(*pointer, mouse, input.GetMouseButtonUp(0));
            Forget(PointerEventData::kMouse);
        }
    } else if (input.GetMouseButtonDown(0) && input.touchCount() == 0) {
        Press(PointerEventData::kMouse, mouse);
    }
    if (!isActiveAndEnabled()) return;

    if (ISelectHandler* focus = selected.get()) focus->OnUpdateSelected(input);
}
}  // namespace engine
