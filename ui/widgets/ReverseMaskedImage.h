#pragma once

#include "engine/render/Material.h"
#include "engine/ui/Image.h"

// An image that draws through the stencil left by the masks above it: inside a reverse mask's dark overlay it
// shows where the stencil holds its depth, so the hole stays clear.
//
// The stencil depth of its place (the active masks above it up to its root canvas; 0 when it is not maskable)
// is worked out again after it was enabled or RecalculateMasking was called. At depth 0, or when its own object
// carries an active mask (which then draws the stencil itself), it draws with `material`; otherwise with a
// stencil material of its own: reference and read mask (1 << depth) − 1, keep the stencil, compare equal, write
// every colour channel, write mask 0. A new stencil material replaces the previous one.
class ReverseMaskedImage : public engine::Image {
public:
    // Values of the stencil material's properties, as the renderer's stencil state reads them.
    static constexpr float kStencilOpKeep = 0;
    static constexpr float kCompareEqual = 3;
    static constexpr float kColorWriteAll = 15;

    // The base material; none draws with the interface's default material.
    engine::MaterialRef material;

    void OnEnable() override;
    void RecalculateMasking() { stencilDirty = true; }

    // The material to draw `baseMaterial` with at the image's place under masks.
    engine::MaterialRef GetModifiedMaterial(const engine::MaterialRef& baseMaterial);
    engine::MaterialRef materialForRendering() { return GetModifiedMaterial(material); }
    // The stencil depth as last worked out.
    int stencilValue() const { return stencilDepth; }

    template <class V>
    void Fields(V& v) {
        engine::Image::Fields(v);
        v("material", material);
    }

private:
    bool stencilDirty = true;
    int stencilDepth = 0;
    // What maskMaterial was made for.
    int stencilFor = -1;
    const engine::Material* stencilBase = nullptr;
    engine::MaterialRef maskMaterial;
};
