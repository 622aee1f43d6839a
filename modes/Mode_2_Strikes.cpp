#include "modes/Mode_2.h"

#include "actors/Unit_Ctrl.h"
#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "flow/GameManager.h"
#include "foundation/DataPacks.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/Game_Data.h"
#include "levels/LevelData.h"
#include "modes/ModeScene.h"
#include "ui/UiManager.h"

#include <algorithm>
#include <string>

// The strikes of the drag force mode: their planning, the fighter's events and the judgement of each blow.

namespace {

using namespace mode_scene;

// The empty blow an overshooting strike ends with.
constexpr std::string_view kOvershoot = "fail";
// The camera stand of this mode: the fight seen from the left.
constexpr std::string_view kStand = "GamingLeft";

// The swing variant of a chop at a low plate.
constexpr int kLowChop = 0;

engine::Color Colour(std::string_view name) { return Ui() ? Ui()->Colour(name) : engine::Color::White(); }

}  // namespace

void Mode_2::BindStrike(Unit_Ctrl& fighter, const StrikeRef& strike) {
    fighter.attackFallEvent = [this] { CommonSwingSound(); };
    fighter.attackBottomEvent = [this, strike](const std::string& name, const std::vector<std::string>& values) {
        OnAttackBottom(*strike, name, values);
    };
    fighter.attackFinishEvent = [this, strike] { OnAttackFinish(*strike); };
}

// The three strikes.

bool Mode_2::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    fighter.damage = currentValue;

    // The strike overshoots when it would deal more than the round has left by over the allowed share of it.
    const int A = round.aliveHpCount();
    const int I = strike->invariant;
    const int F = round.hpCount();
    const float left = F > 0 ? static_cast<float>(A - I) / static_cast<float>(F) : 0.0f;
    isOverRoundHpALot = left < -scuccessOverRate;
    engine::Debug::Log("Overshoot: ({} - {}) / {} = {:.3f} < {:.3f}: {}", A, I, F, left, -scuccessOverRate,
                       isOverRoundHpALot);
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 1, static_cast<int>(plates.size()));

    const float S = BoxStepHeight();
    std::vector<int> blows(static_cast<std::size_t>(n));
    for (int& count : blows) count = n < 3 ? Draws().Range(2, 4) : 1;

    std::vector<StringFloatPack> targets;
    for (int i = 0; i < n; ++i)
        AddChops(targets, *plates[static_cast<std::size_t>(i)], S, blows[static_cast<std::size_t>(i)]);
    if (isOverRoundHpALot) targets.emplace_back(std::string(kOvershoot), 0.1f, std::vector<int>{kLowChop, I - A});
    fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    return false;
}

bool Mode_2::PlanPerfectStrike(const StrikeRef& strike) {
    // More than the round holds, so the head-butt breaks every plate of it.
    return PlanHeadButt(*strike, RoundBreakingDamage(CurrentRound()->roundHp));
}

bool Mode_2::PlanFailedStrike(const StrikeRef& strike) {
    Fighter()->attackFinishEvent = [this, strike] { OnAttackLost(*strike); };
    PlanFailedChop(strike);
    return false;
}

// The fighter's events.

void Mode_2::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    if (name == kOvershoot) {
        if (!Fighter() || !Game()) return;
        FlashBadBox(strike);
        Plate_Ctrl::PlayKnockVoice(StrikeTopPlate(strike));
        return;
    }
    JudgeStrikeBlow(strike, name, values, kStand, [this, &strike](int damage) { DrainForce(damage, strike); });
}

void Mode_2::DrainForce(int damage, const Strike& strike) {
    force -= static_cast<float>(damage) / static_cast<float>(std::max(1, strike.invariant));
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(force, UserForce(), false);
}

void Mode_2::SetBadBoxColour(const engine::Color& colour) const {
    if (badBoxMaterial) badBoxMaterial->color = colour;
}

void Mode_2::FlashBadBox(const Strike& strike) {
    SetBadBoxColour(engine::Color::White());
    const RoundData* round = Game() ? Game()->currentLevelData.GetRound(strike.round) : nullptr;
    if (!Tasks() || !round || !round->plateform) return;
    engine::MaterialRef material = badBoxMaterial;
    const engine::Color red = Colour("red");
    Tasks()->KeepTimeDoing(kBadBoxFlash, TaskTime::Game, std::to_string(round->plateform->InstanceId()) + "BadBoxColor",
                           [material, red](float r) {
                               if (!material) return;
                               material->color = engine::Lerp(red, engine::Color::White(), r / kBadBoxFlash);
                           });
}

void Mode_2::OnAttackFinish(const Strike&) { ShowStrikeProgress(); }

void Mode_2::OnAttackLost(const Strike&) {
    GameFinish(false);
    if (Unit_Ctrl* fighter = Fighter()) fighter->ChangeAnime("HandFail");
    PlayFailVoice();
}

// Judging a blow.

bool Mode_2::AttackJudeg(int damage, const std::string& state, const std::string& type, int count) {
    return JudgeBlow(damage, state, type, count);
}
