#pragma once

#include "actors/Plate_Ctrl.h"
#include "actors/Unit_Ctrl.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"
#include "levels/LevelData.h"
#include "player/User_Ctrl.h"
#include "tests/modes/RecordingChop.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mode_test {

// A game world playing the recording chop mode on the given level rows.
class ChopGame {
public:
    explicit ChopGame(std::vector<std::string> rows = {"Mode_0,1,outDoor|Wood,3|Wood,2"}, std::uint64_t seed = 7)
        : fixture(Configure(std::move(rows), seed)), chop(*static_cast<RecordingChop*>(fixture.mode)) {}

    // Starts the level from the menu, and waits for the first slide to end.
    void Start() {
        fixture.game->StartGame();
        ASSERT_TRUE(fixture.StepUntil([this] { return fixture.fighter->canAttack; })) << "the first slide never ends";
    }

    // The live bands become exactly these.
    void SetBands(std::vector<ProgressPack> bands) { fixture.game->progressGroup.progressPacks = std::move(bands); }

    // The plates of a round (top first) get these hit points, and the round its new total.
    void SetPlates(int round, const std::vector<int>& hps) {
        RoundData& data = *fixture.Round(round);
        ASSERT_EQ(data.plate_Ctrls.size(), hps.size());
        for (std::size_t i = 0; i < hps.size(); ++i) data.plate_Ctrls[i]->fullHp = data.plate_Ctrls[i]->hp = hps[i];
        data.roundHp = data.hpCount();
        fixture.game->currentLevelData.hpCount = fixture.game->currentLevelData.plateHpCount();
    }

    std::vector<int> Hps(int round) const {
        std::vector<int> hps;
        for (const Plate_Ctrl* plate : fixture.Round(round)->plate_Ctrls) hps.push_back(plate->hp);
        return hps;
    }

    // Charges until a tap would count: the fighter may strike and the meter phase has passed the lock.
    void ChargePastLock() {
        ASSERT_TRUE(fixture.StepUntil([this] {
            return fixture.fighter->canAttack && !fixture.fighter->isAttacking && chop.forceTime >= Mode_0::kTapLock;
        })) << "the meter never passes the tap lock";
    }

    // The meter value the next charging frame shows.
    float NextMeterValue() const { return Public_Ctrl::SinFunctionGetY(chop.forceTime, 0, 0.5f, 1, 0.51f); }

    // Sets the player's force so that a tap in the next frame has the strike value `value`.
    void ForceStrikeValue(int value) {
        const float v = std::fmax(0.0f, NextMeterValue());
        ASSERT_GT(v, 0.0f);
        const int guess = static_cast<int>(static_cast<float>(value) / v);
        for (int force = std::max(1, guess - 3); force <= guess + 3; ++force) {
            if (WholePart(v * static_cast<float>(force)) == value) {
                fixture.user->userForce = force;
                return;
            }
        }
        FAIL() << "no force gives the strike value " << value;
    }

    // A tap: the finger goes down in the next frame and lifts in the one after.
    void Tap() {
        fixture.TouchDown();
        fixture.Step();
        fixture.TouchUp();
        fixture.Step();
    }

    // Waits until the strike under way has ended.
    void FinishStrike() {
        ASSERT_TRUE(fixture.StepUntil([this] { return !fixture.fighter->isAttacking; })) << "the strike never ends";
    }

    test::GameFixture fixture;
    RecordingChop& chop;

private:
    static test::GameFixture::Options Configure(std::vector<std::string> rows, std::uint64_t seed) {
        test::GameFixture::Options options;
        options.levelRows = std::move(rows);
        options.seed = seed;
        options.makeMode = [](engine::Node& node) -> Mode_Base* { return node.AddComponent<RecordingChop>(); };
        return options;
    }
};

// Hit points a plate lost, counting a plate that went below 0 as having lost all it had.
inline int Lost(int before, int after) { return before - std::max(after, 0); }

}  // namespace mode_test
