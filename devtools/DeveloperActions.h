#pragma once

#include "engine/input/Input.h"

#include <array>
#include <span>

class GameManager;
class Mode_Base;
class UiManager;
class Unit_Ctrl;
class User_Ctrl;

// The parts of the running game an action may need besides the game manager; each action names its own, and it
// runs only while all of them are present.
struct DeveloperNeeds {
    bool mode = false;
    bool ui = false;
    bool profile = false;
    bool fighter = false;
};

// What the developer actions work on, looked up once per frame or per panel draw; any part may be missing.
struct DeveloperTarget {
    GameManager& game;
    Mode_Base* mode = nullptr;
    UiManager* ui = nullptr;
    User_Ctrl* user = nullptr;
    Unit_Ctrl* fighter = nullptr;

    bool Has(const DeveloperNeeds& needs) const;
};

// One developer action: the label of its button in the developer panel, the keys that run it (KeyCode::None
// fills an unused place), what it needs, and the action itself, which may rely on every part it needs.
struct DeveloperAction {
    const char* label;
    std::array<engine::KeyCode, 2> keys;
    DeveloperNeeds needs;
    void (*run)(const DeveloperTarget& target);
};

// The one table of the developer's shortcuts, read by the per-frame key check and by the developer panel so
// that the two always offer the same actions. A phone has no keyboard; the panel reaches them on a desktop
// without one too. Nothing here allocates unless an action itself does.
class DeveloperActions {
public:
    // In the order the key check runs them.
    static std::span<const DeveloperAction> All();

    static DeveloperTarget TargetOf(GameManager& game);

    // Whether one of the action's keys went down in this frame.
    static bool Pressed(const DeveloperAction& action, const engine::Input& input);

    // Runs the action when its needs are present on `target`; false when one is missing and nothing ran.
    static bool Run(const DeveloperAction& action, const DeveloperTarget& target);

    // The game manager's developer keys (GameManager::developerKeys): each action one of whose keys went down in
    // this frame, in the table's order, while what it needs is there.
    static void RunPressedKeys(GameManager& game);
};
