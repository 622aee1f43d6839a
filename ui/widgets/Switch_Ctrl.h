#pragma once

#include "engine/scene/Component.h"
#include "ui/widgets/Switch_Base.h"

#include <vector>

// Switches every on/off part of a control at once (the upgrade buttons' affordable and unaffordable looks).
class Switch_Ctrl : public engine::Component {
public:
    // Parts listed in the scene come first; when the control wakes, every part on its object and below
    // (inactive ones included) that is not listed yet is appended.
    std::vector<Switch_Base*> switchs;

    void Awake() override;
    // Switches every part, in list order.
    void Swich(bool onOff);

    template <class V>
    void Fields(V& v) {
        v("switchs", switchs);
    }
};
