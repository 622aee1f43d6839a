#pragma once

#include "engine/core/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a mesh at its node's placement with its material. Nothing is drawn without a mesh.
class MeshRenderer : public Renderer {
public:
    MeshRef mesh;

    // The world-space box around the mesh as placed by the node (its centre alone without a mesh).
    Bounds worldBounds() const;

    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("mesh", mesh);
    }
};

}  // namespace engine
