/*
 * Enters the developer tools in the component registry under their names, with the methods that
 * panel controls call by name, and hands the game manager its shortcut handler.
 */
#include "devtools/RegisterDevtoolsComponents.h"

#include "devtools/BackEnd_Ctrl.h"
#include "devtools/CJ_build.h"
#include "devtools/DeveloperActions.h"
#include "devtools/InputFieldNumb_Ctrl.h"
#include "devtools/Sprite_shadows.h"
#include "devtools/ceshi.h"
#include "engine/scene/ComponentRegistry.h"
#include "flow/GameManager.h"

void RegisterDevtoolsComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<BackEnd_Ctrl>("BackEnd_Ctrl")
        .Method("LevelNumbChange", &BackEnd_Ctrl::LevelNumbChange)
        .Method("GetMoney", &BackEnd_Ctrl::GetMoney)
        .Method("GetExp", &BackEnd_Ctrl::GetExp)
        .Method("ResetAllDataAndReloadGame", &BackEnd_Ctrl::ResetAllDataAndReloadGame)
        .Method("ModeToggleDefault", &BackEnd_Ctrl::ModeToggleDefault)
        .Method("ModeToggleGood", &BackEnd_Ctrl::ModeToggleGood)
        .Method("ModeTogglePerfect", &BackEnd_Ctrl::ModeTogglePerfect);
    // The step buttons ignore whether the step took.
    engine::ComponentType& steps = registry.Register<InputFieldNumb_Ctrl>("InputFieldNumb_Ctrl");
    // AddNumb and SubtractNumb return bool, so small wrappers drop the result. The static_cast
    // checks nothing at run time: these entries may be called only on an InputFieldNumb_Ctrl.
    steps.methods["AddNumb"] = [](engine::Component& c) { static_cast<InputFieldNumb_Ctrl&>(c).AddNumb(); };
    steps.methods["SubtractNumb"] = [](engine::Component& c) { static_cast<InputFieldNumb_Ctrl&>(c).SubtractNumb(); };
    registry.Register<CJ_build>("CJ_build");
    registry.Register<Sprite_shadows>("Sprite_shadows");
    registry.Register<ceshi>("ceshi");
    // The game manager reaches the shortcuts through this function pointer, so its own code need
    // not name DeveloperActions.
    GameManager::developerKeys = &DeveloperActions::RunPressedKeys;
}
