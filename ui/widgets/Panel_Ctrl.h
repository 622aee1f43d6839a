#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

// Opens, closes and toggles a panel object from interface controls.
class Panel_Ctrl : public engine::Component {
public:
    // The panel; its own object when not set.
    engine::Node* Panel = nullptr;
    // Whether the panel is open; applied when the component starts.
    bool activeState = true;

    void Start() override;
    void Open();
    void Cloase();
    void Change();

    template <class V>
    void Fields(V& v) {
        v("Panel", Panel);
        v("activeState", activeState);
    }

private:
    void Apply();
};
