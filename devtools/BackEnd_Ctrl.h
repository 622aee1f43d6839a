#pragma once

#include "devtools/InputFieldNumb_Ctrl.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"

#include <optional>

// The back-end panel for testing: it sets the level, adds money or experience and wipes the profile.
// Each operation is bound to one control of the panel.
class BackEnd_Ctrl : public engine::Component {
public:
    InputFieldNumb_Ctrl* levelNumb_Ctrl = nullptr;
    engine::InputField* money_InputField = nullptr;
    engine::InputField* Exp_InputField = nullptr;
    // The toggles choose nothing yet; their handlers are bound so the panel's controls have a target.
    engine::Node* modeToggleGroup = nullptr;

    // Shows the level being played (1-based) and keeps showing it as won levels advance it.
    void Start() override;
    void OnDestroy() override;

    // The profile's level becomes the field's number − 1 (at least 0, so the level table is never read before
    // its first row) with no experience; the next save stores it. A field without a whole number changes
    // nothing.
    void LevelNumbChange();
    // The money field's amount rains from the sky and is credited.
    void GetMoney();
    // The experience field's amount joins the experience shown during the level.
    void GetExp();
    // Deletes the stored profile and loads the first scene again, so the game starts as for a first-time player.
    void ResetAllDataAndReloadGame();

    void ModeToggleDefault() {}
    void ModeToggleGood() {}
    void ModeTogglePerfect() {}

    template <class V>
    void Fields(V& v) {
        v("levelNumb_Ctrl", levelNumb_Ctrl);
        v("money_InputField", money_InputField);
        v("Exp_InputField", Exp_InputField);
        v("modeToggleGroup", modeToggleGroup);
    }

private:
    void ShowGameLevel();
    static std::optional<int> WholeNumber(const engine::InputField* field);

    bool levelEventInstalled = false;
};
