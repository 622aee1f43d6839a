/*
 * Picks the material an image under masks is drawn with and caches it. Enabling the image only
 * marks its depth as stale; the next GetModifiedMaterial works the depth out and builds a new
 * stencil material if the depth or the base has changed.
 */
#include "ui/widgets/ReverseMaskedImage.h"

#include "engine/scene/Node.h"
#include "engine/ui/Mask.h"

void ReverseMaskedImage::OnEnable() { stencilDirty = true; }

engine::MaterialRef ReverseMaskedImage::GetModifiedMaterial(const engine::MaterialRef& baseMaterial) {
    if (stencilDirty) {
        stencilDepth = maskable ? engine::Mask::StencilDepth(*node()) : 0;
        stencilDirty = false;
    }
    // Looked up on every call, so switching the object's own mask on or off needs no
    // RecalculateMasking.
    const engine::Mask* ownMask = node()->GetComponent<engine::Mask>();
    if (stencilDepth == 0 || (ownMask && ownMask->isActiveAndEnabled())) {
        maskMaterial = nullptr;
        stencilFor = -1;
        stencilBase = nullptr;
        return baseMaterial;
    }
    if (!maskMaterial || stencilFor != stencilDepth || stencilBase != baseMaterial.get()) {
        // One bit per mask level: depth 2 gives (1 << 2) - 1 = 3.
        const int bits = (1 << stencilDepth) - 1;
        // Cloning keeps the stencil settings out of the base material, which other images may
        // share.
        auto stencil = baseMaterial ? baseMaterial->Clone() : std::make_shared<engine::Material>("UI Stencil");
        stencil->SetFloat("_Stencil", static_cast<float>(bits));
        stencil->SetFloat("_StencilReadMask", static_cast<float>(bits));
        stencil->SetFloat("_StencilWriteMask", 0);
        stencil->SetFloat("_StencilOp", kStencilOpKeep);
        stencil->SetFloat("_StencilComp", kCompareEqual);
        stencil->SetFloat("_ColorMask", kColorWriteAll);
        maskMaterial = std::move(stencil);
        stencilFor = stencilDepth;
        stencilBase = baseMaterial.get();
    }
    return maskMaterial;
}
