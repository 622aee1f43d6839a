#pragma once

#include "engine/render/Material.h"
#include "foundation/Touch_Ctrl.h"
#include "modes/ChopMode.h"

#include <memory>
#include <string>
#include <vector>

// The drag force mode: a slingshot instead of the swinging meter. The player presses on the game area and drags
// the finger away; the drag length sets the force, which wobbles a little up or down around it, and releasing
// the finger strikes. Every release is a series of chops ("good"); the aim is to clear the round without
// overshooting it by more than a share of its hit points. The hand circle under the finger turns from white to
// green as the force nears the round's remaining hit points and red once it would overshoot. An overshoot flashes
// the round's warning box and adds one empty blow; on the last round it loses the level although every plate is
// broken. Rounds, slides, plates, damage, rewards and the revive are ChopMode's.
//
// Frame: the touch handler installed as a level starts follows the drag (force, wobble phase, hand circle) in the
// touch component's update and sets the game manager's tap flag on a long enough release. GameRun charges the
// fighter with the real force while he may strike and takes a pending release as soon as a force is dragged and
// the fighter may strike; one release starts one strike. Round changes and the end of the level come from the
// break watchers of Mode_Base, through JudgeRound.
//
// `roundData` points into the live level and is valid until the next CreateLevel; outside the live level's
// rounds it is nullptr (a touch on the menu after a longer level than the one prepared finds no round).
class Mode_2 : public ChopMode {
public:
    // A drag shorter than this (pixels) neither sets a force nor strikes on release.
    static constexpr float kDeadZone = 32;
    // The part of the drag that gives no force, in pixels.
    static constexpr float kDragSlack = 8;
    // A drag of this share of the screen width (plus the slack) gives the full force.
    static constexpr float kFullDrag = 0.42f;
    // The wobble's amplitude is drawn from this range at the start of a level and at each flip.
    static constexpr float kMinWobble = 0.05f;
    static constexpr float kMaxWobble = 0.08f;
    // The wobble phase advances by the frame time × GetHardLevel() × |forceDiffer| × this.
    static constexpr float kWobbleSpeed = 32;
    // The wobble flips direction when it falls to within this of its bottom.
    static constexpr float kWobbleBottom = 0.001f;
    // The warning box fades from white back to red over this many seconds after an overshoot.
    static constexpr float kBadBoxFlash = 0.64f;

    // Allowed overshoot as a share of the round's full hit points.
    float scuccessOverRate = 0.25f;
    // Dragged force, 0 to 1 (drained below 0 by the blows of a strike until the next drag).
    float force = 0;
    // Amplitude of the wobble, its sign the current direction.
    float forceDiffer = 0;
    // Wobble position, 0 to 1.
    float foreceT = 0;
    // Sign of the wobble: 1 or -1.
    int forceDirection = 1;
    // The last series strike overshot the round.
    bool isOverRoundHpALot = false;
    // The round being played, set when a touch begins and at each strike; nullptr outside the live level.
    RoundData* roundData = nullptr;
    // Material of the rounds' warning box: red, flashed white on an overshoot. May be unset (no flash).
    engine::MaterialRef badBoxMaterial;

    Mode_2() = default;
    Mode_2(const Mode_2& other)
        : ChopMode(other), scuccessOverRate(other.scuccessOverRate), badBoxMaterial(other.badBoxMaterial) {}

    // The dragged force with the wobble: force + forceDiffer × foreceT (foreceT clamped to 0..1).
    float realForce() const;

    // The camera turns to see the fight from the left before the level starts as in the chop mode.
    void GameStart() override;
    void GameFinish(bool result) override;
    void Revive() override;
    void JudgeRound() override;
    // One "good" band covering the whole meter: every release is a series strike.
    void SetRoundData(int roundLevel) override;
    // Places the bands without chance: each "good" band is [goodMinSzie, goodMaxSzie], lowered by the end
    // distance when it would reach past 1 - end; the same for the "perfect" bands; then redraws the meter.
    void RandomRoundData(float goodInit, int goodCount, float goodMinSzie, float goodMaxSzie, float goodEndDistance,
                         float perfectInit, int perfectCount, float perfectMinSzie, float perfectMaxSize,
                         float perfectEndDistance) override;

    template <class V>
    void Fields(V& v) {
        ChopMode::Fields(v);
        v("scuccessOverRate", scuccessOverRate);
        v("badBoxMaterial", badBoxMaterial);
    }

protected:
    std::string_view Stand() const override;
    // The drag starts afresh with each level: no overshoot, a new wobble, the warning box red, the drag handler.
    void PrepareInput() override;
    // Every round stands on the block that carries the warning box.
    const GoodsObjectData* RoundPlatformEntry(int roundIndex, const GoodsObjectData& plateEntry) const override;
    // The meter shows the real force and runs the wobble; a release waits until a force is dragged and the
    // fighter may strike, and starts one strike at once, without the band's word.
    float MeterValue() const override { return realForce(); }
    float MeterAdvance(float deltaTime) const override;
    bool TapReady(const Unit_Ctrl& fighter) const override;
    void TakeTap(Unit_Ctrl& fighter) override;
    bool ShowsTapBand() const override { return false; }
    // The strike value is the real force times the player's force, at least 1.
    int StrikeValue(float meterValue) const override;
    // The strike overshoots when it would deal more than the round has left by over the allowed share of it.
    bool PlanGoodStrike(const StrikeRef& strike) override;
    // The touch handler of play, installed by PrepareInput.
    void OnTouched(TouchBaseType touchType, engine::Vector3 touchPos);
    void OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) override;
    // A lost level pays a fifth of 32 % of the level's diamonds and melts 64 % of the lying ones; then the
    // fighter shows the failed hand.
    int LostLevelDiamonds() const override;
    float LostLevelDiamondMelt() const override { return 0.64f; }
    void OnLevelLost() override;

private:
    // The blows drain the force by their share of the released value, and the meter follows.
    void DrainForce(int damage, const Strike& strike);
    // The round's warning box flashes white and fades back to red.
    void FlashBadBox(const Strike& strike);
    void SetBadBoxColour(const engine::Color& colour) const;
    // A colour of the interface's table; white without the interface.
    static engine::Color Colour(std::string_view name);
    // The wobble takes one step from forceTime; at the bottom of a falling swing it flips and draws anew.
    void StepWobble();

    // Alive and full hit points of the round as the touch began; 0 without a round.
    int touchAliveHp = 0;
    int touchFullHp = 0;
};
