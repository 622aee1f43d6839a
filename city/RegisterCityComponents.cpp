#include "city/RegisterCityComponents.h"

#include "city/CityCamera_Ctrl.h"
#include "city/CityMode_Manager.h"
#include "engine/scene/ComponentRegistry.h"

void RegisterCityComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    // The city screen's buttons. Its menu button is bound without an argument: leaving by hand is never an
    // automatic return.
    engine::ComponentType& city = registry.Register<CityMode_Manager>("CityMode_Manager")
                                      .Singleton(CityMode_Manager::instance)
                                      .Method("CitySceneLevelUpButton", &CityMode_Manager::CitySceneLevelUpButton)
                                      .Method("ReturnToMenu", &CityMode_Manager::ReturnToMenu);
    city.methods["ReturnToMenu"] = [](engine::Component& c) { static_cast<CityMode_Manager&>(c).ReturnToMenu(false); };
    registry.Register<CityCamera_Ctrl>("CityCamera_Ctrl").Singleton(CityCamera_Ctrl::instance);
}
