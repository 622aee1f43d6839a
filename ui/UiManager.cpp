/*
 * Brings the interface manager up and down and resolves names to nodes, colours and sprites. Awake
 * publishes the manager, fixes the canvas scale and merges the table fragments into sundries,
 * which the lookups read; before that merge they find only what sundries already held.
 */
#include "ui/UiManager.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Public_Ctrl.h"
#include "ui/InterfaceSounds.h"
#include "ui/InterfaceTables.h"

void UiManager::Awake() {
    instance = this;
    world()->SetService<GameScreens>(this);
    canvasScaler = node()->GetComponent<engine::CanvasScaler>();
    canvas = node()->GetComponent<engine::Canvas>();
    if (canvasScaler) {
        // Scaling by width alone keeps the canvas 1080 units wide on every screen: width in pixels / 1080.
        canvasScaler->referenceResolution = engine::Vector2(1080, 1920);
        canvasScaler->matchWidthOrHeight = 0;
    }
    if (canvas) canvas->Refresh();
    // Emptied first so that the list describes this run alone; a failing fragment is noted and the
    // remaining ones are still tried.
    failedTableFragments.clear();
    for (const std::string& path : tableFragments) {
        if (!LoadInterfaceTable(*this, *node(), path)) failedTableFragments.push_back(path);
    }
    interface_sounds::ClickEveryButtonUnder(*node());
}

void UiManager::OnDestroy() {
    // Cleared only while it still points here, so that destroying an old manager cannot unset a
    // newer one; the service below follows the same rule.
    if (instance == this) instance = nullptr;
    if (GameScreens::Of(world()) == this) world()->SetService<GameScreens>(nullptr);
}

float UiManager::canvasRate() const {
    const engine::Input* input = world() ? world()->GetService<engine::Input>() : nullptr;
    const auto* rect = canvas ? canvas->node()->GetComponent<engine::RectTransform>() : nullptr;
    // Falling back to 1 leaves pixel distances unscaled and avoids a division by zero. Otherwise a
    // 1440 by 2880 pixel screen has a canvas 2160 units high, giving 2160 / 2880 = 0.75.
    if (!input || !rect || input->screenHeight() <= 0) return 1;
    return rect->rect().height() / input->screenHeight();
}

engine::Node* UiManager::Element(std::string_view group, std::string_view item) const {
    return sundries.objectTeam.Get(group, item);
}

engine::Node* UiManager::Child(std::string_view group, std::string_view item, std::string_view child,
                               std::string_view father) const {
    engine::Node* element = Element(group, item);
    return father.empty() ? Public_Ctrl::GetChild(element, child) : Public_Ctrl::GetChild(element, child, father);
}

void UiManager::SortShopList() {
    if (shopScroll) shopScroll->Sort();
}

engine::Color UiManager::Colour(std::string_view name) const { return sundries.colorGroup.Get(name); }

engine::SpriteRef UiManager::Sprite(std::string_view group, std::string_view name) const {
    return sundries.spriteTeam.Get(group, name);
}
