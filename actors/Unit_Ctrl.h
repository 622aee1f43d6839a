#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "foundation/DataPacks.h"
#include "foundation/Events.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class TrailRenderer;
}  // namespace engine

// The fighter. Sits on the fighter's root object and owns the current body model (the figure, whose root carries
// `figure_An`), the worn helmet and glove, the meter value the mode feeds in and the damage of the strike in hand.
//
// An attack plays no fixed clip: it drives the figure animator's float "Blend" (1 = arm raised, lower = further
// down the swing) through a chain of timed steps of Public_Ctrl, all in game time and all under the figure task
// name, switches the state with the int "id", and raises the attack events at the moments the modes care about.
// Each step starts the next one from its end callback, so a chain has one pending step at a time; the first step
// of an attack runs inside the attack call.
//
// Events: the modes bind them before each attack and may rebind them from their own handlers; each is raised from
// a copy, so a handler that rebinds the event it is called from is safe. An unbound event is skipped.
//
// Preconditions: a Public_Ctrl exists and `figure_An` is set before an attack (an attack without either is refused
// with one log line). The "Trail" trail renderer and the bones "Hand", "Palm", "Forehead" and "Foot" are found in
// the figure by name; a missing one is a fault of the figure asset and the part that needs it does nothing.
class Unit_Ctrl : public engine::Component {
public:
    // Animator on the root object of the current figure; every pose, state and task name refers to it.
    engine::Animator* figure_An = nullptr;
    // Master switch: while false no attack and no charge starts.
    bool active = true;
    // A new strike may start. Cleared by every attack start; set by UnitInit and by the modes.
    bool canAttack = false;
    // From an attack's start to the end of its recovery.
    bool isAttacking = false;
    // From the first ChargeForce to the next attack start or UnitInit.
    bool isCharging = false;
    // The meter value the mode gave last; reset by UnitInit and UnitReady.
    float chargeForce = 0;
    // Hit points the current strike still carries; set and spent by the modes. ContinuityAttack stages it.
    int damage = 0;

    // When an attack's recovery ends.
    VoidEvent attackFinishEvent;
    // When a wind-up attack starts, with the top wait time.
    FloatEvent attackReadyEvent;
    // When the wind-up reaches the top, with the top wait time.
    FloatEvent attackTopEvent;
    // When the downward swing starts.
    VoidEvent attackFallEvent;
    // At each impact, with the impact's type text and a list of texts (see each attack).
    StringsEvent attackBottomEvent;

    // The worn glove and helmet; none until one is put on.
    engine::Node* glove = nullptr;
    engine::Node* helmet = nullptr;

    Unit_Ctrl() = default;
    // A copy keeps the authored fields and starts with no events, no outfit and no cached bones.
    Unit_Ctrl(const Unit_Ctrl& other);

    // The cached bones, looked up from the figure root on first use; nullptr when the figure lacks them.
    engine::Node* hand();
    engine::Node* palm();
    engine::Node* forehead();
    engine::Node* foot();

    // The name every step of this figure's attacks runs under: the decimal instance id of the figure object.
    // Empty without a figure.
    std::string FigureTaskName() const;

    // Makes `figure` the fighter's body: with an animator it becomes `figure_An`, moves to the fighter root and
    // runs UnitInit; then the bones are looked up in it afresh.
    void SetFigure(engine::Node* figure);
    // Wear a new helmet / glove, hiding the one worn before. The caller has already placed the new object under
    // `forehead()` / `palm()`; its local transform is reset here.
    void SetHelmet(engine::Node* newHelmet);
    void SetGlove(engine::Node* newGlove);

    // Back to idle, ready for a strike; asks the scheduler to stop the figure's pending step.
    void UnitInit();
    // One of the attacks below runs, from its start to the end of its recovery (or the next UnitInit). Unlike
    // `isAttacking`, which the first level's lesson also sets to hold the meter still, only an attack sets it.
    // A tap must not start an attack while it holds: both would run under the figure's one task name, and a
    // pending wait of the first would later replace a step of the second, which could then never end. (A mode
    // that goes on with a chain from the first attack's recovery, as the tower's series does, replaces that
    // recovery and so takes the attack over.)
    bool IsStriking() const { return striking; }
    // Back to the ready pose; called at the end of every attack. The pose ("id" 2) is only taken while
    // `canAttack` is set, which at the end of an attack normally means the mode already allowed the next strike.
    void UnitReady();
    // Per-frame hook of the modes; it does nothing.
    void UnitUpdate() {}
    // "Idle", "LowChop", "HeadButt", "Win", "Kick", "BottomChop", "Fail" or "HandFail"; any other name changes
    // nothing.
    void ChangeAnime(std::string_view name);
    // Stores the meter value while the fighter may strike.
    void ChargeForce(float value);

    // Wind-up, a hold of `topWaitTime` at the top, then one swing per target (`fallWaitTime` between them).
    void CommonAttack(float initValue, float topWaitTime, float fallWaitTime, float attackSpeed,
                      std::vector<StringFloatPack> targetValues);
    // One quick raise and strike per target; `damage` is split into equal stages that a target may cap.
    void ContinuityAttack(float initValue, float upSpeed, float fallSpeed, std::vector<StringFloatPack> targetValues);
    // `count` quick downward strikes from the rest pose.
    void ContinuitySquatAttack(int count);
    // One wind-up and one downward strike; `fallWaitTime` is not used.
    void CommonSquatAttack(float initValue, float topWaitTime, float fallWaitTime);

    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("figure_An", figure_An);
        v("active", active);
    }

private:
    struct Chain;
    using ChainRef = std::shared_ptr<Chain>;
    using ChainStep = void (Unit_Ctrl::*)(const ChainRef&);

    // The common start of every attack; nullptr when the attack is refused.
    ChainRef BeginAttack(std::vector<StringFloatPack> targets);
    // A step over `time` calling `pose` with the remaining time, then `next`; a wait of `time`, then `next`.
    template <class Pose>
    void Over(const ChainRef& chain, float time, Pose pose, ChainStep next);
    void Wait(const ChainRef& chain, float time, ChainStep next);
    // The return to "Blend" 1 over 0.16 s from wherever the pose is, then `next`.
    void Recover(const ChainRef& chain, ChainStep next);

    void CommonTop(const ChainRef& chain);
    void CommonFall(const ChainRef& chain);
    void CommonSwing(const ChainRef& chain, float time);
    void CommonImpact(const ChainRef& chain);
    void CommonNextSwing(const ChainRef& chain);
    void CommonRecover(const ChainRef& chain);
    void CommonFinish(const ChainRef& chain);

    void ContinuityRaise(const ChainRef& chain);
    void ContinuitySwing(const ChainRef& chain);
    void ContinuityImpact(const ChainRef& chain);
    void ContinuityRecover(const ChainRef& chain);
    void ChainFinish(const ChainRef& chain);

    void SquatRaise(const ChainRef& chain);
    void SquatFall(const ChainRef& chain);
    void SquatImpact(const ChainRef& chain);
    void SquatRecover(const ChainRef& chain);

    void CommonSquatTop(const ChainRef& chain);
    void CommonSquatStrike(const ChainRef& chain);
    void CommonSquatImpact(const ChainRef& chain);
    void CommonSquatRecover(const ChainRef& chain);
    void CommonSquatFinish(const ChainRef& chain);

    // The figure animator's parameters; nothing happens without a figure.
    float Blend() const;
    void SetBlend(float value) const;
    void SetId(int value) const;
    // The figure's "Trail" renderer, or nullptr.
    engine::TrailRenderer* Trail() const;
    void SetTrailEnabled(bool value) const;
    void SetTrailTime(float value) const;
    void SwitchOffSecondaryMotion() const;
    // The wind-up and swing columns of the swing table for `kind`.
    void ApplyWindUp(int kind) const;
    void ApplySwing(int kind) const;

    bool striking = false;
    engine::Node* _hand = nullptr;
    engine::Node* _palm = nullptr;
    engine::Node* _forehead = nullptr;
    engine::Node* _foot = nullptr;
    // Steps hold this and find the fighter through it; OnDestroy empties it, so a step that outlives the
    // fighter does nothing.
    std::shared_ptr<Unit_Ctrl*> self = std::make_shared<Unit_Ctrl*>(this);
};

// Raises `event` with `args` through a copy of its targets, so that a target may rebind or clear the event it is
// called from.
template <class Event, class... Args>
void RaiseUnitEvent(const Event& event, Args&&... args) {
    if (!event) return;
    const Event targets = event;  // NOLINT(performance-unnecessary-copy-initialization): the copy is the point
    targets(std::forward<Args>(args)...);
}
