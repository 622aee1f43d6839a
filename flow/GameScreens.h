#pragma once

#include "foundation/Events.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class World;
}  // namespace engine

// The interface as the game manager and the statistics drive it through a level: its screens and cards, the
// counters, the upgrade buttons and the experience bar. The interface implements it (UiManager) and registers
// itself as the world's GameScreens service while it is awake, so this folder never needs the interface's own
// headers; with no interface in the scene the service is missing and what would be shown is skipped.
class GameScreens {
public:
    virtual ~GameScreens() = default;

    // The world's interface, or nullptr when it has none (or for no world).
    static GameScreens* Of(const engine::World* world);

    // Start-up of the interface, once, when the game manager starts.
    virtual void Init() = 0;

    // An element of the interface's tables by group and item, and a descendant of one by name; nullptr when the
    // assets lack it.
    virtual engine::Node* Element(std::string_view group, std::string_view item) const = 0;
    virtual engine::Node* Child(std::string_view group, std::string_view item, std::string_view child,
                                std::string_view father = {}) const = 0;

    // Screens and cards.
    virtual engine::Node* HideAllPanelExceptTarget(const std::vector<std::string>& names) = 0;
    virtual void BlackAnime(float value_0, float time_0, float waitTime, float value_1, float time_1) = 0;
    virtual void SetTopPanel(std::string_view name) = 0;
    virtual void ShowSettlementCase(bool result, int money, int diamond) = 0;
    virtual void HideMultipleMoneyButton() = 0;
    virtual void RefreshChangeCityModeButton(bool Switch) = 0;
    // Puts the shop list back in its order.
    virtual void SortShopList() = 0;

    // Counters.
    virtual void ChangeMoneyCase(int value) = 0;
    virtual void ChangeMoneyPerformance(int value, float time) = 0;
    virtual void ChangeDiamondPerformance(int value, float time) = 0;
    virtual void PlayCoinParticle() = 0;
    virtual void PlayDiamondParticle() = 0;

    // Upgrade buttons.
    virtual void FigureButtonForcus() = 0;
    virtual void HelmetButtonForcus() = 0;
    virtual void GloveButtonForcus() = 0;
    virtual void FigureBottonHoming() = 0;
    virtual void HelmetBottonHoming() = 0;
    virtual void GloveBottonHoming() = 0;

    // The level label and the experience bar.
    virtual void SetLevel(int level) = 0;
    virtual void ChangeExperience(int initValue, int targetValue, int maxValue, float time) = 0;
    virtual void ChangeViceExperience(int initValue, int targetValue, int maxValue, bool havePerformance,
                                      float time) = 0;
    // While the bar drains in the body show, experience icons leave its shrinking end; Stop ends the trail.
    virtual void StartExperienceIconTrail() = 0;
    virtual void StopExperienceIconTrail() = 0;
    // Runs `hook` when the running experience fill has ended (see ChangeExperience), in place of any earlier one.
    virtual void OnExperienceFinish(VoidEvent hook) = 0;
};
