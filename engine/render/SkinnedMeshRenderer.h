#pragma once

#include "engine/render/MeshRenderer.h"

#include <vector>

namespace engine {

class Node;

// A mesh bent by a skeleton: the back end moves each vertex with the bones it is bound to. The animator moves
// the bone nodes; this component only names them. Copies point at the copied skeleton (Instantiate remaps the
// references when the bones are inside the copied subtree).
class SkinnedMeshRenderer : public MeshRenderer {
public:
    Node* rootBone = nullptr;
    std::vector<Node*> bones;  // in the order of the mesh's bone weights

    template <class V>
    void Fields(V& v) {
        MeshRenderer::Fields(v);
        v("rootBone", rootBone);
        v("bones", bones);
    }
};

}  // namespace engine
