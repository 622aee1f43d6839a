/*
 * Drives a panel's opening and closing through the animator and holds a chosen action back until
 * the closing has played. NextFunction stores the action and sets isEnd, StartNextRoutine waits
 * briefly and starts the closing state, WaitClosing waits out its length, and RunNext runs the
 * action. The waits are Public_Ctrl tasks found again by names built from the node's instance id,
 * which lets hiding or destroying the panel cancel them.
 */
#include "ui/widgets/BasePanel.h"

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Public_Ctrl.h"

#include <fmt/format.h>

#include <utility>

namespace {

// Game time and real time, as the scheduler counts them.
// Margin on the real clock for the closing state, which may end a little later than its length.
constexpr float kRealTimeMargin = 0.03f;

}  // namespace

BasePanel::BasePanel(const BasePanel& other)
    : Component(other),
      PANEL_IN(other.PANEL_IN),
      PANEL_OUT(other.PANEL_OUT),
      isEnd(other.isEnd),
      switchAnim(other.switchAnim),
      nextGO(other.nextGO),
      nextScene(other.nextScene) {}

void BasePanel::Start() {
    const engine::Input* input = world()->GetService<engine::Input>();
    auto* rect = node()->GetComponent<engine::RectTransform>();
    // The height test also protects the division below.
    if (!input || !rect || input->screenHeight() <= 0) return;
    if (input->screenWidth() / input->screenHeight() <= 0.5f) {
        engine::Vector2 upperRight = rect->offsetMax();
        upperRight.y -= 20;
        rect->SetOffsetMax(upperRight);
    }
}

void BasePanel::OnEnable() {
    isEnd = false;
    PlaySwitchAnim(PANEL_IN);
}

void BasePanel::OnDisable() {
    isEnd = false;
    StopNextRoutine();
}

// The waiting tasks capture this panel's pointer, so they have to be stopped before the panel is
// gone.
void BasePanel::OnDestroy() { StopNextRoutine(); }

void BasePanel::OnBackPanel() { isEnd = false; }

void BasePanel::PlaySwitchAnim(int value) {
    if (switchAnim) switchAnim->SetInteger("AnimState", value);
}

void BasePanel::NextFunction(std::function<void()> fn) {
    if (isEnd) return;
    nextFunction = std::move(fn);
    isEnd = true;
    // The closing needs both an animator to play it and a scheduler to time it; with either absent
    // the action runs inside this call.
    if (switchAnim && Public_Ctrl::Instance) StartNextRoutine();
    else RunNext();
}

std::string BasePanel::RoutineName() const { return fmt::format("{}OnNextFunction", node()->InstanceId()); }

void BasePanel::StopNextRoutine() {
    if (!Public_Ctrl::Instance) return;
    const std::string name = RoutineName();
    // The first wait and the frame check share one name but are tasks of different kinds, so each
    // kind is stopped separately.
    Public_Ctrl::Instance->StopIE(name, ToDoType::WaitTimeToDo);
    Public_Ctrl::Instance->StopIE(name, ToDoType::KeepTrueToDo);
    Public_Ctrl::Instance->StopIE(name + "Closing", ToDoType::WaitTimeToDo);
}

void BasePanel::StartNextRoutine() {
    StopNextRoutine();
    // At any time scale other than 1 the waits use the real clock, because a paused game clock
    // would never reach their end.
    const bool normalSpeed = world()->time().timeScale == 1;
    Public_Ctrl::Instance->WaitTimeToDo(
        outBtnWaitTime, normalSpeed ? TaskTime::Game : TaskTime::Real, RoutineName(), [this] {
            PlaySwitchAnim(PANEL_OUT);
            if (world()->time().timeScale == 1) {
                // The animator enters the closing state at the end of this frame; its length is known in the next.
                Public_Ctrl::Instance->KeepTrueDoing(RoutineName(), [this, frames = 0](bool) mutable {
                    // The first call only lets a frame pass (frames goes from 0 to 1); the second
                    // reads the length and ends the check by returning false.
                    if (frames++ == 0) return true;
                    WaitClosing(switchAnim ? switchAnim->CurrentStateLength() : 0.0f, TaskTime::Game);
                    return false;
                });
            } else {
                WaitClosing((switchAnim ? switchAnim->CurrentStateLength() : 0.0f) + kRealTimeMargin, TaskTime::Real);
            }
        });
}

void BasePanel::WaitClosing(float seconds, int State) {
    Public_Ctrl::Instance->WaitTimeToDo(seconds, State, RoutineName() + "Closing", [this] { RunNext(); });
}

void BasePanel::RunNext() {
    // The action is moved out and the member cleared before the call, so an action that sets
    // nextFunction again does not overwrite the function being run.
    std::function<void()> action = std::move(nextFunction);
    nextFunction = nullptr;
    if (action) action();
}
