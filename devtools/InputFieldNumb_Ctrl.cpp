#include "devtools/InputFieldNumb_Ctrl.h"

#include "engine/scene/Node.h"
#include "foundation/WholePart.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

void InputFieldNumb_Ctrl::Awake() {
    if (!inputField) inputField = node()->GetComponent<engine::InputField>();
}

bool InputFieldNumb_Ctrl::AddNumb() { return Step(additiveNumb); }

bool InputFieldNumb_Ctrl::SubtractNumb() { return Step(-additiveNumb); }

bool InputFieldNumb_Ctrl::Step(float amount) {
    if (!inputField) return false;
    const std::optional<float> number = ParseFloatCell(inputField->text());
    if (!number) return false;
    const float result = *number + amount;
    // A step past the float range would write "inf", which no later step could read back.
    if (!std::isfinite(result)) return false;
    // The shortest text that reads back as the same float: "2", "1.5", "-0.25".
    inputField->SetText(fmt::format("{}", result));
    return true;
}
