/*
 * Turns a released drag into a series of chops and handles each blow as it lands. PlanGoodStrike
 * compares the strike with the round's remaining hit points, records the overshoot in
 * isOverRoundHpALot for JudgeRound, and hands the fighter the list of targets. The name each
 * target carries comes back in OnAttackBottom, which sends real blows to damage and force drain,
 * and the extra one to the warning flash.
 */
#include "modes/Mode_2.h"

#include "actors/Unit_Ctrl.h"
#include "engine/core/Debug.h"
#include "engine/core/Require.h"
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

}  // namespace

// The three strikes.

bool Mode_2::PlanGoodStrike(const StrikeRef& strike) {
    Unit_Ctrl& fighter = *Fighter();
    RoundData& round = *CurrentRound();
    const std::vector<Plate_Ctrl*>& plates = StrikePlates(*strike);
    ++successTimes;
    fighter.damage = currentValue;

    const int A = round.aliveHpCount();
    const int I = strike->value;
    const int F = round.hpCount();
    // With 40 of 100 hit points alive, a strike of 70 gives -0.30 and overshoots at the default
    // rate of 0.25, while 65 gives exactly -0.25 and does not.
    const float left = F > 0 ? static_cast<float>(A - I) / static_cast<float>(F) : 0.0f;
    isOverRoundHpALot = left < -scuccessOverRate;
    engine::Debug::Log("Overshoot: ({} - {}) / {} = {:.3f} < {:.3f}: {}", A, I, F, left, -scuccessOverRate,
                       isOverRoundHpALot);
    const int n = std::clamp(round.JudgeAttackCount(currentValue), 1, static_cast<int>(plates.size()));
    std::vector<StringFloatPack> targets = ChopSeries(plates, n);
    // Added last so that the series closes on it; its value is the surplus, 30 for a strike of 70
    // on 40 hit points.
    if (isOverRoundHpALot) targets.emplace_back(std::string(kOvershoot), 0.1f, std::vector<int>{kLowChop, I - A});
    fighter.ContinuityAttack(1, 0.064f, 0.08f, std::move(targets));
    return false;
}

// The fighter's events.

void Mode_2::OnAttackBottom(const Strike& strike, const std::string& name, const std::vector<std::string>& values) {
    if (name == kOvershoot) {
        REQUIRE_OR_RETURN(Fighter() && Game());
        FlashBadBox(strike);
        Plate_Ctrl::PlayKnockVoice(StrikeTopPlate(strike));
        return;
    }
    // The callback refers to `strike` without copying it, so it must not be kept beyond the
    // strike's life.
    JudgeStrikeBlow(strike, name, values, Stand(), [this, &strike](int damage) { DrainForce(damage, strike); });
}

void Mode_2::DrainForce(int damage, const Strike& strike) {
    // A blow of 10 from a strike of 50 takes 0.2 off the force; the floor of 1 prevents a division
    // by zero.
    force -= static_cast<float>(damage) / static_cast<float>(std::max(1, strike.value));
    if (UiManager* ui = Ui()) ui->ChargeForceProgress(force, UserForce(), false);
}

void Mode_2::SetBadBoxColour(const engine::Color& colour) const {
    if (badBoxMaterial) badBoxMaterial->color = colour;
}

void Mode_2::FlashBadBox(const Strike& strike) {
    SetBadBoxColour(engine::Color::White());
    const RoundData* round = Game() ? Game()->currentLevelData.GetRound(strike.round) : nullptr;
    REQUIRE_OR_RETURN(Tasks());
    if (!round || !round->plateform) return;
    engine::MaterialRef material = badBoxMaterial;
    const engine::Color red = Colour("red");
    Tasks()->KeepTimeDoing(kBadBoxFlash, TaskTime::Game, std::to_string(round->plateform->InstanceId()) + "BadBoxColor",
                           [material, red](float r) {
                               if (!material) return;
                               // r of 0.64 gives white, 0.32 the midpoint and 0 red.
                               material->color = engine::Lerp(red, engine::Color::White(), r / kBadBoxFlash);
                           });
}
