#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/InputField.h"

// Two step buttons beside a number field: each press adds or subtracts `additiveNumb` to the number in the field.
class InputFieldNumb_Ctrl : public engine::Component {
public:
    engine::InputField* inputField = nullptr;
    float additiveNumb = 1;

    // A field left unset is the text field of this component's own node.
    void Awake() override;

    // Writes the field's number plus / minus `additiveNumb` back as decimal text with "." as the point. A text
    // that is not a number leaves the field as it is; false then (and without a field).
    bool AddNumb();
    bool SubtractNumb();

    template <class V>
    void Fields(V& v) {
        v("inputField", inputField);
        v("additiveNumb", additiveNumb);
    }

private:
    bool Step(float amount);
};
