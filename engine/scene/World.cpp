/*
 * Runs the life of nodes and components: creation, waking, switching on and off, copying,
 * destruction and the frame itself. A component wakes once and may then go on and off many times,
 * and each change is passed to the update list that the phases walk. Step runs input, physics,
 * updates, tasks, late updates and rendering in that order, and only then frees nodes destroyed
 * meanwhile and serves a reload request. Copies are built under the inactive template root and
 * moved to their parent when complete.
 */
#include "engine/scene/World.h"

#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <vector>

namespace engine {

World::World() {
    // The roots have no parent to take activeInTree from. The scene's is set by hand and the
    // template root's stays false; CreateNode hands these values down, which keeps everything
    // built under the templates asleep.
    sceneRoot.reset(new Node(this, "Scene"));
    sceneRoot->activeInTree = true;
    templateRoot.reset(new Node(this, "Templates"));
    templateRoot->active = false;
}

World::~World() {
    // Components see OnDisable and OnDestroy before anything is freed, so singletons can let go of themselves.
    while (sceneRoot->childCount() > 0) DestroyNow(*sceneRoot->GetChild(sceneRoot->childCount() - 1));
    while (templateRoot->childCount() > 0) DestroyNow(*templateRoot->GetChild(templateRoot->childCount() - 1));
}

Node* World::CreateNode(std::string name, Node* parent) {
    if (!parent) parent = sceneRoot.get();
    auto node = std::unique_ptr<Node>(new Node(this, std::move(name)));
    Node* raw = node.get();
    raw->parentNode = parent;
    parent->childNodes.push_back(std::move(node));
    // A new node's own flag is true, so its parent alone decides. No hooks are due, as it has no
    // components yet.
    raw->activeInTree = parent->activeInTree;
    return raw;
}

void Component::SetEnabled(bool value) {
    if (enabledSelf == value) return;
    enabledSelf = value;
    // Outside an active tree only the flag changes; Activate reads it when the component's turn
    // comes.
    if (!owner || !owner->activeInHierarchy() || destroyed) return;
    if (value) {
        owner->world()->Activate(*this);
    } else if (enableCalled) {
        owner->world()->SwitchOff(*this);
    }
}

World* Component::world() const { return owner ? owner->world() : nullptr; }

Component::~Component() = default;

void World::Activate(Component& component) {
    if (!component.awoken) {
        // Set before the hook so that a nested Activate cannot wake it twice. The waking order is
        // also given first: if this Awake wakes another component, that one gets the later number.
        component.awoken = true;
        updates.Woke(component);
        component.Awake();
    }
    // Tested after Awake, which may have disabled the component, or switched it off and on again
    // so that OnEnable has already run.
    if (component.enabledSelf && !component.enableCalled && !component.destroyed && component.owner->activeInTree) {
        SwitchOn(component);
    }
}

void World::SwitchOn(Component& component) {
    // Set before OnEnable so that a component disabling itself there is seen as on by SetEnabled
    // and gets its OnDisable.
    component.enableCalled = true;
    updates.Joined(component);
    component.OnEnable();
}

void World::SwitchOff(Component& component) {
    // Clearing this flag is what makes a walk in progress pass the component over; Left only marks
    // the list for its next Refresh.
    component.enableCalled = false;
    updates.Left();
    component.OnDisable();
}

// Instantiation.

Node* World::CopyTree(const Node& source, Node& parent, std::unordered_map<const void*, void*>& copies,
                      std::vector<Component*>& copiedComponents) {
    // The fields are written without the setters: the new node is inactive and its cached matrices
    // are still marked stale, so nothing needs telling.
    Node* copy = CreateNode(source.nodeName, &parent);
    copy->nodeTag = source.nodeTag;
    copy->nodeLayer = source.nodeLayer;
    copy->active = source.active;
    copy->localPos = source.localPos;
    copy->localRot = source.localRot;
    copy->localScl = source.localScl;
    copies[&source] = copy;
    for (const auto& component : source.componentList) {
        if (component->destroyed) continue;
        const ComponentType& type = component->type();
        if (!type.clone) {
            Debug::LogError("Instantiate: {} on \"{}\" cannot be copied", type.name, source.nodeName);
            continue;
        }
        std::unique_ptr<Component> clone = type.clone(*component);
        clone->SetType(type);
        clone->owner = copy;
        copies[component.get()] = clone.get();
        copiedComponents.push_back(clone.get());
        copy->componentList.push_back(std::move(clone));
    }
    for (const auto& child : source.childNodes) {
        if (!child->destroyPending) CopyTree(*child, *copy, copies, copiedComponents);
    }
    return copy;
}

Node* World::Instantiate(const Node& original, Node* parent) {
    std::unordered_map<const void*, void*> copies;
    std::vector<Component*> copiedComponents;
    // Built under the inactive template root so that no hook runs on a half-copied tree.
    Node* copy = CopyTree(original, *templateRoot, copies, copiedComponents);
    copy->activeInTree = false;
    RefRemapper remapper(copies);
    // A second pass, because a component may refer to a node or component that was copied after
    // it.
    for (Component* component : copiedComponents) {
        if (component->type().remap) component->type().remap(*component, remapper);
    }
    copy->SetParent(parent ? parent : sceneRoot.get(), false);
    return copy;
}

Node* World::Instantiate(const Node& original, const Vector3& position, const Quaternion& rotation, Node* parent) {
    std::unordered_map<const void*, void*> copies;
    std::vector<Component*> copiedComponents;
    Node* copy = CopyTree(original, *templateRoot, copies, copiedComponents);
    RefRemapper remapper(copies);
    for (Component* component : copiedComponents) {
        if (component->type().remap) component->type().remap(*component, remapper);
    }
    // Placed before it joins the scene so that OnEnable already sees its final placement.
    Node* target = parent ? parent : sceneRoot.get();
    // Turns the wanted world placement into a local one. Under an unrotated, unscaled target at x
    // = 10, a position of x = 12 becomes local x = 2. Scale is not compensated, so the copy's
    // world size follows the target's.
    copy->localPos = target->InverseTransformPoint(position);
    copy->localRot = glm::inverse(target->rotation()) * rotation;
    copy->SetParent(target, false);
    return copy;
}

// Destruction.

void World::Destroy(Node* node) {
    if (!node || node->destroyPending || node == sceneRoot.get() || node == templateRoot.get()) return;
    // Outside a frame the node is freed before this returns, so the caller's pointer is dead
    // afterwards.
    if (!frameRunning && !flushingDestroyed) {
        DestroyNow(*node);
        return;
    }
    // The whole subtree is marked at once, but only its top is queued. Its components are not
    // switched off yet and can still be updated this frame.
    node->ForEachInTree([](Node& n) { n.destroyPending = true; });
    node->queuedForDestroy = true;
    pendingDestroy.push_back(node);
}

void World::DestroyNow(Node& node) {
    RunDestroyHooks(node);
    if (node.parentNode) node.DetachFromParent();  // the returned owner frees the subtree here
}

void World::RunDestroyHooks(Node& node) {
    // Switch the subtree off first so OnDisable runs as it would for a deactivation.
    std::vector<Component*> dying;
    // Components are collected before any hook runs, and those that are on get OnDisable before
    // the first OnDestroy. One that never woke gets no OnDestroy.
    node.ForEachInTree([&](Node& n) {
        n.destroyPending = true;
        for (auto& component : n.componentList) dying.push_back(component.get());
    });
    for (Component* component : dying) {
        if (component->enableCalled) SwitchOff(*component);
    }
    for (Component* component : dying) {
        if (component->awoken && !component->destroyed) {
            component->destroyed = true;
            component->OnDestroy();
        }
        component->destroyed = true;
    }
    // The update list holds raw pointers, so they must go before the components are freed.
    for (Component* component : dying) updates.Forget(*component);
}

void World::FlushDestroyed() {
    // Nodes that OnDestroy hooks destroy join the queue, so that nothing is freed while a hook may still hold it.
    flushingDestroyed = true;
    while (!pendingDestroy.empty()) {
        destroyBatch.swap(pendingDestroy);
        pendingDestroy.clear();
        // A node under another queued node goes with it; its ancestors tell, so the batch is read once.
        const auto underQueued = [](const Node& node) {
            for (const Node* up = node.parentNode; up; up = up->parentNode) {
                if (up->queuedForDestroy) return true;
            }
            return false;
        };
        // Keeps only the topmost nodes. If a child was destroyed before its parent, both are
        // queued, and the child is dropped here because its parent is marked.
        std::size_t tops = 0;
        for (Node* node : destroyBatch) {
            if (!underQueued(*node)) destroyBatch[tops++] = node;
        }
        destroyBatch.resize(tops);
        for (Node* node : destroyBatch) RunDestroyHooks(*node);
        FreeQueued();
    }
    flushingDestroyed = false;
}

void World::FreeQueued() {
    // Each parent's children are swept once, however many of them go.
    sweptParents.clear();
    for (Node* node : destroyBatch) {
        Node* parent = node->parentNode;
        if (!parent->sweepQueuedChildren) {
            parent->sweepQueuedChildren = true;
            sweptParents.push_back(parent);
        }
    }
    destroyBatch.clear();
    for (Node* parent : sweptParents) {
        parent->sweepQueuedChildren = false;
        // Closes the gaps in place and keeps the order: with the second and fourth of four
        // children marked, the third moves to slot 1 and the list shrinks to 2.
        auto& children = parent->childNodes;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i]->queuedForDestroy) {
                freed.push_back(std::move(children[i]));
            } else {
                if (kept != i) children[kept] = std::move(children[i]);
                ++kept;
            }
        }
        children.resize(kept);
    }
    // Freed once every parent's list is whole again.
    freed.clear();
}

// Frame loop.

void World::RunUpdatePhase() {
    updates.Refresh();
    updates.Walk([](Component& component) {
        if (!component.started) {
            component.started = true;
            component.Start();
            // Start may have switched the component off. The return ends only this visit, and
            // started stays true, so a later visit goes straight to Update.
            if (!component.enableCalled || component.destroyed) return;
        }
        component.Update();
    });
}

void World::RunLateUpdatePhase() {
    updates.Refresh();
    updates.Walk([](Component& component) {
        // A component that joined after this frame's Update phase is already listed here but not
        // started; its first LateUpdate follows its first Update.
        if (component.started) component.LateUpdate();
    });
}

void World::Step(float unscaledDeltaTime) {
    if (unscaledDeltaTime < 0) unscaledDeltaTime = 0;
    frameRunning = true;
    clocks.unscaledDeltaTime = unscaledDeltaTime;
    // Clamped first, then scaled: with a maximum of 0.1 and a scale of 0.5, a step of 0.3 gives
    // 0.05. The unscaled clock still advances by 0.3.
    clocks.deltaTime = std::min(unscaledDeltaTime, clocks.maximumDeltaTime) * clocks.timeScale;
    clocks.unscaledTime += unscaledDeltaTime;
    clocks.time += clocks.deltaTime;
    ++clocks.frameCount;

    if (frameHooks.readInput) frameHooks.readInput();
    if (frameHooks.physicsStep) frameHooks.physicsStep(clocks.deltaTime);
    RunUpdatePhase();
    if (frameHooks.taskPhase) frameHooks.taskPhase();
    RunLateUpdatePhase();
    if (frameHooks.render) frameHooks.render();

    frameRunning = false;
    FlushDestroyed();
    // The frame is over by now, so nodes the reload destroys are freed at once instead of being
    // queued.
    if (reloadRequested) {
        reloadRequested = false;
        if (frameHooks.reloadScene) frameHooks.reloadScene();
    }
}

bool World::RequestSceneReload() {
    // False means that no reload hook is set. Several requests within one frame lead to a single
    // reload at its end.
    if (!frameHooks.reloadScene) return false;
    if (frameRunning) reloadRequested = true;
    else frameHooks.reloadScene();
    return true;
}

}  // namespace engine
