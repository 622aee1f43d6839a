#pragma once

#include "modes/Mode_Base.h"

#include <string>
#include <vector>

class Mode_1_Attack_Ctrl;

// The carousel. Every round of the level is one platform with a short stack of plates, and the platforms stand
// in a ring of radius kRingRadius around `centerPoint`, in front of the fighter. The ring turns with the meter
// phase, faster as plates disappear when `fullSpeed` differs from `initSpeed`; a tap starts one chop at once (no
// phase lock), and every plate the chop zone touches is destroyed outright and pays one reward at the last plate
// destroyed, coins or diamonds whose amount grows with each hit. The band a tap falls in decides nothing: the
// "good" bands only mark, one per round whose top plate stands, where that round's stack is. This mode gives one
// chop per round and always ends the level as won, when the chops are used up or no plate is left.
//
// Frame: GameRun turns the ring and charges the meter while the fighter may strike, and takes a held tap at once.
// The chop runs as the fighter's chain of tasks; the zone collects the plates it touches during the physics
// steps of the chop; the blow handler destroys them; the after-strike handler counts the chop and calls
// NextTime, which ends the level or lets the next chop start.
//
// Scene data: `centerPoint` (its child "Platform" is the ring's visible base) and `attack_Ctrl` (the chop zone,
// with its trigger collider). A scene that leaves them unset gets stand-ins made on first use: a turning centre
// where the game's "Game"/"Mode_1_Platform" stands (kDefaultCentre without it), and a zone on the fighter
// covering the place in front of the fighter that the stacks pass.
class Mode_1 : public Mode_Base {
public:
    static constexpr float kRingRadius = 1.5f;
    // Width of each round's band on the meter.
    static constexpr float kBandSection = 0.06f;
    static constexpr float kStartWait = 0.3f;
    static constexpr float kCameraGlide = 0.16f;
    static constexpr float kNextTimeWait = 0.32f;
    // The turning speed of a level whose table cell gives none.
    static constexpr float kDefaultSpeed = 0.8f;
    // A finished level pays at least this much money (and at least one diamond).
    static constexpr int kLeastMoney = 10;
    // Money hits a level pays at most; every hit after them pays diamonds.
    static constexpr int kMoneyHits = 4;
    // The ring makes this share of a turn per radian of meter phase.
    static constexpr float kTurnPerPhase = 0.32f;
    // The stand-ins' placement: the ring's centre without a ring base in the scene, and the chop zone's box
    // (centred kZoneHeight above the ground where the stacks pass in front of the fighter).
    static constexpr float kDefaultCentreZ = 3;
    static constexpr float kZoneHeight = 1.1f;
    static constexpr float kZoneWidth = 0.5f;
    static constexpr float kZoneTall = 1.3f;
    static constexpr float kZoneDepth = 0.8f;

    // The turning centre; the platforms are its children.
    engine::Node* centerPoint = nullptr;
    // Turning speed at the start of the level and with every plate destroyed; both are the level's speed.
    float initSpeed = 1;
    float fullSpeed = 8;
    // Chops available in the level (the number of rounds), and chops used (in Mode_1_1: chops that hit).
    int fullAttackCount = 0;
    int attackCount = 0;
    // Not used.
    int brokenPlateCount = 0;
    // The trigger zone of the fighter's chop.
    Mode_1_Attack_Ctrl* attack_Ctrl = nullptr;
    // Multipliers of the level's money and diamonds; each hit raises one of them.
    float moneyMultiple = 0.5f;
    // Money hits so far; at most kMoneyHits pay money.
    int moneyMiltipleTimes = 0;
    float diamondMultiple = 0.5f;

    Mode_1() = default;
    // A copy keeps the authored scene references; counters and multipliers start afresh.
    Mode_1(const Mode_1& other) : Mode_Base(other), centerPoint(other.centerPoint), attack_Ctrl(other.attack_Ctrl) {}

    void GameTopPanelRefresh() override;
    void GameInit() override;
    void GameStart() override;
    void Revive() override;
    void GameRun() override;
    void GameFinish(bool result) override;
    void GameSettlement(bool result) override;
    // A round is never judged: the chops decide the level.
    void JudgeRound() override {}
    // The chop destroys what it touches; the per-blow judgement judges nothing.
    bool AttackJudeg(int, const std::string&, const std::string&, int) override { return false; }
    void CreateLevel(const LevelData& levelData) override;
    engine::Node* CreatePlatform(engine::Node& plateObject, engine::Node& platfomObject, int Index, int count,
                                 int roundHp, PlateSate plateSate) override;
    void NextTime() override;
    // Rounds do not follow one another: every stack stands on the ring from the start.
    void NextRound() override {}

    // The live bands: a "good" band `section` wide per round whose first plate still stands, round n − 1 lowest
    // (centred at 0.5 / n) and round 0 highest; then the meter is redrawn.
    void RoundData(float section, bool havePerformance);

    template <class V>
    void Fields(V& v) {
        Mode_Base::Fields(v);
        v("centerPoint", centerPoint);
        v("attack_Ctrl", attack_Ctrl);
    }

protected:
    // Hooks of the miss-loses carousel.
    // After a chop has struck: count it and show the level's progress.
    virtual void CountChop();
    // Coins of a money hit and diamonds of a diamond hit, for the drawn step `a` (0..3).
    virtual int MoneyHitCoins(int a);
    virtual int DiamondHitDiamonds(int a);

    // Shared steps.
    // Scene stand-ins for a scene without a turning centre or chop zone.
    void EnsureSceneParts();
    // The level start after each mode's own first step (the table row, the ring, the start wait).
    void StartLevel();
    // The ring turns back to its start.
    void ResetRing();
    // Shows the ring's visible base, the centre's child "Platform".
    void ShowRingBase();
    // Switches the chop zone off and forgets what it touched.
    void DisableChopZone(bool forget);
    // The chop zone's list of touched plates; empty without a zone.
    std::vector<Plate_Ctrl*>& TouchedPlates();
    // 1 − alive share of the level's plates (1 for a level without plates).
    static float DestroyedShare();
    // The "failAttack" clip of a lost chop.
    void FailSound();

private:
    void Charge(Unit_Ctrl& fighter);
    void TakeChop(Unit_Ctrl& fighter, const std::string& state);
    void OnChopBottom(const std::string& state, const std::string& name);
    void OnChopFinish();
    // The reward of a hit, at `top`.
    void Reward(const engine::Vector3& top);
    void MoneyHit(int a, const engine::Vector3& top);
    void DiamondHit(int a, const engine::Vector3& top);

    std::vector<Plate_Ctrl*> noPlates;
};
