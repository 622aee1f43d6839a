/*
 * Drives Unit_Ctrl through its four strikes and checks what it raises, poses and leaves behind.
 * FighterTest builds a small world with a fighter, a figure and the scheduler, and its Run
 * advances that world in fixed frames while Listen logs the attack events with their frame and
 * pose. The parameterised suites feed tables of cases through this fixture: event timelines, swing
 * kinds, stage damage, raise lengths and interruption by UnitInit. Handlers are bound before a
 * strike starts, because some events are raised inside the starting call. The remaining tests
 * cover start conditions, ready and idle poses, bones, worn parts, clip events, destruction and
 * copying.
 */
#include "actors/Anime_Ctrl_0.h"
#include "actors/Player_Data.h"
#include "actors/RegisterActorComponents.h"
#include "actors/Unit_Ctrl.h"
#include "app/RegisterGameComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/core/Debug.h"
#include "engine/render/TrailRenderer.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Vector3;

// 1/64 s per frame: every step length below is an exact binary fraction away from a whole frame count, so a
// step of T seconds started in frame s ends in frame s + ceil(64 T).
constexpr float kFrame = 1.0f / 64.0f;

// Rounds up because a step ends on the first frame at or after its length: 0.1 s is 6.4 frames, so
// 7. Steps that follow one another must be rounded one by one: 0.2 s and 0.08 s take 13 + 6 = 19
// frames, while 0.28 s at once would give 18.
int Frames(double seconds) { return static_cast<int>(std::ceil(seconds * 64.0)); }

// The defaults matter to the tests: Blend 1 is what a restarted animator shows, which differs from
// the 0.7 that UnitInit writes. No transitions are declared, so the tests read the parameters and
// not the state being played.
constexpr const char* kController = R"({
  "parameters": [ {"name": "id", "type": "int", "default": 0}, {"name": "Blend", "type": "float", "default": 1},
                  {"name": "changeAnime", "type": "trigger"} ],
  "states": [ {"name": "Idle"} ]
})";

// One raised attack event: the frame it came in, what it was (with its arguments) and the pose at that moment.
struct Raised {
    // Counts Run's frames since SetUp; 0 means the event was raised inside the starting call
    // itself.
    int frame;
    std::string what;
    // Left out of the comparison below, so expected tables need not give it; tests that care about
    // the pose read it directly.
    float blend = 0;
};

// Compares frame and text only, which lets the timeline tables ignore the pose. It is what the
// vector comparison in EXPECT_EQ uses.
bool operator==(const Raised& a, const Raised& b) { return a.frame == b.frame && a.what == b.what; }

// Found by gtest through the argument's namespace, so a failed timeline prints readable entries,
// including the pose that the comparison skips.
std::ostream& operator<<(std::ostream& out, const Raised& r) {
    return out << "{" << r.frame << ", \"" << r.what << "\", blend " << r.blend << "}";
}

// Puts commas between the texts, so {"0", "4", "3"} becomes "0,4,3" and an empty list becomes an
// empty string. A leading empty text would get no comma after it, as the joined string is still
// empty then.
std::string Join(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
    return joined;
}

// The fighter with a small figure: root with animator, secondary motion and event receiver, the bones the unit
// looks up and a trail under the palm. The scheduler has run one frame, as it has whenever game code starts an
// attack.
class FighterTest : public testing::Test {
protected:
    // Runs anew for each test, so both registrations are repeated within one process and have to
    // tolerate that.
    void SetUp() override {
        RegisterGameComponents();
        RegisterActorComponents();
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        data = scene.world().CreateNode("PlayerData")->AddComponent<Player_Data>();
        // A straight curve makes the pose move in proportion to time, which the first-frame test
        // relies on to compute an exact blend.
        data->hitCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        fighter = scene.world().CreateNode("Fighter");
        fighter->SetPosition(Vector3(2, 0, 0));
        unit = fighter->AddComponent<Unit_Ctrl>();
        data->player_Ctrl = unit;
        figure = MakeFigure("Body");
        animator = figure->GetComponent<engine::Animator>();
        // Assigned directly instead of through SetFigure, so the bones are still unresolved and
        // the first use has to look them up. It has to precede UnitInit, which writes the idle
        // pose into this animator.
        unit->figure_An = animator;
        // Leaves Blend at 0.7. That is within 1 of the raised arm at 1, so a strike started from
        // here raises for its minimum time.
        unit->UnitInit();
        // Steps the scene directly and not through Run, so the frame counter stays at 0 for the
        // test body.
        scene.Step();
    }

    // Hangs the new figure under the fighter but does not make it the current one; SetUp or
    // SetFigure does that. The child names are the ones the bone checks and trail() look for, so
    // renaming one breaks those tests.
    engine::Node* MakeFigure(const std::string& name) {
        engine::Node* root = scene.world().CreateNode(name, fighter);
        root->AddComponent<engine::Animator>()->SetController(engine::AnimatorController::FromText(kController, name));
        root->AddComponent<engine::SecondaryMotion>();
        root->AddComponent<Anime_Ctrl_0>();
        engine::Node* palm = root->CreateChild("Arm")->CreateChild("Hand")->CreateChild("Palm");
        palm->CreateChild("Trail")->AddComponent<engine::TrailRenderer>();
        root->CreateChild("Head")->CreateChild("Forehead");
        root->CreateChild("Leg")->CreateChild("Foot");
        return root;
    }

    // Looks below the figure made in SetUp, even after a test has given the fighter another body.
    engine::TrailRenderer* trail() const {
        return figure->Find("Arm/Hand/Palm/Trail")->GetComponent<engine::TrailRenderer>();
    }
    float blend() const { return animator->GetFloat("Blend"); }
    int id() const { return animator->GetInteger("id"); }

    // Records every attack event with the frame it was raised in.
    void Listen() {
        // The argument is written into the text, so a wrong wait shows up as a text mismatch, such
        // as "ready 3" against "ready 0.5".
        unit->attackReadyEvent = [this](float t) { Note(fmt::format("ready {}", t)); };
        unit->attackTopEvent = [this](float t) { Note(fmt::format("top {}", t)); };
        unit->attackFallEvent = [this] { Note("fall"); };
        unit->attackBottomEvent = [this](const std::string& type, const std::vector<std::string>& signs) {
            // The bar parts the type from the signs, so "bottom broken|" means a type with no
            // signs and "bottom |0,4,3" an empty type with three.
            Note(fmt::format("bottom {}|{}", type, Join(signs)));
        };
        unit->attackFinishEvent = [this] { Note("finish"); };
    }
    // Reads the pose while the event is being raised, so a later change by the strike cannot alter
    // the record.
    void Note(std::string what) { raised.push_back({frame, std::move(what), blend()}); }

    // Adds to the count on each call, so several Runs in one test continue the same timeline.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counts before stepping, so an event raised during the first step carries frame 1 and
            // frame 0 stays reserved for the starting call.
            ++frame;
            scene.Step();
        }
    }

    test::TestWorld scene{kFrame};
    Player_Data* data = nullptr;
    engine::Node* fighter = nullptr;
    engine::Node* figure = nullptr;
    engine::Animator* animator = nullptr;
    Unit_Ctrl* unit = nullptr;
    std::vector<Raised> raised;
    int frame = 0;
};

// Shortens the tables. The states list carries the swing kind first and, where a second number is
// given, a cap on the stage damage: {1, 30} is kind 1 capped at 30.
StringFloatPack Target(std::string name, float value, const std::vector<int>& states) {
    return StringFloatPack(std::move(name), value, states);
}

// ---- Event order and timing ----

struct AttackCase {
    // Becomes the suffix of the test name, so gtest needs it to be unique within the suite and
    // made of letters and digits.
    const char* name;
    // Takes the unit as an argument because the tables are built before a fixture exists.
    std::function<void(Unit_Ctrl&)> start;
    std::vector<Raised> expected;
};
// Prints just the name, since gtest would otherwise show a case holding a function as raw bytes.
void PrintTo(const AttackCase& c, std::ostream* out) { *out << c.name; }

class AttackTimeline : public FighterTest, public testing::WithParamInterface<AttackCase> {};

// The same checks hold for all strikes in the table: the events match, the attack flag falls, no
// task is left in the scheduler and the arm is back at 1, the raised pose.
TEST_P(AttackTimeline, RaisesItsEventsInOrderOnTheirFrames) {
    // Must come before the start, because the "ready" event is raised inside the starting call, in
    // frame 0.
    Listen();
    GetParam().start(*unit);
    EXPECT_TRUE(unit->isAttacking);
    // The longest timeline ends in frame 276, so the rest of the run would expose an event raised
    // too late or twice.
    Run(400);
    EXPECT_EQ(raised, GetParam().expected);
    EXPECT_FALSE(unit->isAttacking);
    EXPECT_EQ(Public_Ctrl::Instance->RunningTaskCount(), 0);
    EXPECT_FLOAT_EQ(blend(), 1.0f);
}

// Frames from the start: wind-up 0.1 s, top 3 s, swing 0.1 s, settle 0.32 s, recovery 0.16 s.
const int kTop = Frames(0.1);
// Reads kTop, and kImpact reads this, so the three must keep this order: they are initialised from
// top to bottom. The values are 7, 7 + 192 = 199 and 199 + 7 = 206.
const int kFall = kTop + Frames(3);
const int kImpact = kFall + Frames(0.1);

INSTANTIATE_TEST_SUITE_P(
    Attacks, AttackTimeline,
    testing::Values(AttackCase{"CommonAttackOneTarget",
                               [](Unit_Ctrl& u) { u.CommonAttack(1, 3, 0.2f, 0.1f, {Target("broken", 0.4f, {2})}); },
                               {{0, "ready 3"},
                                {kTop, "top 3"},
                                {kFall, "fall"},
                                {kImpact, "bottom broken|"},
                                {kImpact + Frames(0.32) + Frames(0.16), "finish"}}},
                    AttackCase{"CommonAttackThreeTargets",
                               [](Unit_Ctrl& u) {
                                   // The first impact comes in frame 206 and the next ones 13 + 6
                                   // = 19 frames apart, in 225 and 244. Settle and recovery follow
                                   // the last impact only, so the finish is in 244 + 21 + 11 =
                                   // 276.
                                   u.CommonAttack(
                                       1, 3, 0.2f, 0.1f,
                                       {Target("", 0.6f, {0}), Target("", 0.3f, {0}), Target("broken", 0.1f, {0})});
                               },
                               {{0, "ready 3"},
                                {kTop, "top 3"},
                                {kFall, "fall"},
                                {kImpact, "bottom |"},
                                {kImpact + Frames(0.2) + Frames(0.08), "bottom |"},
                                {kImpact + 2 * (Frames(0.2) + Frames(0.08)), "bottom broken|"},
                                {kImpact + 2 * (Frames(0.2) + Frames(0.08)) + Frames(0.32) + Frames(0.16), "finish"}}},
                    AttackCase{"ContinuityAttackThreeTargets",
                               [](Unit_Ctrl& u) {
                                   // The signs of an impact are the stage index, the stage damage
                                   // and the number of targets. Ten over three targets rounds up
                                   // to 4, and the caps of 30 lie above that, so the first impact
                                   // reads "0,4,3".
                                   u.damage = 10;
                                   u.ContinuityAttack(1, 0.064f, 0.08f,
                                                      {Target("", 0.5f, {1, 30}), Target("", 0.4f, {1, 30}),
                                                       Target("broken", 0.2f, {0, 30})});
                               },
                               {{Frames(0.064), "fall"},
                                {Frames(0.064) + Frames(0.08), "bottom |0,4,3"},
                                {2 * Frames(0.064) + Frames(0.08), "fall"},
                                {2 * (Frames(0.064) + Frames(0.08)), "bottom |1,4,3"},
                                {3 * Frames(0.064) + 2 * Frames(0.08), "fall"},
                                {3 * (Frames(0.064) + Frames(0.08)), "bottom broken|2,4,3"},
                                {3 * (Frames(0.064) + Frames(0.08)) + Frames(0.32) + Frames(0.16), "finish"}}},
                    AttackCase{"ContinuitySquatAttackThree",
                               [](Unit_Ctrl& u) { u.ContinuitySquatAttack(3); },
                               {{Frames(0.04), "fall"},
                                {Frames(0.04) + Frames(0.12), "bottom |"},
                                {2 * Frames(0.04) + Frames(0.12), "fall"},
                                {2 * (Frames(0.04) + Frames(0.12)), "bottom |"},
                                {3 * Frames(0.04) + 2 * Frames(0.12), "fall"},
                                {3 * (Frames(0.04) + Frames(0.12)), "bottom broken|"},
                                {3 * (Frames(0.04) + Frames(0.12)) + Frames(0.32) + Frames(0.16), "finish"}}},
                    AttackCase{"CommonSquatAttack",
                               [](Unit_Ctrl& u) { u.CommonSquatAttack(1, 0.5f, 99); },
                               {{0, "ready 0.5"},
                                {Frames(0.16), "top 0.5"},
                                {Frames(0.16) + Frames(0.5), "fall"},
                                {Frames(0.16) + Frames(0.5) + Frames(0.16), "bottom broken|"},
                                {Frames(0.16) + Frames(0.5) + Frames(0.16) + Frames(0.32) + Frames(0.16), "finish"}}}),
    [](const testing::TestParamInfo<AttackCase>& entry) { return std::string(entry.param.name); });

// Task names start with the figure's instance id, which keeps two fighters' steps apart in the
// shared scheduler. The suffix tells the kind of step: the wind-up keeps running each frame, and
// the pause at the top only waits.
TEST_F(FighterTest, EveryStepRunsUnderTheFigureTaskName) {
    const std::string name = std::to_string(figure->InstanceId());
    EXPECT_EQ(unit->FigureTaskName(), name);
    unit->CommonAttack(1, 3, 0.2f, 0.1f, {Target("broken", 0.4f, {2})});
    EXPECT_TRUE(Public_Ctrl::Instance->IsRegistered(name + "KeepTimeToDo"));
    // Frame 7 ends the wind-up, and the wait at the top has to be registered in that same frame.
    Run(kTop);
    EXPECT_TRUE(Public_Ctrl::Instance->IsRegistered(name + "WaitTimeToDo"));
}

// The six events are ready, top, fall, two bottoms and finish, so index 1 is the top, 3 and 4 are
// the impacts and 5 is the end. The finish comes in frame 81, well inside the 200 frames run.
TEST_F(FighterTest, PosesFollowTheTargets) {
    Listen();
    unit->CommonAttack(1, 0.25f, 0.2f, 0.1f, {Target("", 0.6f, {0}), Target("broken", 0.3f, {0})});
    Run(200);
    // Asserts rather than expects, because the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(raised.size(), 6u);
    EXPECT_FLOAT_EQ(raised[1].blend, 1.0f);  // the wind-up ends at initValue
    EXPECT_FLOAT_EQ(raised[3].blend, 0.6f);  // each swing ends at its target
    EXPECT_FLOAT_EQ(raised[4].blend, 0.3f);
    EXPECT_FLOAT_EQ(raised[5].blend, 1.0f);  // the recovery returns to the raised arm
}

TEST_F(FighterTest, FirstFrameOfAWindUpStartsFromThePoseAtTheCall) {
    // With a linear hit curve a wind-up of 0.1 s moves a 64th of a second's share of the way per frame.
    animator->SetFloat("Blend", 0.2f);
    unit->CommonAttack(1, 3, 0.2f, 0.1f, {Target("broken", 0.4f, {0})});
    EXPECT_FLOAT_EQ(blend(), 0.2f);
    Run(1);
    EXPECT_NEAR(blend(), 0.2f + 0.8f * (kFrame / 0.1f), 1e-5f);
}

// ---- Swing kinds ----

struct KindCase {
    // The first number of a target's states; it selects the animator id and the trail for wind-up
    // and swing.
    int kind;
    int windUpId;
    bool windUpTrail;
    int swingId;
};
// This suite has no name generator, so its tests are numbered and the printed kind is what
// identifies a failing one.
void PrintTo(const KindCase& c, std::ostream* out) { *out << "kind " << c.kind; }

class CommonAttackKinds : public FighterTest, public testing::WithParamInterface<KindCase> {};

// Looks at three moments: right after the call for the wind-up, one frame into the swing, and
// after the end in frame 238, when the trail is off again with its time back at 0.2.
TEST_P(CommonAttackKinds, SetTheStateAndTrailOfTheSwingTable) {
    const KindCase& c = GetParam();
    unit->CommonAttack(1, 3, 0.2f, 0.1f, {Target("broken", 0.4f, {c.kind})});
    EXPECT_EQ(id(), c.windUpId);
    EXPECT_EQ(trail()->enabled(), c.windUpTrail);
    // One frame past the fall, so that the swing has taken effect before the id is read.
    Run(kFall + 1);
    EXPECT_EQ(id(), c.swingId);
    EXPECT_FLOAT_EQ(trail()->time, 2.0f);
    Run(100);
    EXPECT_FALSE(trail()->enabled());
    EXPECT_FLOAT_EQ(trail()->time, 0.2f);
}

// Kind 1 is the row where the id changes between wind-up and swing, from 1 to 2. Kind 7 stands for
// a number beyond the three special ones and gives id 0 without a trail.
INSTANTIATE_TEST_SUITE_P(Kinds, CommonAttackKinds,
                         testing::Values(KindCase{0, 2, true, 2}, KindCase{1, 1, true, 2}, KindCase{2, 3, false, 3},
                                         KindCase{7, 0, false, 0}));

struct ContinuityKindCase {
    int kind;
    int swingId;
    bool swingTrail;
    // The pose at impact, which is the target value divided by a factor of the kind: 0.5 / 1.6 =
    // 0.3125 for kind 0, about 0.676 for kind 1 and an unchanged 0.5 for kind 2.
    float impactBlend;
};
void PrintTo(const ContinuityKindCase& c, std::ostream* out) { *out << "kind " << c.kind; }

class ContinuityAttackKinds : public FighterTest, public testing::WithParamInterface<ContinuityKindCase> {};

// In this strike the trail stays off with time 0 during the raise, has time 0.1 while swinging and
// goes back to 0 at the impact. Only the swing depends on the kind.
TEST_P(ContinuityAttackKinds, SetTheStateTrailAndDepthOfTheSwingTable) {
    const ContinuityKindCase& c = GetParam();
    Listen();
    unit->ContinuityAttack(1, 0.064f, 0.08f, {Target("broken", 0.5f, {c.kind})});
    EXPECT_FALSE(trail()->enabled());
    EXPECT_FLOAT_EQ(trail()->time, 0.0f);
    Run(Frames(0.064) + 1);
    EXPECT_EQ(id(), c.swingId);
    EXPECT_EQ(trail()->enabled(), c.swingTrail);
    EXPECT_FLOAT_EQ(trail()->time, 0.1f);
    // Brings the count to frame 16, past the impact in frame 11 and still within the settle. No
    // ready or top event exists here, so index 0 is the fall and index 1 the impact.
    Run(10);
    ASSERT_GE(raised.size(), 2u);
    EXPECT_NEAR(raised[1].blend, c.impactBlend, 1e-6f);
    EXPECT_FALSE(trail()->enabled());
    EXPECT_FLOAT_EQ(trail()->time, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContinuityAttackKinds,
                         testing::Values(ContinuityKindCase{0, 2, true, 0.5f / 1.6f},
                                         ContinuityKindCase{1, 1, true, 0.5f / 0.74f},
                                         ContinuityKindCase{2, 0, false, 0.5f}));

// ---- Stage damage ----

struct StageCase {
    const char* name;
    int damage;
    // One list per target: the swing kind, then an optional cap on the damage.
    std::vector<std::vector<int>> states;
    std::vector<std::string> stages;
};
void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name; }

class StageDamage : public FighterTest, public testing::WithParamInterface<StageCase> {};

// The share is the damage divided by the number of targets, rounded up. A cap lowers the running
// value and it never rises again: with 10 damage and caps 30, 2 and 9 the stages are 4, 2 and 2.
TEST_P(StageDamage, IsTheCeilingShareUnlessATargetCapsIt) {
    const StageCase& c = GetParam();
    std::vector<StringFloatPack> targets;
    for (const std::vector<int>& states : c.states) targets.push_back(Target("", 0.5f, states));
    std::vector<std::string> stages;
    unit->attackBottomEvent = [&stages](const std::string&, const std::vector<std::string>& signs) {
        // In a lambda this leaves only the handler, which is enough to protect the access below;
        // the stage then goes missing and the final comparison fails as well.
        ASSERT_EQ(signs.size(), 3u);
        stages.push_back(signs[1]);
    };
    unit->damage = c.damage;
    unit->ContinuityAttack(1, 0.04f, 0.08f, targets);
    Run(200);
    EXPECT_EQ(stages, c.stages);
}

// CapOnFirst shows that a target without a cap inherits the lowered value: 3, then still 3, then 3
// because a cap of 5 is higher. OneTarget gets the whole 7, as its cap of 50 does not bite.
INSTANTIATE_TEST_SUITE_P(Caps, StageDamage,
                         testing::Values(StageCase{"NoCap", 10, {{0}, {0}, {0}}, {"4", "4", "4"}},
                                         StageCase{"CapStaysLower", 10, {{0, 30}, {0, 2}, {0, 9}}, {"4", "2", "2"}},
                                         StageCase{"CapOnFirst", 10, {{1, 3}, {1}, {1, 5}}, {"3", "3", "3"}},
                                         StageCase{"EvenShare", 9, {{0}, {0}, {0}}, {"3", "3", "3"}},
                                         StageCase{"NothingToShare", 0, {{0}, {0}}, {"0", "0"}},
                                         StageCase{"OneTarget", 7, {{0, 50}}, {"7"}}),
                         [](const testing::TestParamInfo<StageCase>& entry) { return std::string(entry.param.name); });

// ---- Raise lengths ----

struct RaiseCase {
    const char* name;
    float startBlend;
    std::function<void(Unit_Ctrl&)> start;
    // The frame of the first fall. For the two common strikes this also covers the wait at the
    // top, which the starters set to 0 and which then takes no frame.
    int fallFrame;
};
void PrintTo(const RaiseCase& c, std::ostream* out) { *out << c.name; }

class RaiseLength : public FighterTest, public testing::WithParamInterface<RaiseCase> {};

// Only the first fall counts, as the start pose set here affects the first raise alone.
TEST_P(RaiseLength, IsItsMinimumFromTheTopAndLongerFromFarBelow) {
    animator->SetFloat("Blend", GetParam().startBlend);
    std::vector<int> falls;
    unit->attackFallEvent = [&] { falls.push_back(frame); };
    GetParam().start(*unit);
    Run(400);
    ASSERT_FALSE(falls.empty());
    EXPECT_EQ(falls.front(), GetParam().fallFrame);
}

// The raise from -2 is 3 away from the raised arm, so it takes 3 x 0.064 = 0.192 s, or 13 frames,
// against 5 frames from the top.
void StartChain(Unit_Ctrl& u) { u.ContinuityAttack(1, 0.064f, 0.08f, {Target("", 0.5f, {0})}); }
void StartCommon(Unit_Ctrl& u) { u.CommonAttack(1, 0, 0.2f, 0.1f, {Target("", 0.5f, {0})}); }
void StartSquats(Unit_Ctrl& u) { u.ContinuitySquatAttack(1); }
void StartSquat(Unit_Ctrl& u) { u.CommonSquatAttack(1, 0, 0); }

// Every raise lasts max(minimum, |Blend - 1| x minimum).
INSTANTIATE_TEST_SUITE_P(Lengths, RaiseLength,
                         testing::Values(RaiseCase{"ContinuityFromTop", 1, StartChain, Frames(0.064)},
                                         RaiseCase{"ContinuityFromBelow", -2, StartChain, Frames(3 * 0.064)},
                                         RaiseCase{"CommonFromTop", 1, StartCommon, Frames(0.1)},
                                         RaiseCase{"CommonFromBelow", -1, StartCommon, Frames(0.2)},
                                         RaiseCase{"SquatFromTop", 1, StartSquats, Frames(0.04)},
                                         RaiseCase{"SquatFromBelow", -1, StartSquats, Frames(0.08)},
                                         RaiseCase{"CommonSquatFromTop", 1, StartSquat, Frames(0.16)},
                                         RaiseCase{"CommonSquatFromBelow", -1, StartSquat, Frames(0.32)}),
                         [](const testing::TestParamInfo<RaiseCase>& entry) { return std::string(entry.param.name); });

// ---- Start and end of an attack ----

TEST_F(FighterTest, AnAttackIsRefusedWhileTheFighterMayNotStrike) {
    struct Case {
        bool active, canAttack;
        std::vector<StringFloatPack> targets;
    };
    const std::vector<Case> cases = {
        {true, false, {Target("broken", 0.5f, {0})}},
        {false, true, {Target("broken", 0.5f, {0})}},
        {true, true, {}},  // no target: no strike
    };
    for (const Case& c : cases) {
        unit->active = c.active;
        unit->canAttack = c.canAttack;
        unit->ContinuityAttack(1, 0.04f, 0.08f, c.targets);
        unit->CommonAttack(1, 3, 0.2f, 0.1f, c.targets);
        // The squat strikes take no target list, so with both flags true they would rightly start;
        // the check after the loop covers this case instead.
        if (c.targets.empty()) continue;
        unit->ContinuitySquatAttack(2);
        unit->CommonSquatAttack(1, 1, 1);
        EXPECT_FALSE(unit->isAttacking);
        EXPECT_EQ(unit->canAttack, c.canAttack);
    }
    EXPECT_FALSE(unit->isAttacking);
    EXPECT_EQ(Public_Ctrl::Instance->RunningTaskCount(), 0);
}

// The charge and the secondary motion are switched on first, because UnitInit has left both off
// and the checks would otherwise pass without the strike doing anything.
TEST_F(FighterTest, TheStartClearsTheFlagsAndStopsTheSecondaryMotion) {
    unit->ChargeForce(0.7f);
    ASSERT_TRUE(unit->isCharging);
    figure->GetComponent<engine::SecondaryMotion>()->SetEnabled(true);
    unit->ContinuitySquatAttack(2);
    EXPECT_FALSE(unit->canAttack);
    EXPECT_TRUE(unit->isAttacking);
    EXPECT_FALSE(unit->isCharging);
    EXPECT_FALSE(figure->GetComponent<engine::SecondaryMotion>()->enabled());
    EXPECT_TRUE(trail()->enabled());
}

// The finish handler sets canAttack, and UnitReady takes the ready pose, id 2, only when that flag
// is set. Seeing id 2 at the end therefore proves that the event came before UnitReady.
TEST_F(FighterTest, OnlyTheSquatStrikeReportsItsEndBeforeTheReadyPose) {
    struct Case {
        const char* name;
        std::function<void(Unit_Ctrl&)> start;
        int idAfter;  // 2 when UnitReady ran after the handler allowed the next strike
    };
    const std::vector<Case> cases = {
        {"CommonSquat", [](Unit_Ctrl& u) { u.CommonSquatAttack(1, 0, 0); }, 2},
        {"ContinuitySquat", [](Unit_Ctrl& u) { u.ContinuitySquatAttack(1); }, 0},
        {"Continuity", [](Unit_Ctrl& u) { u.ContinuityAttack(1, 0.04f, 0.08f, {Target("", 0.5f, {2})}); }, 0},
        {"Common", [](Unit_Ctrl& u) { u.CommonAttack(1, 0, 0.2f, 0.1f, {Target("", 0.5f, {7})}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the id and canAttack left by the previous case, which would otherwise carry over
        // into this one.
        unit->UnitInit();
        unit->attackFinishEvent = [this] { unit->canAttack = true; };
        c.start(*unit);
        Run(200);
        EXPECT_EQ(id(), c.idAfter);
    }
}

// After either common strike the impact handler has to be bound again before the next one, while
// the continuity strikes leave it in place.
TEST_F(FighterTest, TheCommonAttacksForgetTheirImpactHandlerAtTheEnd) {
    struct Case {
        const char* name;
        std::function<void(Unit_Ctrl&)> start;
        bool keepsHandler;
    };
    const std::vector<Case> cases = {
        {"Common", [](Unit_Ctrl& u) { u.CommonAttack(1, 0, 0.2f, 0.1f, {Target("", 0.5f, {0})}); }, false},
        {"CommonSquat", [](Unit_Ctrl& u) { u.CommonSquatAttack(1, 0, 0); }, false},
        {"Continuity", [](Unit_Ctrl& u) { u.ContinuityAttack(1, 0.04f, 0.08f, {Target("", 0.5f, {0})}); }, true},
        {"ContinuitySquat", [](Unit_Ctrl& u) { u.ContinuitySquatAttack(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->UnitInit();
        unit->attackBottomEvent = [](const std::string&, const std::vector<std::string>&) {};
        c.start(*unit);
        Run(200);
        EXPECT_EQ(unit->attackBottomEvent.IsBound(), c.keepsHandler);
    }
}

// The event has to keep the running handler alive until it returns, since Clear or an assignment
// inside it would otherwise destroy the function being executed.
TEST_F(FighterTest, AHandlerMayRebindTheEventItIsCalledFrom) {
    int ready = 0;
    unit->attackReadyEvent = [&](float) {
        ++ready;
        unit->attackReadyEvent.Clear();
    };
    unit->attackFinishEvent = [&] { unit->attackFinishEvent = [] {}; };
    unit->CommonAttack(1, 0, 0.2f, 0.1f, {Target("broken", 0.5f, {2})});
    Run(100);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(unit->isAttacking);
}

// ---- UnitInit, UnitReady, charge, states ----

struct InitCase {
    const char* name;
    std::function<void(Unit_Ctrl&)> start;
    // Chosen to fall inside the step named by the case; changing a step length in Unit_Ctrl means
    // checking these numbers again.
    int framesBefore;
    std::vector<std::string> raisedBefore;
};
void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

class UnitInitStops : public FighterTest, public testing::WithParamInterface<InitCase> {};

// Whichever step is pending, UnitInit must cancel it: in the 400 frames that follow no event
// comes, no task remains and the idle blend of 0.7 is not overwritten.
TEST_P(UnitInitStops, ThePendingStep) {
    Listen();
    GetParam().start(*unit);
    Run(GetParam().framesBefore);
    unit->UnitInit();
    EXPECT_TRUE(unit->canAttack);
    EXPECT_FALSE(unit->isAttacking);
    EXPECT_EQ(id(), 0);
    EXPECT_FLOAT_EQ(blend(), 0.7f);
    Run(400);
    std::vector<std::string> events;
    for (const Raised& r : raised) events.push_back(r.what);
    EXPECT_EQ(events, GetParam().raisedBefore);
    EXPECT_EQ(Public_Ctrl::Instance->RunningTaskCount(), 0);
    EXPECT_FLOAT_EQ(blend(), 0.7f);
}

void StartHeadButt(Unit_Ctrl& u) { u.CommonAttack(1, 3, 0.2f, 0.1f, {Target("broken", 0.4f, {2})}); }

// The recovery case stops in frame 11 + 11 + 21 + 2 = 45, between the end of the settle in 43 and
// the finish in 54. The settle case stops in frame 14, after the impact in 11 and before 32.
INSTANTIATE_TEST_SUITE_P(
    Steps, UnitInitStops,
    testing::Values(InitCase{"DuringTheTopWait", StartHeadButt, 100, {"ready 3", "top 3"}},
                    InitCase{"DuringTheWindUp", StartHeadButt, 2, {"ready 3"}},
                    InitCase{"DuringTheFirstRaise", StartChain, 2, {}},
                    InitCase{
                        "DuringTheSettle", StartSquats, Frames(0.04) + Frames(0.12) + 3, {"fall", "bottom broken|"}},
                    InitCase{"DuringTheRecovery",
                             StartSquat,
                             Frames(0.16) + Frames(0.16) + Frames(0.32) + 2,
                             {"ready 0", "top 0", "fall", "bottom broken|"}}),
    [](const testing::TestParamInfo<InitCase>& entry) { return std::string(entry.param.name); });

// Moves the state away from idle first, so that the checks can only pass if UnitInit writes it.
// Resetting the trigger makes its later true value come from this call.
TEST_F(FighterTest, UnitInitReturnsToIdle) {
    unit->ChargeForce(0.5f);
    animator->SetInteger("id", 5);
    trail()->SetEnabled(true);
    figure->GetComponent<engine::SecondaryMotion>()->SetEnabled(true);
    animator->ResetTrigger("changeAnime");
    unit->UnitInit();
    EXPECT_FLOAT_EQ(unit->chargeForce, 0.0f);
    EXPECT_FALSE(unit->isCharging);
    EXPECT_EQ(id(), 0);
    EXPECT_TRUE(animator->GetBool("changeAnime"));
    EXPECT_FALSE(trail()->enabled());
    EXPECT_FALSE(figure->GetComponent<engine::SecondaryMotion>()->enabled());
}

// The three possible outcomes differ: 0.7 would mean UnitInit wrote the pose, 0.3 that the old
// value survived, and 1 that the animator restarted from its default.
TEST_F(FighterTest, UnitInitLeavesTheAnimatorOfAHiddenFigureAlone) {
    animator->SetFloat("Blend", 0.3f);
    figure->SetActive(false);
    unit->UnitInit();
    figure->SetActive(true);
    // The animator restarts from its defaults when it comes back; nothing was written while it was hidden.
    EXPECT_FLOAT_EQ(blend(), 1.0f);
    EXPECT_TRUE(unit->canAttack);
}

// The charge is dropped in both cases. Id, trail and trail time change only when canAttack is
// true, so a call made during a strike does not disturb its pose.
TEST_F(FighterTest, UnitReadyTakesTheReadyPoseOnlyWhenAStrikeIsAllowed) {
    for (bool canAttack : {true, false}) {
        SCOPED_TRACE(canAttack);
        animator->SetInteger("id", 4);
        trail()->SetEnabled(true);
        trail()->time = 5;
        unit->chargeForce = 0.9f;
        unit->canAttack = canAttack;
        unit->UnitReady();
        EXPECT_FLOAT_EQ(unit->chargeForce, 0.0f);
        EXPECT_EQ(id(), canAttack ? 2 : 4);
        EXPECT_EQ(trail()->enabled(), !canAttack);
        EXPECT_FLOAT_EQ(trail()->time, canAttack ? 0.2f : 5.0f);
    }
}

TEST_F(FighterTest, ChargeForceIsStoredOnlyWhileTheFighterMayStrike) {
    struct Case {
        bool active, canAttack, stored;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        unit->UnitInit();
        unit->active = c.active;
        // Set after UnitInit, which turns canAttack on and clears the charge of the previous case.
        unit->canAttack = c.canAttack;
        unit->ChargeForce(0.42f);
        EXPECT_EQ(unit->isCharging, c.stored);
        EXPECT_FLOAT_EQ(unit->chargeForce, c.stored ? 0.42f : 0.0f);
    }
    unit->active = true;
    unit->canAttack = true;
    unit->ChargeForce(1.01f);
    EXPECT_FLOAT_EQ(unit->chargeForce, 1.01f);  // the mode clamps when it judges
}

// The id 9 belongs to no state, so finding it afterwards shows that an unknown name changed
// nothing and fired no trigger. Names are matched exactly, including case.
TEST_F(FighterTest, ChangeAnimeKnowsTheNamedStatesOnly) {
    struct Case {
        const char* name;
        int id;
        bool known;
    };
    const std::vector<Case> cases = {{"Idle", 0, true},     {"LowChop", 2, true},   {"HeadButt", 3, true},
                                     {"Win", 4, true},      {"Kick", 5, true},      {"BottomChop", 6, true},
                                     {"Fail", -1, true},    {"HandFail", -4, true}, {"HighChop", 9, false},
                                     {"lowchop", 9, false}, {"", 9, false},         {"TowerFall", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        animator->SetInteger("id", 9);
        animator->ResetTrigger("changeAnime");
        unit->ChangeAnime(c.name);
        EXPECT_EQ(id(), c.id);
        EXPECT_EQ(animator->GetBool("changeAnime"), c.known);
    }
}

// ---- Figure, helmet, glove ----

TEST_F(FighterTest, SetFigureTakesTheNewBodyAndItsBones) {
    engine::Node* body = MakeFigure("Body2");
    // Put off centre so that the position check shows SetFigure moving the body onto the fighter.
    body->SetLocalPosition(Vector3(0, 3, 0));
    unit->canAttack = false;
    engine::Debug::Capture log;
    unit->SetFigure(body);
    EXPECT_EQ(log.Count("UnitSetFigure玩家换身体"), 1);
    EXPECT_EQ(unit->figure_An, body->GetComponent<engine::Animator>());
    EXPECT_EQ(body->position(), fighter->position());
    EXPECT_TRUE(unit->canAttack);  // UnitInit ran
    EXPECT_EQ(unit->hand(), body->Find("Arm/Hand"));
    EXPECT_EQ(unit->palm(), body->Find("Arm/Hand/Palm"));
    EXPECT_EQ(unit->forehead(), body->Find("Head/Forehead"));
    EXPECT_EQ(unit->foot(), body->Find("Leg/Foot"));
    EXPECT_EQ(unit->FigureTaskName(), std::to_string(body->InstanceId()));
}

// A rig without an animator cannot become the figure, so figure_An stays and UnitInit does not
// run, which the untouched canAttack shows. Its bones are taken all the same, even below an
// inactive node.
TEST_F(FighterTest, SetFigureWithoutAnimatorKeepsTheBodyButTakesTheBones) {
    engine::Node* rig = scene.world().CreateNode("Rig", fighter);
    engine::Node* hidden = rig->CreateChild("Hidden");
    hidden->SetActive(false);
    engine::Node* hand = hidden->CreateChild("Hand");
    hand->CreateChild("Palm");
    rig->CreateChild("Palm");  // a palm outside the hand does not count
    unit->canAttack = false;
    unit->SetFigure(rig);
    EXPECT_EQ(unit->figure_An, animator);
    EXPECT_FALSE(unit->canAttack);
    EXPECT_EQ(unit->hand(), hand);
    EXPECT_EQ(unit->palm(), hand->GetChild(0));
    // Bones the rig lacks are looked up in the figure on first use.
    EXPECT_EQ(unit->forehead(), figure->Find("Head/Forehead"));
}

// SetFigure has not run in this test, so the getters must find the bones below the current
// animator's node themselves.
TEST_F(FighterTest, BonesAreFoundInTheFigureOnFirstUse) {
    EXPECT_EQ(unit->hand(), figure->Find("Arm/Hand"));
    EXPECT_EQ(unit->palm(), figure->Find("Arm/Hand/Palm"));
    EXPECT_EQ(unit->forehead(), figure->Find("Head/Forehead"));
    EXPECT_EQ(unit->foot(), figure->Find("Leg/Foot"));
}

// Helmet and glove follow the same rules, so one table drives both, each with its own bone, setter
// and log text.
TEST_F(FighterTest, WearingAPartHidesTheOldOneAndSeatsTheNewOne) {
    struct Case {
        const char* what;
        std::function<void(engine::Node*)> wear;
        std::function<engine::Node*()> worn;
        engine::Node* bone;
    };
    const std::vector<Case> cases = {
        {"UnitSetHelmet玩家换头盔", [this](engine::Node* n) { unit->SetHelmet(n); }, [this] { return unit->helmet; },
         unit->forehead()},
        {"UnitSetGlove玩家换手套", [this](engine::Node* n) { unit->SetGlove(n); }, [this] { return unit->glove; },
         unit->palm()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node* first = scene.world().CreateNode("First", c.bone);
        engine::Node* second = scene.world().CreateNode("Second", c.bone);
        // The second part gets a position, rotation and scale other than neutral, so that the
        // reset to the bone's origin becomes visible.
        second->SetLocalPosition(Vector3(1, 2, 3));
        second->SetLocalEulerAngles(Vector3(0, 90, 0));
        second->SetLocalScale(Vector3(2, 2, 2));
        // Created inside the loop, so the count covers the two wear calls of this case alone.
        engine::Debug::Capture log;
        c.wear(first);
        c.wear(second);
        EXPECT_EQ(log.Count(c.what), 2);
        EXPECT_EQ(c.worn(), second);
        EXPECT_FALSE(first->activeSelf());
        EXPECT_TRUE(second->activeSelf());
        EXPECT_EQ(second->localPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(second->localRotation(), engine::Quaternion(1, 0, 0, 0));
        EXPECT_EQ(second->localScale(), Vector3(1, 1, 1));
        // Hiding the old part and showing the new one act on the same node here, so the showing
        // has to come last.
        c.wear(second);
        EXPECT_TRUE(second->activeSelf());  // wearing the same part again keeps it on
        // Null takes the part off: the old one is hidden and nothing replaces it.
        c.wear(nullptr);
        EXPECT_FALSE(second->activeSelf());
    }
}

// ---- Events of the animation clips ----

TEST_F(FighterTest, TheClipEventsReachTheFighterWithFixedWaits) {
    Listen();
    auto* receiver = figure->GetComponent<Anime_Ctrl_0>();
    EXPECT_EQ(receiver->unit_Ctrl(), unit);
    receiver->AttackReadyEvent();
    receiver->AttackTopEvent();
    receiver->AttackFallEvent();
    receiver->AttackBottomEvent();
    receiver->AttackFinishEvent();
    std::vector<std::string> events;
    for (const Raised& r : raised) events.push_back(r.what);
    EXPECT_EQ(events, (std::vector<std::string>{"ready 5", "top 2", "fall", "bottom broken|", "finish"}));

    // With the handlers cleared the same calls must pass quietly; the count of five shows that
    // nothing was added.
    unit->attackReadyEvent.Clear();
    unit->attackBottomEvent.Clear();
    receiver->AttackReadyEvent();
    receiver->AttackBottomEvent();
    EXPECT_EQ(raised.size(), 5u);
}

// The node has no fighter above it, so the lookup yields null; the test passes if the calls simply
// return.
TEST_F(FighterTest, AReceiverWithoutAFighterDoesNothing) {
    engine::Node* loose = scene.world().CreateNode("Loose");
    auto* receiver = loose->AddComponent<Anime_Ctrl_0>();
    EXPECT_EQ(receiver->unit_Ctrl(), nullptr);
    receiver->AttackReadyEvent();
    receiver->AttackFinishEvent();
}

// Frame 3 lies inside the 7-frame wind-up, so a step is pending when the fighter goes. It must end
// without raising an event and must not stay in the scheduler.
TEST_F(FighterTest, StepsOutlivingTheFighterDoNothing) {
    Listen();
    unit->CommonAttack(1, 0.5f, 0.2f, 0.1f, {Target("broken", 0.4f, {0})});
    Run(3);
    scene.world().Destroy(fighter);
    // From here on only the record and the scheduler are read, because unit, figure and animator
    // point into the destroyed fighter.
    Run(200);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].what, "ready 0.5");
    EXPECT_EQ(Public_Ctrl::Instance->RunningTaskCount(), 0);
}

// The flag is copied, while the bound event and the worn helmet are not. References into the
// figure must lead to the copy's own nodes, or the twin would animate the original's body.
TEST_F(FighterTest, ACopiedFighterKeepsItsAuthoredFieldsOnly) {
    unit->active = false;
    unit->attackFinishEvent = [] {};
    unit->SetHelmet(unit->forehead()->CreateChild("Helmet"));
    engine::Node* copy = scene.world().Instantiate(*fighter);
    auto* twin = copy->GetComponent<Unit_Ctrl>();
    EXPECT_FALSE(twin->active);
    EXPECT_EQ(twin->figure_An, copy->Find("Body")->GetComponent<engine::Animator>());
    EXPECT_FALSE(twin->attackFinishEvent.IsBound());
    EXPECT_EQ(twin->helmet, nullptr);
    EXPECT_EQ(twin->forehead(), copy->Find("Body/Head/Forehead"));
}

}  // namespace
