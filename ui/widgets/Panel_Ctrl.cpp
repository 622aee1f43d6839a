#include "ui/widgets/Panel_Ctrl.h"

#include "engine/scene/Node.h"

void Panel_Ctrl::Start() { Apply(); }

void Panel_Ctrl::Open() {
    activeState = true;
    Apply();
}

void Panel_Ctrl::Cloase() {
    activeState = false;
    Apply();
}

void Panel_Ctrl::Change() {
    activeState = !activeState;
    Apply();
}

void Panel_Ctrl::Apply() {
    // A control may be pressed before the component started: the own object stands in from the first use.
    if (!Panel) Panel = node();
    Panel->SetActive(activeState);
}
