#pragma once

#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "modes/Mode_0.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mode_test {

// The chop mode as it plays, recording what the tests look at: the frame of every round judgement, every level
// end with its result, and the name of every blow that landed with the depth the hand reached for it (the
// figure's "Blend" at the impact).
class RecordingChop : public Mode_0 {
public:
    std::vector<std::int64_t> judgeRoundFrames;
    std::vector<bool> finishes;
    std::vector<std::string> blows;
    std::vector<float> blends;

    void JudgeRound() override {
        judgeRoundFrames.push_back(world()->time().frameCount);
        Mode_0::JudgeRound();
    }
    void GameFinish(bool result) override {
        finishes.push_back(result);
        Mode_0::GameFinish(result);
    }

protected:
    void OnAttackBottom(const Strike& strike, const std::string& name,
                        const std::vector<std::string>& values) override {
        blows.push_back(name);
        const Unit_Ctrl* fighter = Player_Data::instance->player_Ctrl;
        blends.push_back(fighter->figure_An->GetFloat("Blend"));
        Mode_0::OnAttackBottom(strike, name, values);
    }
};

}  // namespace mode_test
