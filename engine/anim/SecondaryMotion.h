#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine {

class Node;

// Lets a chain of bones trail behind the motion of its root: each bone's tip is a point pulled towards where the
// pose puts it by a spring (`stiffness`, per second squared) and slowed by `damping` (per second), and the bone
// turns to point at it. The chain runs from `root` (this node when not set) through each bone's first child.
//
// When it runs: in LateUpdate, on the world's scaled clock, after an animator that sits before it on the same
// node has posed the bones. It starts from the pose each frame (its own turn of the previous frame is taken off
// when nobody else wrote the bone), so it never drifts. Deterministic: the same frames give the same result.
//
// Switched off by disabling it: the bones go back to their pose and the springs start at rest next time.
class SecondaryMotion : public Component {
public:
    SecondaryMotion() = default;
    // A copy keeps the authored values and builds its own chain.
    SecondaryMotion(const SecondaryMotion& other);

    Node* root = nullptr;
    float stiffness = 120;
    float damping = 12;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("root", root);
        v("stiffness", stiffness);
        v("damping", damping);
    }

private:
    // One bone of the chain and the simulated tip of the bone it leads to.
    struct Link {
        Node* bone = nullptr;
        Node* tip = nullptr;
        Quaternion posed{1, 0, 0, 0};    // the bone's local rotation before this component turned it
        Quaternion written{1, 0, 0, 0};  // what this component wrote last
        Vector3 position{0, 0, 0};
        Vector3 velocity{0, 0, 0};
        bool hasWritten = false;
    };

    void BuildChain();
    void RestorePose();

    std::vector<Link> links;
    bool settled = false;  // false: the next frame puts the tips where the pose has them, at rest
};

}  // namespace engine
