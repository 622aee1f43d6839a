#pragma once

#include "engine/scene/Component.h"
#include "foundation/Events.h"

#include <string>
#include <vector>

// A level's rules as the game manager runs them: the slots it calls while a level is shown, started, played
// and revived, the round locks the effects hold, and the hook after each strike. The modes implement it
// (Mode_Base); the game manager, the level table and the interface know a mode only through it.
class LevelMode : public engine::Component {
public:
    // Holds on the round judgement: while any name is held the break watchers keep waiting.
    std::vector<std::string> roundLocks;
    // Called at the end of NextTime, after each strike; may be unbound.
    VoidEvent nextTimeEvent;

    ~LevelMode() override = default;

    virtual void GameTopPanelRefresh() = 0;
    virtual void GameStart() = 0;
    virtual void GameInit() = 0;
    virtual void Revive() = 0;
    virtual void GameRun() = 0;
    virtual void RandomRoundData(float goodInit, int goodCount, float goodMinSzie, float goodMaxSzie,
                                 float goodEndDistance, float perfectInit, int perfectCount, float perfectMinSzie,
                                 float perfectMaxSize, float perfectEndDistance) = 0;

protected:
    LevelMode() = default;
    // Locks and event bindings belong to the running original, not to a copy.
    LevelMode(const LevelMode& other) : engine::Component(other) {}
};
