#pragma once

#include "modes/Mode_0_2.h"

// The sharp tower mode: the tower mode with narrow "good" bands and no "perfect" band, a meter that runs at a
// fixed double speed whatever the difficulty, and a "good" tap that always plans the whole remaining tower. The
// tower keeps no hit-point bar of its own (the bars of the level before stay as they were), and the camera
// glides back to the far stand after every drop chain.
class Mode_0_2_Plus : public Mode_0_2 {
public:
    static constexpr float kMeterSpeed = 2;

    Mode_0_2_Plus() = default;
    Mode_0_2_Plus(const Mode_0_2_Plus& other) : Mode_0_2(other) {}

    // PrecisionBands.
    void SetRoundData(int) override { PrecisionBands(); }

protected:
    // The meter without its start and maximum labels.
    std::string_view TopPanel() const override { return "Plus"; }
    float MeterAdvance(float deltaTime) const override { return deltaTime * kMeterSpeed; }
    bool HasTowerBar() const override { return false; }
    bool ResetsFigureOffset() const override { return false; }
    // The strike carries every hit point still standing in the tower.
    int StrikeValue(float) const override { return StandingHp(); }
    // The meter shows the tower's hit points before the strike.
    int ShownAfterPlan(int, int planned) const override { return planned; }
    int PerfectDamage() const override { return ForcedPerfectDamage(); }
    bool GlidesBackAfterChain() const override { return true; }
};
