/*
 * Plays the fighter's attacks as chains of timed steps on the figure's animator. Each attack
 * method opens a Chain through BeginAttack; Over and Wait then run one step each and call the next
 * member function, until a finish step clears the attack flags and raises attackFinishEvent. The
 * steps share nothing but the Chain and the unit's own state, chiefly the animator's "Blend" and
 * "id". BeginAttack clears `canAttack`, and of the methods here only UnitInit sets it again, so a
 * further attack is refused until that happens.
 */
#include "actors/Unit_Ctrl.h"

#include "actors/Player_Data.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// What one attack carries from step to step. Each attack has its own, so a step that is still running when the
// next attack starts keeps reading its own targets.
struct Unit_Ctrl::Chain {
    // The cell is shared with the unit, which empties it in OnDestroy; a step that fires later
    // finds nullptr there instead of a destroyed unit.
    std::shared_ptr<Unit_Ctrl*> owner;
    // Taken once at the start, so all steps of the attack run under one name even if the figure
    // changes halfway.
    std::string taskName;
    std::vector<StringFloatPack> targets;
    int index = 0;
    // Used by ContinuityAttack: the damage of one strike, which caps can only lower.
    int stageDamage = 0;
    // Used by ContinuitySquatAttack: the number of strikes asked for.
    int count = 0;
    // The blend value of the raised pose. CommonAttack overwrites it before each further swing;
    // the other attacks leave it as it was given.
    float initValue = 0;
    float topWaitTime = 0;
    float fallWaitTime = 0;
    float attackSpeed = 0;
    float upSpeed = 0;
    float fallSpeed = 0;

    Unit_Ctrl* Unit() const { return *owner; }
    // Needs `index` inside `targets`. The two squat attacks have no targets, so their steps must
    // not call this.
    const StringFloatPack& Target() const { return targets[static_cast<std::size_t>(index)]; }
    bool AtLastTarget() const { return index + 1 >= static_cast<int>(targets.size()); }
};

namespace {

// Seconds in which Recover brings the blend back to 1.
constexpr float kRecoveryTime = 0.16f;
// Seconds between the last impact and the start of the recovery.
constexpr float kSettleTime = 0.32f;

// a + (b - a) x t with t clamped to [0, 1].
float Interpolate(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The share r / T of a step's remaining time; a step of no length is over at once.
float Remaining(float r, float time) { return time > 0 ? r / time : 0.0f; }

float HitCurve(float x) {
    // Without the tuning holder the swings run linearly rather than not at all.
    return Player_Data::instance ? Player_Data::instance->hitCurve.Evaluate(x) : x;
}

// The swing kind of a target: entry 0 of its states; a target without states swings as an unknown kind.
int Kind(const StringFloatPack& target) { return target.states.Count() > 0 ? target.states[0] : -1; }

struct AnimeName {
    std::string_view name;
    int id;
};
constexpr std::array<AnimeName, 8> kAnimeNames = {{{"Idle", 0},
                                                   {"LowChop", 2},
                                                   {"HeadButt", 3},
                                                   {"Win", 4},
                                                   {"Kick", 5},
                                                   {"BottomChop", 6},
                                                   {"Fail", -1},
                                                   {"HandFail", -4}}};

}  // namespace

// Only the figure and `active` carry over. Bones, outfit and a running attack are left out, and
// the copy does not share the original's `self` cell, so chains of the original do not act on it.
Unit_Ctrl::Unit_Ctrl(const Unit_Ctrl& other)
    : engine::Component(other), figure_An(other.figure_An), active(other.active) {}

// Running chains hold the cell itself and may outlive the unit; emptying it turns their remaining
// steps into no-ops.
void Unit_Ctrl::OnDestroy() { *self = nullptr; }

// Bones.

engine::Node* Unit_Ctrl::hand() {
    // Looked up on first use and then kept; a failed lookup is tried again on the next call. The
    // other bone getters work the same way.
    if (!_hand && figure_An) _hand = Public_Ctrl::GetChild(figure_An->node(), "Hand");
    return _hand;
}

engine::Node* Unit_Ctrl::palm() {
    if (!_palm && figure_An) _palm = Public_Ctrl::GetChild(figure_An->node(), "Palm");
    return _palm;
}

engine::Node* Unit_Ctrl::forehead() {
    if (!_forehead && figure_An) _forehead = Public_Ctrl::GetChild(figure_An->node(), "Forehead");
    return _forehead;
}

engine::Node* Unit_Ctrl::foot() {
    if (!_foot && figure_An) _foot = Public_Ctrl::GetChild(figure_An->node(), "Foot");
    return _foot;
}

// Names the scheduled tasks after the figure, so that UnitInit can stop what BeginAttack's chain
// started on the same figure.
std::string Unit_Ctrl::FigureTaskName() const {
    return figure_An ? std::to_string(figure_An->node()->InstanceId()) : std::string();
}

// Outfit.

void Unit_Ctrl::SetFigure(engine::Node* figure) {
    engine::Debug::Log("UnitSetFigure玩家换身体");
    if (!figure) return;
    if (auto* animator = figure->GetComponent<engine::Animator>()) {
        // Must be set before UnitInit, which resets the pose and picks the tasks to stop through
        // `figure_An`.
        figure_An = animator;
        figure->SetPosition(node()->position());
        UnitInit();
    }
    // The getters keep a bone once found, so without these lines they would go on returning the
    // previous body's bones.
    _hand = Public_Ctrl::GetChild(figure, "Hand");
    _palm = Public_Ctrl::GetChild(_hand, "Palm");
    _forehead = Public_Ctrl::GetChild(figure, "Forehead");
    _foot = Public_Ctrl::GetChild(figure, "Foot");
}

namespace {

// Hides the worn part and puts the new one in its place at its parent's origin.
void Wear(engine::Node*& worn, engine::Node* replacement) {
    // Wearing the same object again must not hide it.
    if (worn && worn != replacement) worn->SetActive(false);
    // Passing nullptr takes the part off: it is hidden, but `worn` still points at it.
    if (!replacement) return;
    worn = replacement;
    // The part's own active flag is left alone, so a hidden replacement stays hidden.
    replacement->SetLocalPosition(engine::Vector3(0, 0, 0));
    replacement->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    replacement->SetLocalScale(engine::Vector3(1, 1, 1));
}

}  // namespace

void Unit_Ctrl::SetHelmet(engine::Node* newHelmet) {
    engine::Debug::Log("UnitSetHelmet玩家换头盔");
    Wear(helmet, newHelmet);
}

void Unit_Ctrl::SetGlove(engine::Node* newGlove) {
    engine::Debug::Log("UnitSetGlove玩家换手套");
    Wear(glove, newGlove);
}

// States.

void Unit_Ctrl::UnitInit() {
    chargeForce = 0;
    // On an inactive figure the pose is skipped, but the flags below are still reset.
    if (figure_An && figure_An->node()->activeInHierarchy()) {
        SetId(0);
        figure_An->SetTrigger("changeAnime");
        SetBlend(0.7f);
    }
    canAttack = true;
    isAttacking = false;
    striking = false;
    isCharging = false;
    SetTrailEnabled(false);
    // Drops an attack in progress. UnitInit itself raises no event, so whoever waits for
    // attackFinishEvent gets none from here.
    if (Public_Ctrl::Instance && figure_An) Public_Ctrl::Instance->StopIE(FigureTaskName());
    SwitchOffSecondaryMotion();
}

// Also called by the finish steps. BeginAttack has cleared `canAttack` by then, so unless
// something set it during the attack, only `chargeForce` is reset and the ready pose is not
// applied.
void Unit_Ctrl::UnitReady() {
    chargeForce = 0;
    if (!canAttack) return;
    SetId(2);
    SetTrailEnabled(false);
    SetTrailTime(0.2f);
}

// The id is written before the trigger fires, in the same order as in UnitInit. An unknown name
// changes nothing.
void Unit_Ctrl::ChangeAnime(std::string_view name) {
    for (const AnimeName& entry : kAnimeNames) {
        if (entry.name != name) continue;
        SetId(entry.id);
        if (figure_An) figure_An->SetTrigger("changeAnime");
        return;
    }
}

// BeginAttack ends the charging but keeps the value, so it can still be read during the attack;
// UnitReady and UnitInit reset it to 0.
void Unit_Ctrl::ChargeForce(float value) {
    if (!active || !canAttack) return;
    isCharging = true;
    chargeForce = value;
}

// Chain machinery.

Unit_Ctrl::ChainRef Unit_Ctrl::BeginAttack(std::vector<StringFloatPack> targets) {
    // All checks come before the first change, so a refused attack leaves the fighter as it was.
    // Callers must stop on nullptr.
    if (!active || !canAttack) return nullptr;
    // Started without a scheduler or a figure, the attack could never end and would hold the fighter for good.
    if (!figure_An || !Public_Ctrl::Instance) {
        engine::Debug::LogWarning("Unit_Ctrl on \"{}\": an attack needs a figure animator and a Public_Ctrl",
                                  node()->name());
        return nullptr;
    }
    canAttack = false;
    isAttacking = true;
    striking = true;
    isCharging = false;
    SwitchOffSecondaryMotion();
    auto chain = std::make_shared<Chain>();
    chain->owner = self;
    chain->taskName = FigureTaskName();
    chain->targets = std::move(targets);
    return chain;
}

// Calls `pose` with the remaining time r while the step lasts, then `next`. Both callbacks hold
// the chain, which keeps it alive between steps, and both fetch the unit afresh, so `pose` must
// use the unit it is handed and not capture one.
template <class Pose>
void Unit_Ctrl::Over(const ChainRef& chain, float time, Pose pose, ChainStep next) {
    Public_Ctrl* scheduler = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(scheduler);
    scheduler->KeepTimeDoing(
        time, TaskTime::Game, chain->taskName,
        [chain, pose](float r) {
            if (Unit_Ctrl* unit = chain->Unit()) pose(*unit, r);
        },
        [chain, next] {
            if (Unit_Ctrl* unit = chain->Unit()) (unit->*next)(chain);
        });
}

// Nothing writes the blend during a wait, so the figure holds the pose in which the last step left
// it.
void Unit_Ctrl::Wait(const ChainRef& chain, float time, ChainStep next) {
    Public_Ctrl* scheduler = Public_Ctrl::Instance;
    REQUIRE_OR_RETURN(scheduler);
    scheduler->WaitTimeToDo(time, TaskTime::Game, chain->taskName, [chain, next] {
        if (Unit_Ctrl* unit = chain->Unit()) (unit->*next)(chain);
    });
}

void Unit_Ctrl::Recover(const ChainRef& chain, ChainStep next) {
    const float from = Blend();
    // Here the end value comes first, because the share is that of the remaining time: from blend
    // 0, r = 0.16 gives 0, r = 0.08 gives 0.5 and r = 0 gives 1.
    Over(
        chain, kRecoveryTime,
        [from](Unit_Ctrl& unit, float r) { unit.SetBlend(Interpolate(1.0f, from, Remaining(r, kRecoveryTime))); },
        next);
}

// CommonAttack: wind-up, hold, swings, settle, recovery.

void Unit_Ctrl::CommonAttack(float initValue, float topWaitTime, float fallWaitTime, float attackSpeed,
                             std::vector<StringFloatPack> targetValues) {
    // The wind-up and each swing read a target, so an empty list has to be turned away before the
    // fighter is marked as attacking.
    if (targetValues.empty()) {
        engine::Debug::LogWarning("CommonAttack without targets starts no strike");
        return;
    }
    ChainRef chain = BeginAttack(std::move(targetValues));
    if (!chain) return;
    chain->initValue = initValue;
    chain->topWaitTime = topWaitTime;
    chain->fallWaitTime = fallWaitTime;
    chain->attackSpeed = attackSpeed;

    RaiseUnitEvent(attackReadyEvent, topWaitTime);
    const float from = Blend();
    // `attackSpeed` is seconds per unit of blend, and also the shortest time. The way is measured
    // from 1, not from `initValue`: at 0.2, a start at 0.7 takes 0.2 s and a start at 3 takes 0.4
    // s.
    const float time = std::max(attackSpeed, std::abs(from - 1.0f) * attackSpeed);
    ApplyWindUp(Kind(chain->targets.front()));
    Over(
        chain, time,
        [from, initValue, time](Unit_Ctrl& unit, float r) {
            // The curve is given the share of time gone, which runs from 0 to 1 as r falls from
            // `time` to 0.
            unit.SetBlend(Interpolate(from, initValue, HitCurve(1.0f - Remaining(r, time))));
        },
        &Unit_Ctrl::CommonTop);
}

void Unit_Ctrl::CommonTop(const ChainRef& chain) {
    RaiseUnitEvent(attackTopEvent, chain->topWaitTime);
    Wait(chain, chain->topWaitTime, &Unit_Ctrl::CommonFall);
}

void Unit_Ctrl::CommonFall(const ChainRef& chain) {
    RaiseUnitEvent(attackFallEvent);
    const float speed = chain->attackSpeed;
    // The same rule for the first swing, measured over its real way: speed 0.1 from 3 down to 0
    // takes 0.3 s.
    CommonSwing(chain, std::max(speed, speed * std::abs(chain->Target().value - chain->initValue)));
}

// Swings from `initValue` to the current target. It runs evenly in time, without the hit curve
// that shapes the wind-up.
void Unit_Ctrl::CommonSwing(const ChainRef& chain, float time) {
    SetTrailTime(2.0f);
    // Chosen anew for each swing, so targets of different kinds can be mixed in one attack.
    ApplySwing(Kind(chain->Target()));
    const float from = chain->initValue;
    const float to = chain->Target().value;
    Over(
        chain, time,
        [from, to, time](Unit_Ctrl& unit, float r) { unit.SetBlend(Interpolate(to, from, Remaining(r, time))); },
        &Unit_Ctrl::CommonImpact);
}

void Unit_Ctrl::CommonImpact(const ChainRef& chain) {
    // Raised before the next step is scheduled, while the unit still counts as attacking. The list
    // is empty here, unlike the three entries that ContinuityImpact sends.
    RaiseUnitEvent(attackBottomEvent, chain->Target().name, std::vector<std::string>());
    if (!chain->AtLastTarget()) Wait(chain, chain->fallWaitTime, &Unit_Ctrl::CommonNextSwing);
    else Wait(chain, kSettleTime, &Unit_Ctrl::CommonRecover);
}

void Unit_Ctrl::CommonNextSwing(const ChainRef& chain) {
    // Each further swing starts where the last one struck.
    chain->initValue = chain->Target().value;
    // Must follow the line above: with the index moved first, the swing would start at its own
    // goal and cover no distance.
    ++chain->index;
    // Further swings ignore `attackSpeed`: a way of 2 takes 0.16 s, and anything up to 1 takes
    // 0.08 s.
    CommonSwing(chain, std::max(0.08f, std::abs(chain->Target().value - chain->initValue) * 0.08f));
}

void Unit_Ctrl::CommonRecover(const ChainRef& chain) {
    SwitchOffSecondaryMotion();
    SetTrailEnabled(false);
    SetTrailTime(0.2f);
    Recover(chain, &Unit_Ctrl::CommonFinish);
}

void Unit_Ctrl::CommonFinish(const ChainRef&) {
    isAttacking = false;
    striking = false;
    UnitReady();
    RaiseUnitEvent(attackFinishEvent);
    // Bindings to the impact event last for one CommonAttack, so a listener has to bind again
    // before the next. Clearing comes last, which also drops what a finish listener has just
    // bound.
    attackBottomEvent.Clear();
}

// ContinuityAttack: raise and strike once per target, with staged damage.

void Unit_Ctrl::ContinuityAttack(float initValue, float upSpeed, float fallSpeed,
                                 std::vector<StringFloatPack> targetValues) {
    if (targetValues.empty()) {
        engine::Debug::LogWarning("ContinuityAttack without targets starts no strike");
        return;
    }
    ChainRef chain = BeginAttack(std::move(targetValues));
    if (!chain) return;
    chain->initValue = initValue;
    chain->upSpeed = upSpeed;
    chain->fallSpeed = fallSpeed;
    // Both sides are floats, so 10 damage over 3 targets reaches CeilWholePart as 3.33 and not as
    // a truncated 3.
    chain->stageDamage = CeilWholePart(static_cast<float>(damage) / static_cast<float>(chain->targets.size()));
    ContinuityRaise(chain);
}

// Serves as the first wind-up and as the way back up after each strike but the last. `initValue`
// stays fixed in this attack, so each raise goes to the same height. The trail is off meanwhile,
// so that only the downward swing can draw one.
void Unit_Ctrl::ContinuityRaise(const ChainRef& chain) {
    const float from = Blend();
    const float speed = chain->upSpeed;
    const float time = std::max(speed, std::abs(from - 1.0f) * speed);
    const float to = chain->initValue;
    SetTrailEnabled(false);
    SetTrailTime(0.0f);
    Over(
        chain, time,
        [from, to, time](Unit_Ctrl& unit, float r) {
            unit.SetBlend(Interpolate(from, to, HitCurve(1.0f - Remaining(r, time))));
        },
        &Unit_Ctrl::ContinuitySwing);
}

void Unit_Ctrl::ContinuitySwing(const ChainRef& chain) {
    const StringFloatPack& target = chain->Target();
    const int kind = Kind(target);
    // An unknown kind matches neither branch and keeps the trail off, as ContinuityRaise left it.
    if (kind == 0 || kind == 1) SetTrailEnabled(true);
    else if (kind == 2) SetTrailEnabled(false);
    SetTrailTime(0.1f);
    RaiseUnitEvent(attackFallEvent);
    const float speed = chain->fallSpeed;
    const float time = std::max(speed, speed * std::abs(target.value - chain->initValue));
    float divisor = 1.0f;
    if (kind == 0) {
        SetId(2);
        divisor = 1.6f;
    } else if (kind == 1) {
        SetId(1);
        divisor = 0.74f;
    }
    const float from = chain->initValue;
    // The divisor moves the end pose to suit the id just set: for kind 0 a target of 0.8 ends at
    // 0.5, and for kind 1 a target of 0.37 ends at 0.5. The duration above is still worked out
    // from the undivided value.
    const float to = target.value / divisor;
    Over(
        chain, time,
        [from, to, time](Unit_Ctrl& unit, float r) {
            unit.SetBlend(Interpolate(from, to, HitCurve(1.0f - Remaining(r, time))));
        },
        &Unit_Ctrl::ContinuityImpact);
}

void Unit_Ctrl::ContinuityImpact(const ChainRef& chain) {
    SetTrailEnabled(false);
    SetTrailTime(0.0f);
    const StringFloatPack& target = chain->Target();
    // A cap lasts for the rest of the attack.
    if (target.states.Count() >= 2 && target.states[1] < chain->stageDamage) chain->stageDamage = target.states[1];
    // The texts are the zero-based strike number, its damage and the number of strikes: the second
    // of three strikes at 4 damage sends "1", "4", "3". The cap is applied first, so the damage
    // sent already respects it.
    RaiseUnitEvent(attackBottomEvent, target.name,
                   std::vector<std::string>{std::to_string(chain->index), std::to_string(chain->stageDamage),
                                            std::to_string(chain->targets.size())});
    if (!chain->AtLastTarget()) {
        // The next raise starts before the index moves on; its first step reads no target.
        ContinuityRaise(chain);
        ++chain->index;
    } else {
        Wait(chain, kSettleTime, &Unit_Ctrl::ContinuityRecover);
    }
}

void Unit_Ctrl::ContinuityRecover(const ChainRef& chain) {
    SwitchOffSecondaryMotion();
    Recover(chain, &Unit_Ctrl::ChainFinish);
}

// Shared by ContinuityAttack and ContinuitySquatAttack. Unlike CommonFinish it leaves the bindings
// of attackBottomEvent in place.
void Unit_Ctrl::ChainFinish(const ChainRef&) {
    isAttacking = false;
    striking = false;
    UnitReady();
    RaiseUnitEvent(attackFinishEvent);
}

// ContinuitySquatAttack: quick downward strikes from the rest pose.

void Unit_Ctrl::ContinuitySquatAttack(int count) {
    ChainRef chain = BeginAttack({});
    if (!chain) return;
    // The count is compared only after a strike has landed, so 0 or a negative count still gives
    // one strike.
    chain->count = count;
    SetTrailEnabled(true);
    SquatRaise(chain);
}

void Unit_Ctrl::SquatRaise(const ChainRef& chain) {
    const float from = Blend();
    // At least 0.04 s; a raise from blend 0, where each fall ends, takes just that.
    const float time = std::max(0.04f, std::abs(from - 1.0f) * 0.04f);
    Over(
        chain, time,
        [from, time](Unit_Ctrl& unit, float r) {
            unit.SetBlend(Interpolate(from, 1.0f, HitCurve(1.0f - Remaining(r, time))));
        },
        &Unit_Ctrl::SquatFall);
}

void Unit_Ctrl::SquatFall(const ChainRef& chain) {
    RaiseUnitEvent(attackFallEvent);
    constexpr float kFallTime = 0.12f;
    Over(
        chain, kFallTime,
        [](Unit_Ctrl& unit, float r) {
            unit.SetBlend(Interpolate(1.0f, 0.0f, HitCurve(1.0f - Remaining(r, kFallTime))));
        },
        &Unit_Ctrl::SquatImpact);
}

void Unit_Ctrl::SquatImpact(const ChainRef& chain) {
    // With a count of 3, the first two impacts send an empty name and the third sends "broken", so
    // listeners can tell the last strike by its name.
    if (chain->index + 1 < chain->count) {
        // The next raise is already under way when this impact is reported.
        SquatRaise(chain);
        ++chain->index;
        RaiseUnitEvent(attackBottomEvent, std::string(), std::vector<std::string>());
    } else {
        RaiseUnitEvent(attackBottomEvent, std::string("broken"), std::vector<std::string>());
        Wait(chain, kSettleTime, &Unit_Ctrl::SquatRecover);
    }
}

void Unit_Ctrl::SquatRecover(const ChainRef& chain) {
    SwitchOffSecondaryMotion();
    SetTrailEnabled(false);
    Recover(chain, &Unit_Ctrl::ChainFinish);
}

// CommonSquatAttack: one wind-up and one downward strike.

void Unit_Ctrl::CommonSquatAttack(float initValue, float topWaitTime, float) {
    ChainRef chain = BeginAttack({});
    if (!chain) return;
    chain->initValue = initValue;
    chain->topWaitTime = topWaitTime;
    SetTrailEnabled(true);
    RaiseUnitEvent(attackReadyEvent, topWaitTime);
    const float from = Blend();
    // The same rule as in CommonAttack with a fixed 0.16 s per unit of blend.
    const float time = std::max(0.16f, std::abs(from - 1.0f) * 0.16f);
    Over(
        chain, time,
        [from, initValue, time](Unit_Ctrl& unit, float r) {
            unit.SetBlend(Interpolate(from, initValue, HitCurve(1.0f - Remaining(r, time))));
        },
        &Unit_Ctrl::CommonSquatTop);
}

void Unit_Ctrl::CommonSquatTop(const ChainRef& chain) {
    RaiseUnitEvent(attackTopEvent, chain->topWaitTime);
    Wait(chain, chain->topWaitTime, &Unit_Ctrl::CommonSquatStrike);
}

void Unit_Ctrl::CommonSquatStrike(const ChainRef& chain) {
    RaiseUnitEvent(attackFallEvent);
    SetTrailTime(2.0f);
    // The strike's id is set only now, so the wind-up and the hold play under whatever id was set
    // before the attack.
    SetId(6);
    constexpr float kStrikeTime = 0.16f;
    const float from = chain->initValue;
    Over(
        chain, kStrikeTime,
        [from](Unit_Ctrl& unit, float r) { unit.SetBlend(Interpolate(0.0f, from, Remaining(r, kStrikeTime))); },
        &Unit_Ctrl::CommonSquatImpact);
}

void Unit_Ctrl::CommonSquatImpact(const ChainRef& chain) {
    // The same name that ends a ContinuitySquatAttack, so one listener can serve both.
    RaiseUnitEvent(attackBottomEvent, std::string("broken"), std::vector<std::string>());
    Wait(chain, kSettleTime, &Unit_Ctrl::CommonSquatRecover);
}

void Unit_Ctrl::CommonSquatRecover(const ChainRef& chain) {
    SwitchOffSecondaryMotion();
    SetTrailEnabled(false);
    SetTrailTime(0.2f);
    Recover(chain, &Unit_Ctrl::CommonSquatFinish);
}

void Unit_Ctrl::CommonSquatFinish(const ChainRef&) {
    // This attack reports its end before it returns to the ready pose.
    isAttacking = false;
    striking = false;
    RaiseUnitEvent(attackFinishEvent);
    // This resets `chargeForce`, so finish listeners of this attack can still read the charge,
    // while after the other attacks it is already 0.
    UnitReady();
    attackBottomEvent.Clear();
}

// Figure parts.

float Unit_Ctrl::Blend() const { return figure_An ? figure_An->GetFloat("Blend") : 0.0f; }

// Does nothing without a figure, like the other setters here, so the state methods can run on a
// unit that has no body yet.
void Unit_Ctrl::SetBlend(float value) const {
    if (figure_An) figure_An->SetFloat("Blend", value);
}

void Unit_Ctrl::SetId(int value) const {
    if (figure_An) figure_An->SetInteger("id", value);
}

// Looked up on each call and not cached, so the trail belongs to the current figure even after
// SetFigure.
engine::TrailRenderer* Unit_Ctrl::Trail() const {
    engine::Node* trail = figure_An ? Public_Ctrl::GetChild(figure_An->node(), "Trail") : nullptr;
    return trail ? trail->GetComponent<engine::TrailRenderer>() : nullptr;
}

void Unit_Ctrl::SetTrailEnabled(bool value) const {
    if (engine::TrailRenderer* trail = Trail()) trail->SetEnabled(value);
}

void Unit_Ctrl::SetTrailTime(float value) const {
    if (engine::TrailRenderer* trail = Trail()) trail->time = value;
}

// Runs when an attack begins, when it recovers and in UnitInit, so motion switched on during an
// attack does not last beyond it.
void Unit_Ctrl::SwitchOffSecondaryMotion() const {
    if (!figure_An) return;
    if (auto* motion = figure_An->node()->GetComponent<engine::SecondaryMotion>()) motion->SetEnabled(false);
}

// Kind 2 leaves the trail as it is; an unknown kind changes neither id nor trail.
void Unit_Ctrl::ApplyWindUp(int kind) const {
    switch (kind) {
        case 0:
            SetId(2);
            SetTrailEnabled(true);
            break;
        case 1:
            SetId(1);
            SetTrailEnabled(true);
            break;
        case 2: SetId(3); break;
        default: break;
    }
}

// Kind 1 changes its id between the two phases: it winds up with 1 and swings with 2. Kinds 0 and
// 2 keep the id of their wind-up.
void Unit_Ctrl::ApplySwing(int kind) const {
    switch (kind) {
        case 0:
        case 1: SetId(2); break;
        case 2: SetId(3); break;
        default: break;
    }
}
