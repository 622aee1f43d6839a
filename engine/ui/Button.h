#pragma once

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A push button. A click is a pointer that goes down and up over the button (the event system decides it);
// it runs `onClick` when the button is interactable, and does nothing otherwise. Scene files bind the click to
// named operations: "onClick": [{"target": "GameManager", "method": "GameManager.StartGame"}].
class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    // Clicks the button as a pointer would: nothing happens unless it is interactable.
    void Press();

    void OnPointerClick(const PointerEventData& pointer) override;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("onClick", onClick);
    }
};

}  // namespace engine
