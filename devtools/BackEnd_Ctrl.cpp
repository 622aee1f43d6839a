/*
 * Connects the test panel's controls to the running game. The level, money and experience
 * operations read their text field through WholeNumber, and do nothing when the field is unset,
 * its text gives no whole number or the object they act on is missing. The level shown follows the
 * interface's level event, which Start installs and OnDestroy clears.
 */
#include "devtools/BackEnd_Ctrl.h"

#include "devtools/InputFieldNumb_Ctrl.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "flow/GameManager.h"
#include "foundation/WholePart.h"
#include "player/User_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <string>

void BackEnd_Ctrl::Start() {
    ShowGameLevel();
    if (UiManager* ui = UiManager::instance) {
        ui->gameLevelChangeEvent = [this] { ShowGameLevel(); };
        // Remembered so that OnDestroy clears the event only when this panel set it; without an
        // interface at Start nothing was installed.
        levelEventInstalled = true;
    }
}

void BackEnd_Ctrl::OnDestroy() {
    // The interface may outlive the panel; its level event must not call into a destroyed panel.
    if (levelEventInstalled && UiManager::instance) UiManager::instance->gameLevelChangeEvent.Clear();
}

void BackEnd_Ctrl::ShowGameLevel() {
    const User_Ctrl* user = User_Ctrl::instance;
    if (!user || !levelNumb_Ctrl || !levelNumb_Ctrl->inputField) return;
    // The stored level counts from 0, so a stored 4 is shown as 5; LevelNumbChange undoes the
    // shift.
    levelNumb_Ctrl->inputField->SetText(std::to_string(SaturatingAdd(user->userData.gameLevel, 1)));
}

std::optional<int> BackEnd_Ctrl::WholeNumber(const engine::InputField* field) {
    if (!field) return std::nullopt;
    return ParseIntCell(field->text());
}

void BackEnd_Ctrl::LevelNumbChange() {
    User_Ctrl* user = User_Ctrl::instance;
    const std::optional<int> level = WholeNumber(levelNumb_Ctrl ? levelNumb_Ctrl->inputField : nullptr);
    if (!user || !level) return;
    user->userData.gameLevel = std::max(0, SaturatingAdd(*level, -1));
    user->userData.experience = 0;
    if (UiManager::instance) UiManager::instance->RefreshLevelAndExperience();
}

void BackEnd_Ctrl::GetMoney() {
    const std::optional<int> money = WholeNumber(money_InputField);
    if (GameManager::instance && money) GameManager::instance->GetSkyMoney(*money);
}

void BackEnd_Ctrl::GetExp() {
    const std::optional<int> experience = WholeNumber(Exp_InputField);
    if (GameManager::instance && experience) GameManager::instance->GetViceExperience(*experience);
}

void BackEnd_Ctrl::ResetAllDataAndReloadGame() {
    engine::World* scene = world();
    if (!scene) return;
    // Deleted before the reload is requested, so the stored profile is gone even when the host
    // refuses to reload.
    if (auto* store = scene->GetService<engine::KeyValueStore>()) store->DeleteKey("userData");
    if (!scene->RequestSceneReload()) {
        engine::Debug::LogWarning("The profile was deleted, but this host cannot reload the scene: restart the game.");
    }
}
