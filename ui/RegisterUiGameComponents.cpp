/*
 * Ties the type names that scene files use to the interface's C++ classes, through the engine's
 * one shared registry. Each statement registers a type and chains onto it what else can be reached
 * by string: the class's static instance pointer or selected methods. No component is created
 * here.
 */
#include "ui/RegisterUiGameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "ui/Localization_Ctrl.h"
#include "ui/Localization_Text.h"
#include "ui/ModeHints.h"
#include "ui/UiManager.h"
#include "ui/widgets/BasePanel.h"
#include "ui/widgets/ButtonData.h"
#include "ui/widgets/ImageBase.h"
#include "ui/widgets/Panel_Ctrl.h"
#include "ui/widgets/RatePanel.h"
#include "ui/widgets/ReverseMaskedImage.h"
#include "ui/widgets/Scroll_Ctrl.h"
#include "ui/widgets/Switch_Ctrl.h"
#include "ui/widgets/Switch_Image.h"
#include "ui/widgets/Switch_Text.h"

void RegisterUiGameComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<Localization_Ctrl>("Localization_Ctrl")
        .Singleton(Localization_Ctrl::instance)
        .Method("AllTextInit", &Localization_Ctrl::AllTextInit);
    registry.Register<Localization_Text>("Localization_Text").Method("Init", &Localization_Text::Init);
    registry.Register<Scroll_Ctrl>("Scroll_Ctrl").Method("Sort", &Scroll_Ctrl::Sort);
    registry.Register<Switch_Ctrl>("Switch_Ctrl");
    registry.Register<Switch_Image>("Switch_Image");
    registry.Register<Switch_Text>("Switch_Text");
    registry.Register<ButtonData>("ButtonData")
        .Method("ChangeSliderOnOff", &ButtonData::ChangeSliderOnOff)
        .Method("Click", &ButtonData::Click);
    // The compiler does not tie a string to its member: renaming Cloase in C++ leaves the string
    // "Cloase" as it is, while changing the string cuts off whatever refers to the method by that
    // name.
    registry.Register<Panel_Ctrl>("Panel_Ctrl")
        .Method("Open", &Panel_Ctrl::Open)
        .Method("Cloase", &Panel_Ctrl::Cloase)
        .Method("Change", &Panel_Ctrl::Change);
    registry.Register<BasePanel>("BasePanel").Method("OnBackPanel", &BasePanel::OnBackPanel);
    registry.Register<RatePanel>("RatePanel")
        .Method("OnClose", &RatePanel::OnClose)
        .Method("AfterRate", &RatePanel::AfterRate)
        .Method("OnBackPanel", &RatePanel::OnBackPanel);
    registry.Register<ImageBase>("ImageBase");
    // Only these three popup operations get a string name here; ShowPopup and HideAllPopupWindows
    // do not.
    registry.Register<UiManager>("UiManager")
        .Singleton(UiManager::instance)
        .Method("OpenPopup", &UiManager::OpenPopup)
        .Method("InserPopup", &UiManager::InserPopup)
        .Method("ClosePopup", &UiManager::ClosePopup);
    registry.Register<ReverseMaskedImage>("ReverseMaskedImage");
    // No method is named, since OnLevelStart is driven by the game manager's event.
    registry.Register<ModeHints>("ModeHints").Singleton(ModeHints::instance);
}
