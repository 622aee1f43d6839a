// Upgrades of the game manager: buying body, helmet and glove levels, their shows (the part turns black, the
// camera flies close and shakes, the new model appears), and banking the experience of a level into player levels.

#include "flow/GameManager.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "flow/GameScreens.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBankingLock = "GetRealExperience";

Unit_Ctrl* Fighter() { return Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr; }

engine::Node* FigureOf(const Unit_Ctrl* unit) { return unit && unit->figure_An ? unit->figure_An->node() : nullptr; }

engine::Vector3 FighterPosition() {
    const Unit_Ctrl* unit = Fighter();
    return unit ? unit->node()->position() : engine::Vector3(0, 0, 0);
}

// A camera stand as a place in the world: stands are offsets from the fighter.
engine::Vector3 StandPosition(std::string_view stand) {
    const engine::Vector3 offset =
        Camera_Ctrl::instance ? Camera_Ctrl::instance->cameraStands[stand] : engine::Vector3(0, 0, 0);
    return FighterPosition() + offset;
}

void SetFighterId(int value) {
    const Unit_Ctrl* unit = Fighter();
    if (unit && unit->figure_An) unit->figure_An->SetInteger("id", value);
}

void ShakeCamera() {
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->Shake(0.64f, 0.016f, 16);
}

// One second of game time: the camera starts two thirds of the way from the close-up `stand` toward the menu
// view, reaches the close-up after 0.4 s and holds there; then `end`.
void FlyCameraTo(std::string_view stand, VoidEvent end) {
    const std::string closeUp(stand);
    Public_Ctrl::Instance->KeepTimeDoing(
        1, TaskTime::Game, "",
        [closeUp](float remaining) {
            REQUIRE_OR_RETURN(Camera_Ctrl::instance);
            const float t = std::clamp((remaining - 0.6f) / 0.6f, 0.0f, 1.0f);
            const engine::Vector3 from = StandPosition(closeUp);
            Camera_Ctrl::instance->pos = from + (StandPosition("Menu") - from) * t;
        },
        std::move(end));
}

void BackToMenuView() {
    if (Camera_Ctrl::instance) Camera_Ctrl::instance->pos = StandPosition("Menu");
}

// The silhouette of a show: every renderer of kind R under `part` wears `silhouette`, trails excepted.
template <class R>
void Blacken(engine::Node* part, const engine::MaterialRef& silhouette) {
    if (!part) return;
    std::vector<R*> renderers;
    part->GetComponentsInChildren(renderers);
    for (R* renderer : renderers) {
        if (dynamic_cast<engine::TrailRenderer*>(renderer)) continue;
        renderer->sharedMaterial = silhouette;
    }
}

// Raises every level the experience pays for beyond the next one, which is left for the body show.
void RaiseAllButOneLevel(User_Ctrl& user) {
    while (user.JudgeUpLevel()) {
        const std::int64_t left = std::int64_t{user.userData.experience} - user.currentExperienceLimit();
        const int nextLimit = user.LevelExperienceLimit(SaturatingAdd(user.userData.userLevel, 1));
        if (nextLimit <= 0 || left < nextLimit) return;
        user.JudgeUpLevelAndUp();
    }
}

// The hook a run of the upgrade show calls, copied first: the hook may be cleared while it runs.
void RunFinishHook(const GameManager& game) {
    const VoidEvent finished = game.finishreFreshModelEvent;
    finished();
}

// After a bought upgrade: every screen hides, so no second upgrade can start during the show; a second after the
// show the button goes home and the game returns to the menu.
void EndUpgradeAtMenu(GameManager& game, void (GameScreens::*homing)()) {
    if (GameScreens* screens = GameScreens::Of(game.world())) screens->HideAllPanelExceptTarget({""});
    GameManager* owner = &game;
    game.finishreFreshModelEvent = [owner, homing] {
        Public_Ctrl::Instance->WaitTimeToDo(1, TaskTime::Game, "", [owner, homing] {
            if (GameScreens* screens = GameScreens::Of(owner->world())) (screens->*homing)();
            owner->ReturnToMenu();
            owner->finishreFreshModelEvent.Clear();
            SetFighterId(0);
        });
    };
}

// The helmet and glove shows: the worn part turns black, the camera flies to it and shakes, then the part of
// the profile's level is put on.
void RefreshPartPerformance(GameManager& game, int index, bool helmet) {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user && Public_Ctrl::Instance);
    int& level = helmet ? user->userData.helmetLevel : user->userData.gloveLevel;
    if (index >= 0) level = index;
    SetFighterId(helmet ? -2 : -3);
    if (Unit_Ctrl* unit = Fighter())
        Blacken<engine::MeshRenderer>(helmet ? unit->forehead() : unit->palm(), game.blackMaterial);
    ShakeCamera();

    FlyCameraTo(helmet ? "HelmetLevelUp" : "GloveLevelUp", [owner = &game, helmet] {
        Public_Ctrl::Instance->WaitTimeToDo(1, TaskTime::Real, helmet ? "ChangeHelmetParticle" : "ChangeGloveParticle",
                                            [] { BackToMenuView(); });
        User_Ctrl* profile = User_Ctrl::instance;
        if (!profile) return;
        profile->userForce = Formula_Data::GetUnitLevelDamage(profile->allLevel());
        if (helmet) owner->SetPlayerHelmet(profile->userData.helmetLevel);
        else owner->SetPlayerGlove(profile->userData.gloveLevel);
        RunFinishHook(*owner);
    });
}

}  // namespace

void GameManager::PayMoneyUpLevel() {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user && Shop_Ctrl::instance);
    const bool paid = user->AddMoney(-Shop_Ctrl::instance->UserLevelPrice(), VoidEvent([this] {
        UpLevelAndRefreshFigure();
        levelUnUpRoundCount = 0;
    }),
                                     false, "");
    if (paid) EndUpgradeAtMenu(*this, &GameScreens::FigureBottonHoming);
}

void GameManager::PayMoneyHelmetUpLevel() {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user && Shop_Ctrl::instance);
    const bool paid = user->AddMoney(-Shop_Ctrl::instance->OtherLevelPrice(), VoidEvent([this, user] {
        user->userData.helmetLevel = SaturatingAdd(user->userData.helmetLevel, 1);
        levelUnUpRoundCount = 0;
    }),
                                     false, "");
    if (!paid) return;
    RefreshHelmetPerformance(-1);
    EndUpgradeAtMenu(*this, &GameScreens::HelmetBottonHoming);
}

void GameManager::PayMoneyGloveUpLevel() {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user && Shop_Ctrl::instance);
    const bool paid = user->AddMoney(-Shop_Ctrl::instance->OtherLevelPrice(), VoidEvent([this, user] {
        user->userData.gloveLevel = SaturatingAdd(user->userData.gloveLevel, 1);
        levelUnUpRoundCount = 0;
    }),
                                     false, "");
    if (!paid) return;
    RefreshGlovePerformance(-1);
    EndUpgradeAtMenu(*this, &GameScreens::GloveBottonHoming);
}

void GameManager::UpLevelAndRefreshFigure() {
    if (User_Ctrl* user = User_Ctrl::instance) {
        if (user->userData.experience < user->currentExperienceLimit()) user->ChangeExp(user->currentExperienceLimit());
    }
    RefreshFigurePerformance();
}

void GameManager::RefreshFigurePerformance() {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user);
    const int oldLimit = user->currentExperienceLimit();
    if (!user->JudgeUpLevel()) {
        ReleaseSettlement(kBankingLock);
        return;
    }
    REQUIRE_OR_RETURN(Public_Ctrl::Instance);
    GameScreens* ui = GameScreens::Of(world());

    // The old bar drains while the icons leave it; the level goes up at once.
    if (ui) {
        ui->StartExperienceIconTrail();
        ui->ChangeExperience(oldLimit, 0, oldLimit, 2);
    }
    user->JudgeUpLevelAndUp();
    // A level once risen stays risen, whatever ends the session.
    user->Save();
    if (ui) {
        ui->SetLevel(user->userData.userLevel);
        ui->ChangeViceExperience(0, user->userData.experience, user->currentExperienceLimit(), false, 0);
    }

    Unit_Ctrl* unit = Fighter();
    if (engine::Node* figure = FigureOf(unit)) {
        std::vector<engine::SecondaryMotion*> chains;
        figure->GetComponentsInChildren(chains, true);
        for (engine::SecondaryMotion* chain : chains) chain->SetEnabled(false);
        Blacken<engine::Renderer>(figure, blackMaterial);
    }
    ShakeCamera();

    FlyCameraTo("FigureLevelUp", [this] {
        if (engine::Node* burstTemplate = sundries.objectTeam.Get("Game", "ChangeFigure_Particle")) {
            engine::Node* burst =
                Public_Ctrl::Instance->Create("Effect", "ChangeFigureParticle", *burstTemplate, burstTemplate->parent(),
                                              FighterPosition() + engine::Vector3(0, 1.6f, -1), 0);
            Public_Ctrl::Instance->WaitTimeToDo(1, TaskTime::Real, "ChangeFigureParticle", [burst] {
                burst->SetActive(false);
                BackToMenuView();
            });
        } else {
            Public_Ctrl::Instance->WaitTimeToDo(1, TaskTime::Real, "ChangeFigureParticle", [] { BackToMenuView(); });
        }
        User_Ctrl* profile = User_Ctrl::instance;
        if (!profile) return;
        SetPlayerFigure(profile->userData.userLevel);
        SetPlayerHelmet(profile->userData.helmetLevel);
        SetPlayerGlove(profile->userData.gloveLevel);
        profile->userForce = Formula_Data::GetUnitLevelDamage(profile->allLevel());
        if (GameScreens* screen = GameScreens::Of(world())) {
            screen->ChangeExperience(0, profile->userData.experience, profile->currentExperienceLimit(), 1);
            screen->StopExperienceIconTrail();
        }
        RunFinishHook(*this);
    });
}

void GameManager::RefreshHelmetPerformance(int index) { RefreshPartPerformance(*this, index, true); }

void GameManager::RefreshGlovePerformance(int index) { RefreshPartPerformance(*this, index, false); }

void GameManager::GetViceExperience(int value) {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user);
    const int old = user->viceExperience;
    user->viceExperience = SaturatingAdd(old, value);
    if (GameScreens* ui = GameScreens::Of(world()))
        ui->ChangeViceExperience(old, user->viceExperience, user->currentExperienceLimit(), true, 0);
}

// Banks the experience shown during a level into the profile. A level's experience is banked when the level is
// won, right after its money and diamonds were paid and their collections started, and before the settlement
// waits for its locks: the settlement card then opens only after the bar has filled and, when the player
// levelled up, after the body show and the bar's second run have freed the "GetRealExperience" lock. A lost
// level banks nothing; its bar returns to the saved experience instead.
void GameManager::GetRealExperience(bool havePerformance) {
    User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user);
    HoldSettlement(kBankingLock);
    const int old = user->userData.experience;
    user->ChangeExp(user->viceExperience);
    // Experience that reaches the limit becomes levels in this session, not at the next start-up: the levels it
    // pays for beyond the next rise at once, so that one body show follows however much was banked.
    const bool levelsUp = user->JudgeUpLevel();
    if (levelsUp) {
        RaiseAllButOneLevel(*user);
        user->Save();
    }
    const int experience = user->userData.experience;
    const int limit = user->currentExperienceLimit();
    GameScreens* ui = GameScreens::Of(world());
    if (!ui) {
        // Nothing to show it on: the last level rises at once too.
        if (levelsUp) {
            user->JudgeUpLevelAndUp();
            user->Save();
            user->userForce = Formula_Data::GetUnitLevelDamage(user->allLevel());
        }
        ReleaseSettlement(kBankingLock);
        return;
    }
    ui->ChangeExperience(old, experience, limit, 1);
    // Without a show and without a level-up the bar is set and the experience banked at once.
    if (!havePerformance && !levelsUp) {
        ui->ChangeExperience(old, experience, limit, 0);
        ReleaseSettlement(kBankingLock);
        return;
    }
    // The bar's end checks for a level-up; without one it frees the lock, with one the show's own bar run
    // comes back here until the experience no longer suffices. A level-up thus shows as it does after a bar
    // run with its show, once the level's pending experience has arrived on the bar.
    ui->OnExperienceFinish([this] { RefreshFigurePerformance(); });
}

void GameManager::ShopButtonForcusHoming() {
    if (GameScreens* ui = GameScreens::Of(world())) {
        ui->FigureBottonHoming();
        ui->HelmetBottonHoming();
        ui->GloveBottonHoming();
    }
    levelUnUpRoundCount = 1;
}
