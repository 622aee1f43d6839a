#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// What every drawn thing shares: its material, shadows, draw order and layer. The back end draws enabled
// renderers on active nodes whose layer the camera draws; a disabled renderer is simply not drawn.
//
// Materials: `sharedMaterial` may be shared with other renderers (writing to it changes them all). `material()`
// gives this renderer its own copy on first use and returns that copy from then on, until another material is
// assigned. A copied renderer (Instantiate) shares the original's material until it asks for its own.
class Renderer : public Component {
public:
    MaterialRef sharedMaterial;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;  // among transparent things, higher draws later (on top)

    // This renderer's own material, copied from the shared one the first time it is asked for (a plain
    // material when there is none).
    const MaterialRef& material();
    // Makes `value` this renderer's material without copying it; later material() calls return it as it is.
    void SetMaterial(MaterialRef value);
    // The layer of the node, which decides which cameras draw it.
    int layer() const;

    template <class V>
    void Fields(V& v) {
        v("material", sharedMaterial);
        v("shadowCastingMode", shadowCastingMode);
        v("receiveShadows", receiveShadows);
        v("sortingOrder", sortingOrder);
    }

protected:
    Renderer() = default;
    Renderer(const Renderer& other);

private:
    MaterialRef ownMaterial;  // the copy material() made or the material SetMaterial gave
};

}  // namespace engine
