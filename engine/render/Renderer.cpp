#include "engine/render/Renderer.h"

#include "engine/scene/Node.h"

namespace engine {

// The copy's own material starts out unmade, so that its first material() call copies rather than writing
// into the original's instance.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      sharedMaterial(other.sharedMaterial),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder) {}

const MaterialRef& Renderer::material() {
    // Someone assigned another shared material since: that one is copied now.
    if (!ownMaterial || ownMaterial != sharedMaterial) {
        ownMaterial = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>("Default (Instance)");
        sharedMaterial = ownMaterial;
    }
    return ownMaterial;
}

void Renderer::SetMaterial(MaterialRef value) {
    sharedMaterial = std::move(value);
    ownMaterial = sharedMaterial;
}

int Renderer::layer() const { return node()->layer(); }

}  // namespace engine
