#pragma once

#include "engine/scene/Component.h"

#include <string>

// Sends the level analytics and grants the tripled result of the settlement card. One per scene, reached through
// `instance`, which is set when it wakes and cleared when it is destroyed.
//
// Level events go out only in a run that started without a profile (User_Ctrl::isFirstPlay), so a device
// reports its first session alone. The level's number is the profile's gameLevel + 1 at the moment of the call:
// callers report a win before the win advances gameLevel.
class Statistics_Ctrl : public engine::Component {
public:
    static inline Statistics_Ctrl* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // A level starts: "level<n>" as a level start.
    void StartGameRecord();
    // A level ends, won when `state`: a win counts towards User_Ctrl::continuePlayCount; then "level<n>" as a
    // level win or loss.
    void FinishGameRecord(bool state);

    // The settlement card's triple-reward control. The first press on a card that offers the triple reward sends
    // "av_gold" and grants three times the level's money and diamonds at once; further presses on that card do
    // nothing. The settlement card renews the offer each time it shows the control (OfferTripleMoney).
    void TripleMoney();
    // Whether a press of the triple-reward control pays on the card now showing; false also clears it.
    void OfferTripleMoney(bool offered) { tripleMoneyOffered = offered; }
    bool isTripleMoneyOffered() const { return tripleMoneyOffered; }

    // "level" followed by the number of the level being played; "" without a profile.
    static std::string LevelName();

private:
    bool tripleMoneyOffered = false;
};
