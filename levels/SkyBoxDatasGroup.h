#pragma once

#include "engine/render/Material.h"

#include <vector>

// One sky of a scene: shown alone across a height span of `maxValue`, then blending towards the next sky across
// the following `nextValue`.
struct SkyBoxData {
    engine::MaterialRef skyBox;
    float maxValue = 0;
    float nextValue = 0;

    template <class V>
    void Fields(V& v) {
        v("skyBox", skyBox);
        v("maxValue", maxValue);
        v("nextValue", nextValue);
    }
};

// The skies of a scene by camera height. Entry k covers the heights from S(k) to below S(k + 1), with S(0) = 0
// and S(k + 1) = S(k) + maxValue + nextValue of entry k.
struct SkyBoxDatasGroup {
    std::vector<SkyBoxData> skyBoxDatas;

    // The sky for a height: nullptr for no entries; entry 0 for negative heights, the last entry for every
    // height beyond the table.
    engine::MaterialRef GetSkyBox(float value) const;

    // How far a height has blended from its entry's sky towards the next one: negative inside the entry's own
    // span, 0 to 1 across its blending span, unclamped. 0 for an empty table; 1 for heights outside the table
    // (beyond its end, or negative). An entry with no blending span gives 0 (no blend) instead of dividing by 0.
    float GetBlend(float value) const;

    template <class V>
    void Fields(V& v) {
        v("skyBoxDatas", skyBoxDatas);
    }
};
