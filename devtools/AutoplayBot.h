#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class EventSystem;
class Node;
class World;
}  // namespace engine
class GameManager;
class Mode_2;
class Unit_Ctrl;
class UiManager;

// Plays the game the way a person would, for the simulator and for end-to-end tests. It looks at what a player
// sees (the meter's value, the live bands, which screens and buttons are up, the money and the prices) and acts
// only by touching the screen through the world's input: it never calls an operation of the game.
//
// In play it draws, for every strike, what to aim for ("perfect", "good" or a miss) and a reaction delay, watches
// the meter swing, and puts a finger down on the game area (never on the interface) in the frame for which it
// predicts the meter inside the chosen band, lifting it a few frames later. A meter that stands still (the first
// level's tutorial holds it) is tapped where it stands. In the drag force mode it presses on the game area, pulls
// the finger away over a few frames to the length whose force deals what it aims at (the round's remaining hit
// points without passing the allowed overshoot, or beyond it for a miss), holds while the meter shows the
// wobbling force and lets go once the force is inside its aim. Buttons are tapped in the middle of their screen
// rectangle; something drawn over a button is tapped away first when it is itself a button (the backdrop of the
// upgrade focus view). On the revive offer it takes or declines the revive by chance; it closes the rate prompt,
// continues after the settlement card, builds the city's next scene when the game shows the city and the diamonds
// pay for it, and on the menu buys the cheapest upgrade it can afford before starting the next level.
//
// Driven by its host: Tick() once after every World::Step. Every draw comes from the world's engine::Random
// service, so a seeded world replays the same game. The world, its singletons and the sink must outlive the bot.
class AutoplayBot {
public:
    struct Skill {
        // Chances of aiming a tap at a "perfect" and at a "good" band; the rest aims beside every band. A kind
        // with no band on the meter falls back to the other band kind.
        float perfectChance = 0.3f;
        float goodChance = 0.6f;
        // Frames from deciding to press to the finger landing, drawn for every press; both ends included.
        int minReaction = 1;
        int maxReaction = 3;
        // Frames the finger stays down; both ends included.
        int minHold = 2;
        int maxHold = 4;
        // Chance of taking a revive when one is offered.
        float reviveChance = 0.5f;
        // Buy affordable upgrades on the menu before starting the next level.
        bool buyUpgrades = true;
        // On a visit to the city, build its next scene once when the diamonds pay for it, then go back.
        bool buildCity = true;
        // Frames the settlement card is looked at before continuing: someone watching the bot in a window
        // wants to read it; the simulator has no one watching.
        int settlementPause = 0;
    };

    // One level the bot has played to its settlement card, as it saw it.
    struct Level {
        std::string mode;
        bool won = false;
        // Revives taken in it that brought it back into play.
        int revives = 0;
    };

    // What the bot has played, as it saw it.
    struct Tally {
        // Levels that reached their settlement card, and how they ended.
        int levels = 0;
        int won = 0;
        int lost = 0;
        // Revives taken that brought the level back into play.
        int revived = 0;
        // Upgrades bought that raised their level.
        int upgrades = 0;
        // Finished levels by the name of the mode that played them.
        std::map<std::string, int> modes;
        // Presses on the game area, by what they were aimed at.
        int perfectAims = 0;
        int goodAims = 0;
        int missAims = 0;
    };

    // Queues one input event for the frame `framesAhead` (1 or more) frames after the frame that has just run.
    using InputSink = std::function<void(int framesAhead, const engine::InputEvent& event)>;

    AutoplayBot(engine::World& target, InputSink input, Skill playSkill);
    AutoplayBot(engine::World& target, InputSink input) : AutoplayBot(target, std::move(input), Skill{}) {}

    // Looks at the frame that has just run and plans the touches of the coming frames.
    void Tick();

    const Tally& tally() const { return counts; }
    // The level that reached its settlement card last (empty before the first).
    const Level& lastLevel() const { return finished; }
    // What the bot is doing or waiting for, in a few words, for progress and failure messages.
    std::string_view activity() const { return doing; }
    // Frames between a press landing and the mode taking it, as measured on the last strike (0 until measured).
    int tapLag() const { return lag; }

private:
    enum class Aim { None, Perfect, Good, Miss };
    enum class Upgrade { Figure, Helmet, Glove };

    // The chop meter y = 0.5 - 0.51 cos(phase) as seen from its values frame by frame: the phase is recovered
    // from the value and its direction, its step per frame from two values away from the turning points.
    struct MeterWatch {
        bool seen = false;
        float value = 0;
        float phase = 0;
        float step = 0;
        int stillFrames = 0;

        // Forgets the value but keeps the step: the meter keeps its speed over a strike.
        void Lose() {
            seen = false;
            stillFrames = 0;
        }
        void Observe(float y);
        bool Moving() const { return seen && stillFrames == 0 && step > 0; }
        // The value `frames` frames on; the value itself while the meter stands.
        float Predict(int frames) const;
    };

    // The carousel's ring as seen turning: the share of a turn it stands at (0..1, where the meter's bands mark
    // each stack's place in front of the fighter) and its step per frame.
    struct RingWatch {
        bool seen = false;
        float turn = 0;
        float step = 0;

        void Lose() { seen = false; }
        void Observe(float share);
        bool Moving() const { return seen && step > 0; }
        // The share of a turn `frames` frames on.
        float Predict(int frames) const;
    };

    // The current strike's plan, from the moment the meter may be tapped until a strike starts.
    struct Plan {
        bool active = false;
        // None: no band kind can be aimed at, any tap will do.
        Aim aim = Aim::None;
        int reaction = 1;
        std::int64_t since = 0;
        // The frame a press lands in, while the bot waits for the strike it should start; -1 otherwise.
        std::int64_t pressFrame = -1;
    };

    // A drag of the drag force mode, from its planning until the finger lifts.
    struct DragPlan {
        bool active = false;
        // The finger is down, or its press is queued, and its lift is not queued yet.
        bool down = false;
        // The meter values (force) to let go within, both ends included.
        float lowest = 0;
        float highest = 1;
        engine::Vector2 end{0, 0};
        // The frame the finger reached its full length; the hold counts from there.
        std::int64_t pulled = 0;
    };

    void Observe(GameManager* game, Unit_Ctrl* fighter);
    // The settlement card on screen tells of a won level.
    static bool CardSaysWon(const UiManager& ui);
    void Play(GameManager& game);
    void PlayDrag(GameManager& game, const Mode_2& mode, const Unit_Ctrl& fighter);
    // Chooses what a drag deals: the meter values to let go within for `aim`, false when the aim cannot be had.
    static bool DragWindow(Aim aim, const GameManager& game, const Mode_2& mode, float& lowest, float& highest);
    // Lifts a finger that is still down from a drag.
    void LiftDrag();
    bool Screens();
    bool Menu();
    bool City();

    Aim DrawAim();
    Aim Available(Aim aim, const GameManager& game) const;
    bool Fits(Aim aim, float value, const GameManager& game) const;

    // Taps: a press `reaction` frames on, held a drawn number of frames.
    void Tap(engine::Vector2 point, int reaction);
    int DrawReaction();
    // Taps a button as a player can: false while it cannot be reached.
    bool PressButton(engine::Node* button);
    // A point inside the element's screen rectangle where a touch lands on it (or on something inside it).
    bool TapPointOn(engine::Node& element, engine::Vector2& point) const;
    // A point of the game area, not over the interface.
    engine::Vector2 GamePoint() const;
    engine::EventSystem* Events() const;

    static int LevelOf(Upgrade kind);
    static int PriceOf(Upgrade kind);
    static std::string ModeName(const GameManager& game);

    engine::World& world;
    InputSink sink;
    Skill skill;
    // The generator the world gave the bot when it was made.
    engine::Random* random = nullptr;

    std::int64_t frame = -1;
    // The frame up to which planned touches are still being played; nothing new is planned before it.
    std::int64_t busyUntil = -1;
    std::string_view doing = "starting";
    Tally counts;

    MeterWatch meter;
    RingWatch ring;
    Plan plan;
    DragPlan drag;
    int lag = 0;

    // Level bookkeeping.
    bool inLevel = false;
    std::string levelMode;
    int levelRevives = 0;
    Level finished;
    bool reviveTapped = false;
    // The revive offer on screen has been decided: take it or not.
    bool offerDecided = false;
    bool takeRevive = false;
    // The frame the settlement card on screen was first seen in; -1 while none is shown.
    std::int64_t settlementSince = -1;

    // The upgrade tapped last, until its level rises or the tap is seen to have missed.
    bool upgradeTapped = false;
    Upgrade upgradeKind = Upgrade::Figure;
    int upgradeLevelBefore = 0;
    std::int64_t upgradeCheckFrame = 0;
    // Upgrade taps that bought nothing on this menu visit; the bot stops trying after a few.
    int failedBuys = 0;
    // The city's level-up has been tapped on this visit to the city.
    bool cityBuildTapped = false;
};
