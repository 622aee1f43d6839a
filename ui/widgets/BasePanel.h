#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

// A panel that plays an opening when shown and a closing before it acts on a choice. Its animator takes the
// integer "AnimState": PANEL_IN plays the opening, PANEL_OUT the closing (2 is free for a panel's own state).
//
// While `isEnd` is set a choice is under way and further choices are ignored; showing, hiding and
// OnBackPanel clear it.
class BasePanel : public engine::Component {
public:
    static constexpr float outBtnWaitTime = 0.16f;

    int PANEL_IN = 0;
    int PANEL_OUT = 1;
    bool isEnd = false;
    engine::Animator* switchAnim = nullptr;
    engine::Node* nextGO = nullptr;
    std::string nextScene;
    std::function<void()> nextFunction;

    // On a tall screen (width / height at most 0.5) the panel's top edge moves 20 units down, clear of the notch.
    void Start() override;
    void OnEnable() override;
    // Also drops a closing under way, whose action belongs to the panel as it was shown.
    void OnDisable() override;
    void OnDestroy() override;

    void PlaySwitchAnim(int value);
    // Runs `fn` once the closing has played: 0.16 s, the closing state, then `fn`; at once without an animator.
    // Ignored while a choice is under way.
    void NextFunction(std::function<void()> fn);
    void OnBackPanel();

    template <class V>
    void Fields(V& v) {
        v("PANEL_IN", PANEL_IN);
        v("PANEL_OUT", PANEL_OUT);
        v("isEnd", isEnd);
        v("switchAnim", switchAnim);
        v("nextGO", nextGO);
        v("nextScene", nextScene);
    }

    BasePanel() = default;
    // A copy takes the authored fields; a pending action stays with the original.
    BasePanel(const BasePanel& other);

private:
    // The closing routine "OnNextFunction" of this panel.
    void StartNextRoutine();
    void WaitClosing(float seconds, int State);
    void RunNext();
    void StopNextRoutine();
    std::string RoutineName() const;
};
