#include "app/LayoutReport.h"

#include "actors/Camera_Ctrl.h"
#include "actors/Plate_Ctrl.h"
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "modes/Mode_0_2.h"
#include "modes/Mode_1.h"
#include "ui/UiManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using engine::Rect;

// How far round a bone its limb reaches, for the bent meshes whose box is that of their resting pose.
constexpr float kBoneReach = 0.12f;

Rect Union(const Rect& a, const Rect& b) {
    const engine::Vector2 low = glm::min(a.min, b.min);
    const engine::Vector2 high = glm::max(a.max(), b.max());
    return {low, high - low};
}

std::optional<Rect> Intersection(const Rect& a, const Rect& b) {
    const engine::Vector2 low = glm::max(a.min, b.min);
    const engine::Vector2 high = glm::min(a.max(), b.max());
    if (high.x <= low.x || high.y <= low.y) return std::nullopt;
    return Rect{low, high - low};
}

void Grow(std::optional<Rect>& into, const Rect& part) { into = into ? Union(*into, part) : part; }

// The screen rectangle around a world box; nothing when any of it lies behind the camera.
std::optional<Rect> Project(const engine::Camera& camera, const engine::Bounds& box) {
    std::optional<Rect> out;
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vector3 world((corner & 1) ? box.max().x : box.min().x, (corner & 2) ? box.max().y : box.min().y,
                                    (corner & 4) ? box.max().z : box.min().z);
        const engine::Vector3 screen = camera.WorldToScreenPoint(world);
        if (screen.z <= camera.nearClipPlane) return std::nullopt;
        Grow(out, Rect{{screen.x, screen.y}, {0, 0}});
    }
    return out;
}

// Whether the node is a piece broken off and flying free (debris is not what the player aims at).
bool Flying(const engine::Node& node, const engine::Node& root) {
    for (const engine::Node* at = &node; at; at = at->parent()) {
        if (const auto* body = at->GetComponent<engine::RigidBody>(); body && !body->isKinematic()) return true;
        if (at == &root) break;
    }
    return false;
}

// What the drawn meshes under `root` cover on the screen, leaving out the subtree `skip`.
void ProjectMeshes(const engine::Camera& camera, engine::Node* root, const engine::Node* skip,
                   std::optional<Rect>& into) {
    if (!root || !root->activeInHierarchy()) return;
    std::vector<engine::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers, false);
    for (engine::MeshRenderer* renderer : renderers) {
        if (!renderer->isActiveAndEnabled() || !renderer->mesh) continue;
        if (skip && renderer->node()->IsChildOf(*skip)) continue;
        if (Flying(*renderer->node(), *root)) continue;
        if (!camera.DrawsLayer(renderer->node()->layer())) continue;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer); skinned && !skinned->bones.empty()) {
            for (engine::Node* bone : skinned->bones) {
                if (!bone) continue;
                if (auto part = Project(camera, engine::Bounds{bone->position(), engine::Vector3(kBoneReach)}))
                    Grow(into, *part);
            }
            continue;
        }
        if (auto part = Project(camera, renderer->worldBounds())) Grow(into, *part);
    }
}

// The plates the player plays against now, with the platforms they stand on: every plate of the ring in the
// carousel and of the tower in the tower modes, the current round's in the other modes.
std::optional<Rect> TargetRect(const engine::Camera& camera, const GameManager& game) {
    std::optional<Rect> out;
    const int current = game.levelGameData.currentRoundIndex;
    const bool wholeLevel =
        dynamic_cast<const Mode_1*>(game.mode) != nullptr || dynamic_cast<const Mode_0_2*>(game.mode) != nullptr;
    const std::vector<RoundData>& rounds = game.currentLevelData.roundPacks;
    for (int index = 0; index < static_cast<int>(rounds.size()); ++index) {
        if (!wholeLevel && index != current) continue;
        for (Plate_Ctrl* plate : rounds[static_cast<std::size_t>(index)].plate_Ctrls) {
            if (!plate || plate->hp <= 0) continue;
            ProjectMeshes(camera, plate->node(), nullptr, out);
            engine::Node* holder = plate->node()->parent();
            if (holder && holder->name() == "Things_Case") ProjectMeshes(camera, holder->parent(), holder, out);
        }
    }
    return out;
}

bool Visible(const engine::Graphic& graphic) {
    if (!graphic.isActiveAndEnabled() || graphic.color.a < 0.02f) return false;
    if (const auto* text = dynamic_cast<const engine::Text*>(&graphic)) return !text->text.empty();
    return true;
}

// The screen rectangle of what is drawn of an element, each graphic cut by the masks above it.
std::optional<Rect> DrawnRect(engine::Node* element) {
    if (!element || !element->activeInHierarchy()) return std::nullopt;
    std::vector<engine::Graphic*> graphics;
    element->GetComponentsInChildren(graphics, false);
    std::optional<Rect> out;
    for (engine::Graphic* graphic : graphics) {
        if (!Visible(*graphic)) continue;
        // The meter's band arcs are quarter-filled squares drawn inside its dial.
        if (engine::Node* arcs = Public_Ctrl::GetChild(element, "Band_Case"); arcs && graphic->node()->IsChildOf(*arcs))
            continue;
        auto* transform = graphic->node()->GetComponent<engine::RectTransform>();
        if (!transform) continue;
        std::optional<Rect> part = transform->ScreenRect();
        for (engine::Node* above = graphic->node()->parent(); above && part; above = above->parent()) {
            auto* mask = above->GetComponent<engine::Mask>();
            auto* maskRect = above->GetComponent<engine::RectTransform>();
            if (mask && mask->isActiveAndEnabled() && maskRect) part = Intersection(*part, maskRect->ScreenRect());
        }
        if (part && part->width() > 0 && part->height() > 0) Grow(out, *part);
    }
    return out;
}

struct Named {
    const char* group;
    const char* item;
};

// What the player reads over the play, and the blocks of the menu.
constexpr std::array kPlayElements = {
    Named{"Game_Panel", "Force_Progress"},    Named{"Game_Panel", "Exp_Case"},
    Named{"Game_Panel", "Round_Case"},        Named{"Game_Panel", "RoundLevel_Case"},
    Named{"Game_Panel", "RoundLevel_Case_1"}, Named{"Public_Panel", "Money_Case"},
    Named{"Public_Panel", "Diamond_Case"},
};
constexpr std::array kMenuElements = {
    Named{"Menu_Panel", "Shop_List"},     Named{"Menu_Panel", "Start_Button"}, Named{"Menu_Panel", "Helmet_Button"},
    Named{"Menu_Panel", "Figure_Button"}, Named{"Menu_Panel", "Glove_Button"}, Named{"Menu_Panel", "Option_Button"},
    Named{"Menu_Panel", "City_Button"},
};

// The play stand the camera rests at, or empty while it glides or looks elsewhere.
std::string StandAt(const Camera_Ctrl& camera, const engine::Vector3& fighter) {
    constexpr float kAtStand = 0.02f;
    for (const char* stand : {"Gaming", "GamingFar", "GamingLeft"}) {
        const engine::Vector3 at = fighter + camera.cameraStands[stand];
        // A strike's camera return may hold the height within the stack's; the distance and the side stay.
        if (std::abs(camera.pos.x - at.x) < kAtStand && std::abs(camera.pos.z - at.z) < kAtStand) return stand;
    }
    return {};
}

// Whether the camera glides or a round slides in, waits to or starts ("NextRound" in every mode).
bool Moving() {
    const Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (!tasks) return false;
    for (const char* key : {"CameraMoveKeepTimeToDo", "NextRoundKeepTimeToDo", "NextRoundWaitTimeToDo"}) {
        if (tasks->IsRegistered(key)) return true;
    }
    return false;
}

std::string StateName(GameState state) {
    switch (state) {
        case GameState::Gaming: return "Gaming";
        case GameState::Pause: return "Pause";
        default: return "None";
    }
}

}  // namespace

LayoutReport LayoutReport::Of() {
    LayoutReport report;
    Camera_Ctrl* cameraCtrl = Camera_Ctrl::instance;
    engine::Camera* camera = cameraCtrl ? cameraCtrl->camera() : nullptr;
    if (camera) {
        report.screenWidth = static_cast<int>(camera->pixelWidth());
        report.screenHeight = static_cast<int>(camera->pixelHeight());
    }
    GameManager* game = GameManager::instance;
    if (game) {
        report.state = StateName(game->gameState);
        if (game->mode) report.mode = game->mode->type().name;
    }
    Unit_Ctrl* unit = Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr;
    report.inPlay = game && game->gameState == GameState::Gaming && !game->isGameFinish;
    if (cameraCtrl && unit) report.stand = StandAt(*cameraCtrl, unit->node()->position());
    report.settled = !Moving();
    if (camera && camera->node()->activeInHierarchy()) {
        if (Player_Data::instance && Player_Data::instance->player_Ctrl)
            ProjectMeshes(*camera, Player_Data::instance->player_Ctrl->node(), nullptr, report.fighter);
        if (game && game->gameState != GameState::None) report.target = TargetRect(*camera, *game);
    }
    UiManager* ui = UiManager::instance;
    if (!ui) return report;
    engine::Node* menuPanel = ui->Element("Panel", "Menu_Panel");
    report.menu = menuPanel && menuPanel->activeInHierarchy();
    const auto add = [&](const std::string& name, engine::Node* element) {
        if (std::optional<Rect> drawn = DrawnRect(element)) report.interface.emplace_back(name, *drawn);
    };
    for (const Named& named : kPlayElements) add(named.item, ui->Element(named.group, named.item));
    // The bars slide in a masked strip; only the bar in view counts.
    if (engine::Node* bar = ui->Element("Game_Panel", "Hp_Progress")) add("Hp_Progress", bar->parent());
    if (report.menu) {
        for (const Named& named : kMenuElements) add(named.item, ui->Element(named.group, named.item));
        add("Title_Text", Public_Ctrl::GetChild(menuPanel, "Title_Text"));
    }
    return report;
}

std::string LayoutReport::ToJson() const {
    const auto rect = [](const Rect& r) { return nlohmann::json::array({r.min.x, r.min.y, r.max().x, r.max().y}); };
    nlohmann::json out;
    out["screen"] = {screenWidth, screenHeight};
    out["state"] = state;
    out["mode"] = mode;
    out["menu"] = menu;
    out["inPlay"] = inPlay;
    out["stand"] = stand;
    out["settled"] = settled;
    out["fighter"] = fighter ? rect(*fighter) : nlohmann::json();
    out["target"] = target ? rect(*target) : nlohmann::json();
    nlohmann::json elements = nlohmann::json::object();
    for (const auto& [name, r] : interface) elements[name] = rect(r);
    out["interface"] = elements;
    return out.dump();
}
