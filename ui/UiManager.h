#pragma once

#include "ui/widgets/Scroll_Ctrl.h"

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "flow/GameScreens.h"
#include "foundation/Events.h"
#include "foundation/NamedTables.h"
#include "levels/ProgressGroup.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Canvas;
class CanvasScaler;
class RectTransform;
class Text;
}  // namespace engine

// The one component through which game code changes the interface. Exactly one exists; it stores itself in
// `instance` when it wakes and clears it when destroyed. Its operations are spread over several sources by
// subject (force meter, round bars, counters, settlement and popups, menu and shop buttons).
//
// Elements are found by group and item of `sundries.objectTeam` ("Game_Panel"/"Force_Progress"); children of an
// element by name, depth first over all descendants, active or not. A missing element, child, sprite or colour
// is a fault of the interface assets: lookups then yield nullptr (white for a colour) and report nothing.
//
// The named tables are authored in fragments, one per panel (assets/ui/tables/<Panel>.json): the interface root
// lists them in `tableFragments`, and Awake merges them into `sundries` and `curves` with LoadInterfaceTable
// (InterfaceTables.h, which also describes the fragment format). The panels must be loaded by then, which they
// are when they are children of the manager's node in the same file.
class UiManager : public engine::Component, public GameScreens {
public:
    static inline UiManager* instance = nullptr;

    engine::Camera* uiCamera = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* canvasScaler = nullptr;
    Sundries sundries;
    // Home positions of the three upgrade buttons.
    VectorGroup vectorGroup;
    std::vector<std::string> popupNameList;
    CurveGroup curves;
    // Authored; read with the menu section's fields, where Scroll_Ctrl is a complete type.
    Scroll_Ctrl* shopScroll = nullptr;
    FloatEvent experienceRunningEvenet;
    VoidEvent experienceFinishEvenet;
    VoidEvent gameLevelChangeEvent;
    // The round dots, left to right, and the per-round hit-point bars (index = round index).
    std::vector<engine::RectTransform*> roundPoints;
    std::vector<engine::RectTransform*> hpProgresses;
    engine::Image* blackImage = nullptr;
    // The drag indicator: its root, the circle where the drag began, the line towards the finger, the knob at
    // the finger and the ring whose fill shows the drag strength.
    engine::Node* handCircleCase = nullptr;
    engine::Image* handCircleParent = nullptr;
    engine::Image* handLineCase = nullptr;
    engine::Image* handCircleHandle = nullptr;
    engine::Image* handCircleProgress = nullptr;
    // The named-table fragments merged into `sundries` and `curves` when the manager wakes (asset paths such as
    // "ui/tables/Game_Panel"; see InterfaceTables.h).
    std::vector<std::string> tableFragments;
    // The fragments of tableFragments that could not be applied (missing or broken files), set by Awake.
    std::vector<std::string> failedTableFragments;

    // Stores the instance (also as the world's GameScreens service), takes the canvas and scaler of its own
    // node, makes the canvas 1080 units wide and merges the table fragments.
    void Awake() override;
    void OnDestroy() override;

    // Canvas units per screen pixel: the canvas rectangle's height over the screen height in pixels.
    float canvasRate() const;

    // ---- Element lookup ----
    engine::Node* Element(std::string_view group, std::string_view item) const override;
    template <class T>
    T* ElementAs(std::string_view group, std::string_view item) const {
        engine::Node* element = Element(group, item);
        return element ? element->GetComponent<T>() : nullptr;
    }
    // The first descendant of the element named `child`, depth first, active or not. With `father` not empty,
    // the first such descendant that is itself named `father` or has an ancestor of that name.
    engine::Node* Child(std::string_view group, std::string_view item, std::string_view child,
                        std::string_view father = {}) const override;
    template <class T>
    T* ChildAs(std::string_view group, std::string_view item, std::string_view child,
               std::string_view father = {}) const {
        engine::Node* found = Child(group, item, child, father);
        return found ? found->GetComponent<T>() : nullptr;
    }
    // White when the colour table lacks the name.
    engine::Color Colour(std::string_view name) const;
    engine::SpriteRef Sprite(std::string_view group, std::string_view name) const;

    // ---- Force meter and drag indicator ----
    // Rebuilds the band arcs from the packs named "fail", "good" and "perfect" and rolls the maximum-force label
    // to `maxValue`; `havePerformance` animates the arcs into place.
    void RefreshForceProgress(int maxValue, const std::vector<ProgressPack>& progressPacks, bool havePerformance);
    // Places the needle for a meter value and shows `maxValue` × `value`; with `isPerformance` shows 0 and swings
    // the needle back to zero over 0.2 s.
    void ChargeForceProgress(float value, int maxValue, bool isPerformance);
    // Shows `value` as a whole number; `isZoom` pulses it.
    void ChargeForceProgressText(float value, bool isZoom);
    // Tells the player at once which band a tap landed in ("perfect", "good", else a miss): its localized word
    // over the dial, a flash of the band's arcs and its sound. Real-time tasks of its own ("TapBandWord",
    // "TapBandFlash"); nothing of the game's play or timing depends on it.
    void ShowTapBand(std::string_view state);
    // Lays out the drag indicator for a drag from `initPos` to `pos` (screen pixels). A `fillAmout` of −1 derives
    // the ring fill from the drag length; a fully transparent black `color` derives the ring colour from the fill.
    void RefreshHandCircleCase(engine::Vector2 initPos, engine::Vector2 pos, float maxDistance, float fillAmout,
                               engine::Color color);
    // Hides the drag indicator at once (`time` <= 0) or after springing it back over `time` seconds of real time.
    void HideHandCircleCase(float time);

    // ---- Round bars, hints, level progress, round dots ----
    void CreatRoundHpProgresses(int Count);
    void InitRoundHpProgresses(int index, int fill, int currentHp);
    void MoveRoundHpProgressCase(int index);
    void SetRoundHpProgresses(int index, int fullHp, int currentHp, engine::Vector2 pos, int damage,
                              std::string_view state);
    void HpProgressJumpDamage(int index, engine::Vector3 pos, int damage, std::string_view state);
    engine::Text* CreateHint(std::string_view content, int size, engine::Vector2 pos);
    void SetTopPanel(std::string_view name) override;
    void RefreshRoundLevelCase(int currentLevel, float fillAmount);
    void ChangeRoundLevelProgressPerformance(float fillAmount);
    void RefreshRoundLevelCase_1(int currentLevel, float fillAmount);
    void ChangeRoundLevel_1ProgressPerformance(int state, float fillAmount);
    void SetRoundPointCount(int count);
    void ClearRoundPoint();
    void NextRoundPoint();

    // Counters and experience.
    // The money and diamond counters hold their values only as text: the rolling forms read the old value back
    // from the text (a text that is not a number counts as 0) and only ever roll upwards; a value at or below
    // the one shown is written at once. Each write fits the counter's width to its text (+ 80).
    void ChangeMoneyCase(int value) override;
    void ChangeDiamondCase(int value);
    // Rolls over `time` seconds of real time, so the roll keeps its pace while the game is paused.
    void ChangeMoneyPerformance(int value, float time) override;
    void ChangeDiamondPerformance(int value, float time) override;
    // The bursts on the counters.
    void PlayCoinParticle() override;
    void PlayDiamondParticle() override;
    // The level label for the 0-based `level`: "LV5" for 4, "等级5" in Chinese.
    void SetLevel(int level) override;
    // Applies every pending level-up of the profile, then shows its level and experience.
    void RefreshLevelAndExperience();
    // The main experience fill. With `time` 0 it is set at once; otherwise it runs over `time` seconds of game
    // time, flashing white and calling experienceRunningEvenet with the progress each frame, and 2 s of real
    // time after it ends experienceFinishEvenet runs. `maxValue` must be above 0.
    void ChangeExperience(int initValue, int targetValue, int maxValue, float time) override;
    // The pending (lighter) fill and the value/maximum text. Without `havePerformance` it runs over `time`
    // seconds of real time (at once for 0). With `havePerformance` 3 to 20 icons fly from the power meter to the
    // bar 0.1 s apart; the fill starts when the first arrives and the last one releases the current mode's
    // "GetViceExperience" lock (at once when nothing is gained). `maxValue` must be above 0.
    void ChangeViceExperience(int initValue, int targetValue, int maxValue, bool havePerformance, float time) override;
    // Set when a flying experience icon has arrived; the pending fill of ChangeViceExperience waits for it.
    bool viceExperienceArrived = false;
    // Sets experienceRunningEvenet to the icon trail of the body show: a small experience icon leaves the bar's
    // shrinking end each time the drained share passes another twentieth and flies to the middle of the screen
    // in 0.2 s. Stop clears the event.
    void StartExperienceIconTrail() override;
    void StopExperienceIconTrail() override;
    // Sets experienceFinishEvenet.
    void OnExperienceFinish(VoidEvent hook) override;

    // Screens, settlement and popups.
    // Shows exactly the items of the group "Panel" named in `names` and hides the others; the object of the last
    // one shown, or nullptr. A list holding only "" hides every screen.
    engine::Node* HideAllPanelExceptTarget(const std::vector<std::string>& names) override;
    // Fades blackImage to black at alpha `value` over `time` seconds of real time (at once for 0), then runs
    // `endEvent`. It catches touches exactly while `value` > 0. A newer fade replaces a running one from the
    // colour reached.
    void BlackAnime(float value, float time, VoidEvent endEvent = {});
    // Fades to `value_0` over `time_0`, waits `time_0` + `waitTime` from the end of that fade, then fades to
    // `value_1` over `time_1`.
    void BlackAnime(float value_0, float time_0, float waitTime, float value_1, float time_1) override;
    // The revive offer with a `time`-second heart-beat countdown in real time; when it runs out the settlement
    // card follows as a loss with the game manager's gains.
    void ShowReviveCase(float time);
    // The settlement card: the localized "Win" or "Fail", the gains rolling up in 0.8 s and, after a win, the
    // triple reward (one press per card, see Statistics_Ctrl) and, once per profile, the rate prompt.
    void ShowSettlementCase(bool result, int money, int diamond) override;
    // Rolls the triple-reward button's numbers up over 0.32 s.
    void SettementMultipleMoneyButtonPerformance(int money, int diamond);
    // Hides the triple-reward button until the next settlement card: its press has been taken.
    void HideMultipleMoneyButton() override;
    // Hides every popup window and the backdrop; the queue is left as it is.
    void HideAllPopupWindows();
    // Queues a popup of the group "Popup_Panel" at the back ("Option_Case" becomes "Option_China_Case" in
    // Chinese); an unknown name does nothing. The first popup shows at once over a darkening backdrop.
    void OpenPopup(const std::string& name);
    // Shows a popup in front of the one on screen, which waits behind it.
    void InserPopup(const std::string& name);
    // Closes the front popup and shows the next; with none left the backdrop fades out.
    void ClosePopup();
    // Shows the front popup with a spring.
    void ShowPopup();

    // Menu and shop buttons.
    // Start-up of the interface, once, when the game manager starts: hides the popups, wires the profile's money
    // and diamond changes, the shop list and the option switches to the displays, fills every display, and
    // records the upgrade buttons' authored places as their home positions in vectorGroup. (The city wires its
    // scene events to CityHidePerformance and CityShowPerformance itself.)
    void Init() override;
    // An upgrade button's affordable (on) or unaffordable (off) look, with the price of the next upgrade and the
    // level it buys. A button without a Switch_Ctrl is left alone.
    void RefreshFigureButton(bool isActive);
    void RefreshHelmetButton(bool isActive);
    void RefreshGloveButton(bool isActive);
    // The city screen's level-up button, affordable (`Switch`) or not, with the next city level and its price.
    void RefreshCityUpLevelButton(bool Switch);
    // The badge on the menu's city button: shown exactly when `Switch`.
    void RefreshChangeCityModeButton(bool Switch) override;
    // Pull one upgrade button to the centre, doubled, over the darkened backdrop; the hint shows at once and the
    // return text 0.8 s later.
    void FigureButtonForcus() override;
    void HelmetButtonForcus() override;
    void GloveButtonForcus() override;
    // Send an upgrade button back to its home position in 0.16 s and hide the backdrop.
    void FigureBottonHoming() override;
    void HelmetBottonHoming() override;
    void GloveBottonHoming() override;
    // The focus and homing moves of any button of the menu (0.32 s and 0.16 s of real time). They share the
    // button's task, so the later call wins.
    void ShopBottonForcus(engine::Node* button);
    void ShopBottonHoming(engine::Node* button, engine::Vector3 targetPos);
    // The option buttons' looks in the options popup of the current language.
    void RefreshVoiceButton(bool Switch);
    void RefreshShakeButton(bool Switch);
    // Fades every graphic of the city screen in (`Switch`) or out over `time` seconds of real time; its buttons
    // take touches exactly when shown. The authored colours are replaced by white.
    void CityPanelShowHidePerformance(bool Switch, float time);
    // Fills a shop list item for shop entry `index`: price, level, value and its state for the profile (in use,
    // owned, next to unlock, locked), its words in the player's language. `flip` and `indexFromRow` are not used. An
    // index outside the shop list is ignored.
    void ShopFlipEvent(engine::Node* item, int flip, int index, int indexFromRow);
    // The city's scene events: the camera starts to move away (every screen hides, the city controls fade out),
    // and the new scene has been shown (only the city screen, fading in). The argument is not used.
    void CityHidePerformance(float number);
    void CityShowPerformance(float number);
    // Sorts shopScroll, when there is one.
    void SortShopList() override;

private:
    // The profile's change handlers; both return true.
    bool MoneyChanged(bool isPerformance);
    bool DiamondChanged(bool isPerformance);
    void RefreshUpgradeButtons();
    void RefreshUpgradeButton(std::string_view name, int level, bool isActive);
    void RefreshOptionButton(std::string_view button, engine::SpriteRef look);
    void ButtonHoming(std::string_view name);

public:
    template <class V>
    void Fields(V& v) {
        v("uiCamera", uiCamera);
        v("sundries", sundries);
        v("vectorGroup", vectorGroup);
        v("curves", curves);
        v("blackImage", blackImage);
        v("handCircleCase", handCircleCase);
        v("handCircleParent", handCircleParent);
        v("handLineCase", handLineCase);
        v("handCircleHandle", handCircleHandle);
        v("handCircleProgress", handCircleProgress);
        v("tableFragments", tableFragments);
        // Counters and experience: authored fields.
        // Screens, settlement and popups: authored fields.
        // Menu and shop buttons: authored fields.
        v("shopScroll", shopScroll);
    }

private:
    // The needle and the number of the meter, found once: the modes move them every charging frame, and interface
    // elements live as long as the manager.
    engine::Node* MeterArrow();
    engine::Text* MeterScore();
    engine::Node* meterArrow = nullptr;
    engine::Text* meterScore = nullptr;
    // Shows 0 and swings the needle back to the start over 0.2 s.
    void ReturnNeedle();
    // A swing of the needle back to the start was set going and not stopped since: the charging frames stop it.
    bool needleReturning = false;

    // The bar of round `index` while it is still on the strip, else nullptr.
    engine::RectTransform* Bar(int index) const;
    // One segment of the three-segment level progress: its fill runs to `target` at `durationPerFill` seconds per
    // whole fill, then its end point lights (pulsing when it grew to full) or dims, then `next` runs.
    void RunRoundLevelSegment(int segment, float target, float durationPerFill, VoidEvent next);
    void SetRoundLevelPoint(int point, float target, float initial);
};
