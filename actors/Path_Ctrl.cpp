/*
 * Run counts the open time down, hands each queued unit its stopping place once, counts the wait
 * down and then calls Release. Release restarts the cycle at once and schedules one delayed task
 * per queued unit, which takes it out of `waitUnits` and lets it drive. The queue holds raw
 * pointers to units.
 */
#include "actors/Path_Ctrl.h"

#include "actors/PathFinding_Manager.h"
#include "actors/UnitPathFinding_Ctrl.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "foundation/Public_Ctrl.h"

#include <algorithm>

namespace {

// Queued units stand this far apart.
constexpr float kQueueSpacing = 2.4f;
// The first queued unit goes this long after the light opens, each next one this much later.
constexpr float kFirstRelease = 0.1f;
constexpr float kReleaseSpacing = 0.64f;
// A queued unit this close behind the one before it does not creep out at half speed.
constexpr float kBumperDistance = 1;

}  // namespace

// The queue, the running timers and the `alive` token are not copied, so waits of the original
// never take the copy for their node.
Path_Ctrl::Path_Ctrl(const Path_Ctrl& other)
    : Component(other),
      needIdleTime(other.needIdleTime),
      needWaitTime(other.needWaitTime),
      sphereColor(other.sphereColor) {}

void Path_Ctrl::Start() {
    if (PathFinding_Manager* manager = PathFinding_Manager::instance) manager->AddPath(*this);
    idleTime = needIdleTime;
    waitTime = needWaitTime;
    canChangePassState = true;
}

void Path_Ctrl::OnDestroy() {
    if (PathFinding_Manager* manager = PathFinding_Manager::instance) manager->RemovePath(*this);
}

engine::Vector3 Path_Ctrl::GetPos(engine::Vector3 sourcePos, int index) const {
    const engine::Vector3 here = node()->position();
    const float distance = glm::distance(here, sourcePos);
    // This also covers a unit standing on the node: its distance 0 is never above the limit, so
    // the division below cannot be by zero.
    if (distance <= static_cast<float>(waitUnits.size()) * kQueueSpacing) return here;
    // Node at x = 0, unit at x = 10, two units queued, index 1: 10 is more than 4.8, so the place
    // is x = 2.4, on the unit's side of the node.
    return here - kQueueSpacing * static_cast<float>(index) * (here - sourcePos) / distance;
}

void Path_Ctrl::Join(UnitPathFinding_Ctrl& unit) {
    if (std::find(waitUnits.begin(), waitUnits.end(), &unit) == waitUnits.end()) waitUnits.push_back(&unit);
}

void Path_Ctrl::Leave(const UnitPathFinding_Ctrl& unit) {
    const auto found = std::find(waitUnits.begin(), waitUnits.end(), &unit);
    if (found != waitUnits.end()) waitUnits.erase(found);
}

void Path_Ctrl::Run() {
    if (needIdleTime <= 0) return;
    const float deltaTime = world()->time().deltaTime;
    if (idleTime > 0) {
        // The frame that uses up the open time still ends here; the closed phase begins on the
        // next one.
        idleTime -= deltaTime;
        return;
    }
    // Places are handed out once per closed phase, from where the units are at that moment.
    if (canChangePassState) {
        for (std::size_t k = 0; k < waitUnits.size(); ++k) {
            UnitPathFinding_Ctrl& unit = *waitUnits[k];
            unit.targetPos = GetPos(unit.node()->position(), static_cast<int>(k));
        }
        canChangePassState = false;
    }
    if (waitTime > 0) {
        waitTime -= deltaTime;
        return;
    }
    Release();
}

void Path_Ctrl::Release() {
    waitTime = needWaitTime;
    idleTime = needIdleTime;
    canChangePassState = true;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    // assign reuses the vector's storage from earlier releases.
    releasing.assign(waitUnits.begin(), waitUnits.end());
    for (std::size_t i = 0; i < releasing.size(); ++i) {
        UnitPathFinding_Ctrl* unit = releasing[i];
        if (i >= 1 && glm::distance(unit->node()->position(), releasing[i - 1]->node()->position()) <= kBumperDistance)
            unit->isSlowDown = false;
        if (!tasks) continue;
        // Units 0, 1 and 2 go after 0.1, 0.74 and 1.38 s.
        const float delay = kFirstRelease + kReleaseSpacing * static_cast<float>(i);
        tasks->WaitTimeToDo(delay, TaskTime::Game, "",
                            [this, unit, node = std::weak_ptr<char>(alive), driver = unit->AliveToken()] {
                                // The unit's token is tested before `unit` is touched, as the
                                // pointer may dangle by then. If only the node is gone, Leave is
                                // skipped but the unit still gets to drive.
                                if (driver.expired()) return;
                                if (!node.expired()) Leave(*unit);
                                unit->canMove = true;
                                unit->isSlowDown = false;
                            });
    }
}
