#include "devtools/AutoplayBot.h"

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/CityVisit.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "levels/LevelDataConfig.h"
#include "modes/Mode_1.h"
#include "modes/Mode_2.h"
#include "modes/Mode_Base.h"
#include "player/Formula_Data.h"
#include "player/User_Ctrl.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kMeterMiddle = 0.5f;
constexpr float kMeterSwing = 0.51f;
// Values this close to the middle lie away from the meter's turning points, where its direction is plain and
// the phase step between two frames can be measured exactly.
constexpr float kMeasurable = 0.45f;
// Aims stay in this range. The meter reaches the lowest only after its phase has passed the modes' tap lock, so a
// press never lands before a tap may count.
constexpr float kLowestAim = 0.12f;
constexpr float kHighestAim = 1.0f;
// An aim at a band keeps a quarter of the band's width (at most this) from its ends, so that a frame of
// misjudged speed still lands inside.
constexpr float kMaxInset = 0.02f;
// How far a miss stays off every band, and a "good" aim off the "perfect" bands, which win where they overlap.
constexpr float kClearance = 0.015f;
// The step at which the meter's range is searched for a place to aim at.
constexpr float kSearchStep = 0.005f;
// A meter that stands this many frames is tapped where it stands: the tutorial holds it for the player.
constexpr int kStillPatience = 20;
// An aim that has not come round within this many frames is given up for any tap.
constexpr int kAimPatience = 900;
// Frames after an upgrade tap by which the level must have risen, or the tap bought nothing.
constexpr int kUpgradeWait = 30;
constexpr int kMaxFailedBuys = 2;
constexpr int kMaxLag = 2;
// A drag pulls the finger out over this many frames.
constexpr int kDragSteps = 6;
// The shortest drag stays this many pixels beyond the length from which a release strikes.
constexpr float kDragMargin = 8;
// A clearing drag lets go within this share of the overshoot allowance, so that a frame of wobble stays inside.
constexpr float kAllowanceUse = 0.8f;
// A drag that cannot reach its aim in time is let go anyway after this many frames of holding.
constexpr int kHoldPatience = 900;
// Directions a drag is tried in from its start: down first, then the other ways around.
constexpr std::array<engine::Vector2, 8> kDragDirections = {{{0, -1},
                                                             {0, 1},
                                                             {-1, 0},
                                                             {1, 0},
                                                             {-0.7071f, -0.7071f},
                                                             {0.7071f, -0.7071f},
                                                             {-0.7071f, 0.7071f},
                                                             {0.7071f, 0.7071f}}};

// Where a button is tried, as fractions of its screen rectangle: the middle first.
constexpr std::array<engine::Vector2, 13> kButtonSpots = {{{0.5f, 0.5f},
                                                           {0.3f, 0.5f},
                                                           {0.7f, 0.5f},
                                                           {0.5f, 0.3f},
                                                           {0.5f, 0.7f},
                                                           {0.3f, 0.3f},
                                                           {0.7f, 0.3f},
                                                           {0.3f, 0.7f},
                                                           {0.7f, 0.7f},
                                                           {0.1f, 0.1f},
                                                           {0.9f, 0.9f},
                                                           {0.1f, 0.9f},
                                                           {0.9f, 0.1f}}};
// Where the game area is tapped, as fractions of the screen: the middle first.
constexpr std::array<engine::Vector2, 9> kGameSpots = {{{0.5f, 0.5f},
                                                        {0.5f, 0.42f},
                                                        {0.5f, 0.58f},
                                                        {0.3f, 0.5f},
                                                        {0.7f, 0.5f},
                                                        {0.5f, 0.3f},
                                                        {0.3f, 0.3f},
                                                        {0.7f, 0.3f},
                                                        {0.5f, 0.7f}}};

bool InsideAny(const std::vector<ProgressPack>& bands, std::string_view name, float value) {
    for (const ProgressPack& band : bands) {
        if (band.name != name) continue;
        const float inset = std::min((band.maxValue - band.minValue) * 0.25f, kMaxInset);
        if (value >= band.minValue + inset && value <= band.maxValue - inset) return true;
    }
    return false;
}

bool NearAny(const std::vector<ProgressPack>& bands, std::string_view name, float value) {
    for (const ProgressPack& band : bands) {
        if (band.name == name && value >= band.minValue - kClearance && value <= band.maxValue + kClearance) {
            return true;
        }
    }
    return false;
}

float PhaseBase(float y) { return std::acos(std::clamp((kMeterMiddle - y) / kMeterSwing, -1.0f, 1.0f)); }

bool Shown(const engine::Node* node) { return node && node->activeInHierarchy(); }

// The share of a turn (0..1) a node stands at about the vertical, read from where its forward side points.
float TurnShare(const engine::Node& node) {
    const engine::Vector3 forward = node.rotation() * engine::Vector3(0, 0, 1);
    constexpr float kFullTurn = 6.28318531f;
    const float share = std::atan2(forward.x, forward.z) / kFullTurn;
    return share - std::floor(share);
}

}  // namespace

void AutoplayBot::MeterWatch::Observe(float y) {
    if (!seen) {
        seen = true;
        value = y;
        phase = PhaseBase(y);
        stillFrames = 0;
        return;
    }
    if (y == value) {
        ++stillFrames;
        return;
    }
    stillFrames = 0;
    const float base = PhaseBase(y);
    if (std::fabs(y - kMeterMiddle) < kMeasurable && std::fabs(value - kMeterMiddle) < kMeasurable) {
        step = std::fabs(base - PhaseBase(value));
    }
    // A rising meter is in the first half of its swing, a falling one in the second.
    phase = y > value ? base : kTwoPi - base;
    value = y;
}

float AutoplayBot::MeterWatch::Predict(int frames) const {
    if (!Moving()) return value;
    return kMeterMiddle - kMeterSwing * std::cos(phase + step * static_cast<float>(frames));
}

void AutoplayBot::RingWatch::Observe(float share) {
    if (seen) {
        const float moved = share - turn;
        step = moved - std::floor(moved);
        // A jump of more than half a turn in one frame is a new ring, not a step.
        if (step > 0.5f) step = 0;
    }
    turn = share;
    seen = true;
}

float AutoplayBot::RingWatch::Predict(int frames) const {
    const float ahead = turn + step * static_cast<float>(frames);
    return ahead - std::floor(ahead);
}

AutoplayBot::AutoplayBot(engine::World& target, InputSink input, Skill playSkill)
    : world(target), sink(std::move(input)), skill(playSkill), random(&target.random()) {
    skill.minReaction = std::max(1, skill.minReaction);
    skill.maxReaction = std::max(skill.minReaction, skill.maxReaction);
    skill.minHold = std::max(1, skill.minHold);
    skill.maxHold = std::max(skill.minHold, skill.maxHold);
}

void AutoplayBot::Tick() {
    GameManager* game = GameManager::instance;
    Unit_Ctrl* fighter = Player_Data::instance ? Player_Data::instance->player_Ctrl : nullptr;
    Observe(game, fighter);
    if (frame < busyUntil) return;

    if (game && fighter && game->gameState == GameState::Gaming) {
        if (fighter->canAttack) {
            if (const auto* dragMode = dynamic_cast<const Mode_2*>(game->mode)) PlayDrag(*game, *dragMode, *fighter);
            else Play(*game);
            return;
        }
        if (drag.down) {
            LiftDrag();
            return;
        }
        plan.active = false;
        doing = "watching the strike";
        return;
    }
    plan.active = false;
    // Play has stopped under a finger still pulled out: it comes off before anything else is touched.
    if (drag.down) {
        LiftDrag();
        return;
    }
    if (!Screens()) doing = "waiting for a screen";
}

// ---- Watching ----

void AutoplayBot::Observe(GameManager* game, Unit_Ctrl* fighter) {
    ++frame;
    const bool playing = game && game->gameState == GameState::Gaming;
    const bool mayTap = playing && fighter && fighter->canAttack;
    if (mayTap) meter.Observe(fighter->chargeForce);
    else meter.Lose();
    const auto* carousel = game ? dynamic_cast<const Mode_1*>(game->mode) : nullptr;
    if (mayTap && carousel && carousel->centerPoint) ring.Observe(TurnShare(*carousel->centerPoint));
    else ring.Lose();

    // A press waiting for its strike: the strike's start tells how late the mode takes a press; a press lifted
    // without one is spent, and the same kind of aim is taken again.
    if (plan.pressFrame >= 0) {
        if (!mayTap) {
            if (frame >= plan.pressFrame && frame - plan.pressFrame <= kMaxLag) {
                lag = static_cast<int>(frame - plan.pressFrame);
            }
            plan.active = false;
            plan.pressFrame = -1;
        } else if (frame >= busyUntil) {
            plan.pressFrame = -1;
            plan.reaction = DrawReaction();
            plan.since = frame;
        }
    }

    // Levels: one begins when play begins outside a level, and ends when its settlement card shows.
    if (playing && !inLevel) {
        inLevel = true;
        levelMode = ModeName(*game);
        levelRevives = 0;
        failedBuys = 0;
    }
    if (playing && reviveTapped) {
        ++counts.revived;
        ++levelRevives;
        reviveTapped = false;
    }
    const UiManager* ui = UiManager::instance;
    if (inLevel && ui && Shown(ui->Element("Settlement_Panel", "Settlement_Case"))) {
        inLevel = false;
        reviveTapped = false;
        ++counts.levels;
        // As the card says: the level number cannot tell, since it no longer rises at the largest level.
        finished = Level{levelMode, CardSaysWon(*ui), levelRevives};
        if (finished.won) ++counts.won;
        else ++counts.lost;
        ++counts.modes[levelMode];
    }

    // Upgrades: a tap bought one when its level rose; the level of a bought kind rises inside the tap's frame.
    if (upgradeTapped) {
        if (LevelOf(upgradeKind) > upgradeLevelBefore) {
            ++counts.upgrades;
            upgradeTapped = false;
        } else if (frame >= upgradeCheckFrame) {
            ++failedBuys;
            upgradeTapped = false;
        }
    }
}

bool AutoplayBot::CardSaysWon(const UiManager& ui) {
    const auto* result = ui.ChildAs<engine::Text>("Settlement_Panel", "Settlement_Case", "Result_Text");
    const Localization_Ctrl* texts = Localization_Ctrl::instance;
    const std::optional<std::string> won = texts ? texts->GetText("Win") : std::nullopt;
    return result && won && result->text == *won;
}

// ---- Play ----

AutoplayBot::Aim AutoplayBot::DrawAim() {
    const float draw = random->Value();
    if (draw < skill.perfectChance) return Aim::Perfect;
    if (draw < skill.perfectChance + skill.goodChance) return Aim::Good;
    return Aim::Miss;
}

bool AutoplayBot::Fits(Aim aim, float value, const GameManager& game) const {
    if (value < kLowestAim || value > kHighestAim) return false;
    const std::vector<ProgressPack>& bands = game.progressGroup.progressPacks;
    switch (aim) {
        case Aim::Perfect: return InsideAny(bands, "perfect", value);
        case Aim::Good: return InsideAny(bands, "good", value) && !NearAny(bands, "perfect", value);
        case Aim::Miss: return !NearAny(bands, "perfect", value) && !NearAny(bands, "good", value);
        case Aim::None: return true;
    }
    return false;
}

AutoplayBot::Aim AutoplayBot::Available(Aim aim, const GameManager& game) const {
    const auto reachable = [&](Aim kind) {
        for (float value = kLowestAim; value <= kHighestAim; value += kSearchStep) {
            if (Fits(kind, value, game)) return true;
        }
        return false;
    };
    // A kind the meter does not offer now gives way to the other band kind.
    const std::array<Aim, 3> order = aim == Aim::Perfect ? std::array<Aim, 3>{Aim::Perfect, Aim::Good, Aim::None}
                                     : aim == Aim::Good  ? std::array<Aim, 3>{Aim::Good, Aim::Perfect, Aim::None}
                                                         : std::array<Aim, 3>{Aim::Miss, Aim::Good, Aim::Perfect};
    for (Aim kind : order) {
        if (kind == Aim::None || reachable(kind)) return kind;
    }
    return Aim::None;
}

void AutoplayBot::Play(GameManager& game) {
    if (!plan.active) {
        plan.active = true;
        plan.aim = Available(DrawAim(), game);
        plan.reaction = DrawReaction();
        plan.since = frame;
        plan.pressFrame = -1;
    }
    switch (plan.aim) {
        case Aim::Perfect: doing = "aiming for perfect"; break;
        case Aim::Good: doing = "aiming for good"; break;
        case Aim::Miss: doing = "aiming to miss"; break;
        case Aim::None: doing = "tapping anywhere"; break;
    }

    bool press = false;
    if (dynamic_cast<const Mode_1*>(game.mode)) {
        // The carousel's bands mark where the ring must stand for a stack to be in front, not a meter value.
        press = ring.Moving() && Fits(plan.aim, ring.Predict(plan.reaction + lag), game);
    } else if (meter.seen && meter.stillFrames >= kStillPatience) {
        press = true;
    } else if (meter.Moving()) {
        press = Fits(plan.aim, meter.Predict(plan.reaction + lag), game);
    }
    if (frame - plan.since > kAimPatience) press = true;
    if (!press) return;

    Tap(GamePoint(), plan.reaction);
    plan.pressFrame = frame + plan.reaction;
    switch (plan.aim) {
        case Aim::Perfect: ++counts.perfectAims; break;
        case Aim::Good: ++counts.goodAims; break;
        case Aim::Miss: ++counts.missAims; break;
        case Aim::None: break;
    }
}

// ---- Drags ----

bool AutoplayBot::DragWindow(Aim aim, const GameManager& game, const Mode_2& mode, float& lowest, float& highest) {
    const RoundData* round = game.currentLevelData.GetRound(game.levelGameData.currentRoundIndex);
    const int force = User_Ctrl::instance ? User_Ctrl::instance->userForce : 0;
    if (!round || force <= 0 || round->hpCount() <= 0) return false;
    const float most = static_cast<float>(force);
    const float alive = static_cast<float>(round->aliveHpCount());
    // The most a strike may deal before the round counts as overshot, as the hand circle turns red.
    const float allowed = alive + static_cast<float>(round->hpCount()) * mode.scuccessOverRate;
    float low = 0;
    float high = most;
    if (aim == Aim::Miss) {
        low = allowed + std::max(1.0f, (allowed - alive) * (1 - kAllowanceUse));
        if (low > most) return false;
    } else if (alive >= most) {
        // More than one strike can deal: a full drag chips at it without any risk of passing it.
        low = most * (1 - 2 * Mode_2::kMaxWobble);
    } else {
        low = alive + 0.5f;
        high = std::min(most, alive + (allowed - alive) * kAllowanceUse);
    }
    lowest = std::clamp(low / most, 0.0f, 1.0f);
    highest = std::clamp(high / most, lowest, 1.0f);
    return true;
}

void AutoplayBot::PlayDrag(GameManager& game, const Mode_2& mode, const Unit_Ctrl& fighter) {
    if (drag.active) {
        // The meter shows the wobbling force while the finger holds: let go once it is inside the aim.
        doing = "holding the drag";
        const float value = fighter.chargeForce;
        if ((value < drag.lowest || value > drag.highest) && frame - drag.pulled < kHoldPatience) return;
        LiftDrag();
        return;
    }
    // Every release of this mode is a series strike: a miss is an overshoot, anything else clears the round.
    Aim aim = DrawAim() == Aim::Miss ? Aim::Miss : Aim::Good;
    float lowest = 0;
    float highest = 1;
    if (!DragWindow(aim, game, mode, lowest, highest)) {
        aim = aim == Aim::Miss ? Aim::Good : Aim::None;
        if (!DragWindow(aim, game, mode, lowest, highest)) {
            lowest = 0;
            highest = 1;
            aim = Aim::None;
        }
    }
    doing = aim == Aim::Miss ? "dragging to overshoot" : "dragging to clear the round";

    const engine::Input* input = world.GetService<engine::Input>();
    const engine::Vector2 screen = input ? input->screenSize() : engine::Vector2(1080, 1920);
    const float length = std::max(Mode_2::kDeadZone + kDragMargin,
                                  Mode_2::kDragSlack + (lowest + highest) * 0.5f * Mode_2::kFullDrag * screen.x);
    const engine::Vector2 start = GamePoint();
    engine::EventSystem* events = Events();
    engine::Vector2 end = start + kDragDirections.front() * length;
    for (const engine::Vector2& direction : kDragDirections) {
        const engine::Vector2 candidate = start + direction * length;
        const engine::Vector2 middle = start + direction * (length * 0.5f);
        const bool onScreen = candidate.x >= 0 && candidate.y >= 0 && candidate.x < screen.x && candidate.y < screen.y;
        if (onScreen && (!events || (!events->Raycast(candidate) && !events->Raycast(middle)))) {
            end = candidate;
            break;
        }
    }

    const int reaction = DrawReaction();
    sink(reaction, {engine::InputEvent::Kind::TouchDown, 0, start});
    for (int i = 1; i <= kDragSteps; ++i) {
        const float part = static_cast<float>(i) / static_cast<float>(kDragSteps);
        sink(reaction + i, {engine::InputEvent::Kind::TouchMove, 0, start + (end - start) * part});
    }
    busyUntil = frame + reaction + kDragSteps + 1;
    drag = DragPlan{true, true, lowest, highest, end, busyUntil};
    switch (aim) {
        case Aim::Good: ++counts.goodAims; break;
        case Aim::Miss: ++counts.missAims; break;
        case Aim::Perfect:
        case Aim::None: break;
    }
}

void AutoplayBot::LiftDrag() {
    if (drag.down) sink(1, {engine::InputEvent::Kind::TouchUp, 0, drag.end});
    drag.down = false;
    drag.active = false;
    busyUntil = frame + 2;
}

// ---- Screens ----

bool AutoplayBot::Screens() {
    const UiManager* ui = UiManager::instance;
    if (!ui) return false;

    if (Shown(ui->Element("Popup_Panel", "RatePanel"))) {
        doing = "closing the rate prompt";
        PressButton(ui->Child("Popup_Panel", "RatePanel", "Close_Button"));
        return true;
    }

    if (Shown(ui->Element("Settlement_Panel", "Revive_Case"))) {
        if (!offerDecided) {
            offerDecided = true;
            takeRevive = random->Bool(skill.reviveChance);
        }
        if (takeRevive) {
            doing = "taking the revive";
            if (PressButton(ui->Child("Settlement_Panel", "Revive_Case", "Revive_Button"))) reviveTapped = true;
        } else {
            // The way to decline shows two seconds into the offer.
            doing = "declining the revive";
            engine::Node* decline = ui->Child("Settlement_Panel", "Revive_Case", "Continue_Text");
            if (Shown(decline)) PressButton(decline);
        }
        return true;
    }
    offerDecided = false;

    if (Shown(ui->Element("Settlement_Panel", "Settlement_Case"))) {
        if (settlementSince < 0) settlementSince = frame;
        if (frame - settlementSince < skill.settlementPause) {
            doing = "reading the settlement card";
            return true;
        }
        doing = "continuing after the settlement";
        PressButton(ui->Child("Settlement_Panel", "Settlement_Case", "Continue_Button"));
        return true;
    }
    settlementSince = -1;
    if (City()) return true;
    return Menu();
}

bool AutoplayBot::City() {
    const UiManager* ui = UiManager::instance;
    engine::Node* back = ui->Element("City_Panel", "Menu_Button");
    if (!Shown(back)) {
        cityBuildTapped = false;
        return false;
    }
    const User_Ctrl* user = User_Ctrl::instance;
    const int price = Formula_Data::PayDiamondByCityLevel_1();
    // Past the last scene a build only shows that scene again: like a player, the bot pays for new ones only, or
    // a rich profile would keep it building for ever instead of playing.
    const CityVisit* city = CityVisit::Of(&world);
    const bool newScene = !city || (user && city->HasSceneToBuild(user->userData.cityLevel));
    if (skill.buildCity && !cityBuildTapped && newScene && user && price > 0 && user->userData.diamond >= price) {
        doing = "building the city";
        if (PressButton(ui->Element("City_Panel", "Uplevel_Button"))) cityBuildTapped = true;
        return true;
    }
    // The city hides its screen while the new scene grows; the way back shows again once it has grown.
    doing = "leaving the city";
    PressButton(back);
    return true;
}

bool AutoplayBot::Menu() {
    const UiManager* ui = UiManager::instance;
    engine::Node* start = ui->Element("Menu_Panel", "Start_Button");
    if (!Shown(start)) return false;
    if (upgradeTapped) {
        doing = "watching the upgrade";
        return true;
    }

    const User_Ctrl* user = User_Ctrl::instance;
    if (skill.buyUpgrades && user && Shop_Ctrl::instance && failedBuys < kMaxFailedBuys) {
        // The cheapest affordable upgrade; among equal prices the kind furthest behind, body first.
        constexpr std::array<std::pair<Upgrade, const char*>, 3> kButtons = {
            {{Upgrade::Figure, "Figure_Button"}, {Upgrade::Helmet, "Helmet_Button"}, {Upgrade::Glove, "Glove_Button"}}};
        const std::pair<Upgrade, const char*>* best = nullptr;
        for (const auto& entry : kButtons) {
            const int price = PriceOf(entry.first);
            if (price <= 0 || price > user->userData.money) continue;
            if (!best || price < PriceOf(best->first) ||
                (price == PriceOf(best->first) && LevelOf(entry.first) < LevelOf(best->first))) {
                best = &entry;
            }
        }
        if (best) {
            doing = "buying an upgrade";
            if (PressButton(ui->Element("Menu_Panel", best->second))) {
                upgradeTapped = true;
                upgradeKind = best->first;
                upgradeLevelBefore = LevelOf(best->first);
                upgradeCheckFrame = busyUntil + kUpgradeWait;
            }
            return true;
        }
    }
    doing = "starting the next level";
    PressButton(start);
    return true;
}

// ---- Touches ----

int AutoplayBot::DrawReaction() { return random->Range(skill.minReaction, skill.maxReaction + 1); }

void AutoplayBot::Tap(engine::Vector2 point, int reaction) {
    const int hold = random->Range(skill.minHold, skill.maxHold + 1);
    sink(reaction, {engine::InputEvent::Kind::TouchDown, 0, point});
    sink(reaction + hold, {engine::InputEvent::Kind::TouchUp, 0, point});
    // The next decision waits for the frame after the lift, which has seen what the tap did.
    busyUntil = frame + reaction + hold + 1;
}

bool AutoplayBot::PressButton(engine::Node* element) {
    if (!element) return false;
    const engine::Button* button = element->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    engine::Vector2 point;
    if (TapPointOn(*element, point)) {
        Tap(point, DrawReaction());
        return true;
    }
    // Something is drawn over the button. When that is itself a button (the backdrop of a focus view, which
    // closes it), a player taps it away first.
    engine::EventSystem* events = Events();
    const engine::RectTransform* rect = element->GetComponent<engine::RectTransform>();
    if (!events || !rect) return false;
    const engine::Graphic* over = events->Raycast(rect->ScreenRect().center());
    const engine::Button* cover = over ? over->node()->GetComponentInParent<engine::Button>() : nullptr;
    if (!cover || cover == button || !cover->IsInteractable() || !TapPointOn(*cover->node(), point)) return false;
    Tap(point, DrawReaction());
    return true;
}

bool AutoplayBot::TapPointOn(engine::Node& element, engine::Vector2& point) const {
    engine::EventSystem* events = Events();
    const engine::RectTransform* rect = element.GetComponent<engine::RectTransform>();
    if (!events || !rect) return false;
    const engine::Rect area = rect->ScreenRect();
    if (area.width() <= 0 || area.height() <= 0) return false;
    for (const engine::Vector2& spot : kButtonSpots) {
        const engine::Vector2 candidate = area.min + area.size * spot;
        const engine::Graphic* hit = events->Raycast(candidate);
        if (hit && (hit->node() == &element || hit->node()->IsChildOf(element))) {
            point = candidate;
            return true;
        }
    }
    return false;
}

engine::Vector2 AutoplayBot::GamePoint() const {
    const engine::Input* input = world.GetService<engine::Input>();
    const engine::Vector2 screen = input ? input->screenSize() : engine::Vector2(1080, 1920);
    engine::EventSystem* events = Events();
    for (const engine::Vector2& spot : kGameSpots) {
        const engine::Vector2 candidate = screen * spot;
        if (!events || !events->Raycast(candidate)) return candidate;
    }
    return screen * kGameSpots.front();
}

engine::EventSystem* AutoplayBot::Events() const { return world.GetService<engine::EventSystem>(); }

// ---- What the player sees ----

int AutoplayBot::LevelOf(Upgrade kind) {
    const User_Ctrl* user = User_Ctrl::instance;
    if (!user) return 0;
    switch (kind) {
        case Upgrade::Figure: return user->userData.userLevel;
        case Upgrade::Helmet: return user->userData.helmetLevel;
        case Upgrade::Glove: return user->userData.gloveLevel;
    }
    return 0;
}

int AutoplayBot::PriceOf(Upgrade kind) {
    const Shop_Ctrl* shop = Shop_Ctrl::instance;
    if (!shop) return 0;
    return kind == Upgrade::Figure ? shop->UserLevelPrice() : shop->OtherLevelPrice();
}

std::string AutoplayBot::ModeName(const GameManager& game) {
    if (!game.mode) return "none";
    if (const LevelDataConfig* levels = LevelDataConfig::instance) {
        for (const ModePack& pack : levels->modeGroup.modePacks) {
            if (pack.mode == game.mode) return pack.name;
        }
    }
    return game.mode->node() ? game.mode->node()->name() : "none";
}
