#pragma once

namespace engine {
class World;
}

// The city as the game manager opens and leaves it. The city implements it (CityMode_Manager) and registers
// itself as the world's CityVisit service while it is awake; a scene without a city has no such service.
class CityVisit {
public:
    virtual ~CityVisit() = default;

    // The world's city, or nullptr when it has none (or for no world).
    static CityVisit* Of(const engine::World* world);

    // Builds the scene of the current city level.
    virtual void RefreshScene() = 0;
    // Opens the city screen and camera.
    virtual void ChangeToCityScene() = 0;
    // Whether the visit being opened was started by the game after a level (it then leads back to the menu).
    virtual void SetAutoReturn(bool isAuto) = 0;
    // The city camera off, as the game's own camera takes over.
    virtual void HideCityCamera() = 0;
    // How many city levels there are to build.
    virtual int SceneCount() const = 0;
    // Whether a build at `cityLevel` shows a new scene; past the last one it shows the last one again.
    bool HasSceneToBuild(int cityLevel) const { return cityLevel <= SceneCount() - 1; }
};
