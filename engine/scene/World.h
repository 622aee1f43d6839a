#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Node.h"
#include "engine/scene/UpdateList.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// Work that back ends and engine systems plug into the frame, in this order:
// read input → physics → Update of every component → tasks → LateUpdate → render → deferred destruction.
struct FrameHooks {
    std::function<void()> readInput;
    std::function<void(float deltaTime)> physicsStep;
    std::function<void()> taskPhase;
    std::function<void()> render;
    // Set by a host that can load its scene again: runs after the frame that asked for it, once everything
    // destroyed in that frame is gone.
    std::function<void()> reloadScene;
};

// Owns a scene: its nodes, the components' lifecycle and update order, the clocks and the frame loop.
// A world has two roots: the scene root (active; everything in play lives under it) and the template root
// (inactive; loaded prefabs and other templates wait there and never receive lifecycle hooks).
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Node* root() const { return sceneRoot.get(); }
    Node* templates() const { return templateRoot.get(); }

    // A new node under `parent` (nullptr: the scene root), active, at the parent's origin.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // A deep copy of `original` and its components under `parent` (nullptr: the scene root), keeping the
    // original's local transform. References held by copied components that point into the original subtree
    // point into the copy; other references are kept. Hooks run once the copy is complete.
    Node* Instantiate(const Node& original, Node* parent = nullptr);
    Node* Instantiate(const Node& original, const Vector3& position, const Quaternion& rotation, Node* parent);
    // Destroys the node and its subtree at the end of the frame (at once when no frame is running).
    void Destroy(Node* node);

    // Runs one frame of `unscaledDeltaTime` real seconds.
    void Step(float unscaledDeltaTime);
    bool inFrame() const { return frameRunning; }
    // The components the last Update or LateUpdate phase looked at: the ones active and enabled then.
    std::size_t updateListSize() const { return updates.size(); }
    // Asks the host to load the scene again after this frame (at once when no frame is running); false, and
    // nothing happens, when the host set no reloadScene hook.
    bool RequestSceneReload();

    Time& time() { return clocks; }
    const Time& time() const { return clocks; }
    void SetTimeScale(float scale) { clocks.timeScale = scale < 0 ? 0 : scale; }
    void SetTargetFrameRate(int fps) { clocks.targetFrameRate = fps; }
    FrameHooks& hooks() { return frameHooks; }

    // The one generator every draw of the game comes from. The world owns one, seeded 0; the host seeds it
    // (`--seed`) so that a seed replays the same game. SetRandom lends another generator for a while (tests that
    // replay a sequence, the watched bot's own draws); nullptr gives the world's own back.
    Random& random() { return *randomSource; }
    void SetRandom(Random* lent) { randomSource = lent ? lent : &ownRandom; }

    // Services of the back end (input, audio, store, ...), looked up by type; nullptr when none is set.
    template <class T>
    void SetService(T* service) {
        services[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* GetService() const {
        auto it = services.find(std::type_index(typeid(T)));
        return it == services.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    friend class Node;
    friend class Component;

    bool IsActiveRoot(const Node& node) const { return &node == sceneRoot.get(); }
    void Activate(Component& component);
    // Turns the component's OnEnable / OnDisable state on or off and tells the update list.
    void SwitchOn(Component& component);
    void SwitchOff(Component& component);
    void RunUpdatePhase();
    void RunLateUpdatePhase();
    void FlushDestroyed();
    void DestroyNow(Node& node);
    // OnDisable and OnDestroy of the subtree's components, which then leave the update list.
    void RunDestroyHooks(Node& node);
    // Frees the queued nodes of `destroyBatch`.
    void FreeQueued();
    Node* CopyTree(const Node& source, Node& parent, std::unordered_map<const void*, void*>& copies,
                   std::vector<Component*>& copiedComponents);

    std::unique_ptr<Node> sceneRoot;
    std::unique_ptr<Node> templateRoot;
    Time clocks;
    FrameHooks frameHooks;
    bool frameRunning = false;
    bool reloadRequested = false;
    bool flushingDestroyed = false;
    UpdateList updates;
    // Nodes destroyed during the frame, each marked queuedForDestroy; freed once it ends.
    std::vector<Node*> pendingDestroy;
    // Kept for their capacity.
    std::vector<Node*> destroyBatch;
    std::vector<Node*> sweptParents;
    std::vector<std::unique_ptr<Node>> freed;
    std::unordered_map<std::type_index, void*> services;
    Random ownRandom;
    Random* randomSource = &ownRandom;
};

}  // namespace engine
