/*
 * Collects the parts once on waking, then forwards each on/off value to them.
 */
#include "ui/widgets/Switch_Ctrl.h"

#include "engine/scene/Node.h"
#include "ui/widgets/Switch_Base.h"

#include <algorithm>

void Switch_Ctrl::Awake() {
    std::vector<Switch_Base*> found;
    node()->GetComponentsInChildren<Switch_Base>(found, true);
    for (Switch_Base* part : found) {
        // The search keeps a part already listed in the scene from being added and switched twice.
        if (std::find(switchs.begin(), switchs.end(), part) == switchs.end()) switchs.push_back(part);
    }
}

void Switch_Ctrl::Swich(bool onOff) {
    for (Switch_Base* part : switchs) {
        if (part) part->Switch(onOff);
    }
}
