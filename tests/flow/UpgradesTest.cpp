/*
 * Plays the upgrade and experience flow in a test world, frame by frame. A purchase takes the
 * money, raises a level and starts a show: the part turns black, the camera flies to a close-up,
 * and the new model goes on when the flight ends. A second later the camera returns to the menu
 * view. Banking experience leads into the body show when it brings a level-up, and named locks are
 * held until the work is done. The helpers work out where the camera should be and read bars,
 * screens and materials, so a test can compare just before and just after a moment.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "modes/Mode_0.h"
#include "player/Formula_Data.h"
#include "tests/flow/FlowWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;
using flow_test::FlowWorld;

// One frame is 1/64 s of game time, a power of two that floats hold exactly, so times built from
// whole frames add up without drift.
constexpr int kSecond = 64;  // frames

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Camera stands are stored as offsets from the fighter, so the expected view moves with it.
Vector3 Stand(const FlowWorld& w, const char* name) {
    return w.fighter->node()->position() + w.camera->cameraStands[name];
}

// Where the show's camera stands `remaining` seconds before the end of its flight to the close-up `stand`.
Vector3 FlightPoint(const FlowWorld& w, const char* stand, float remaining) {
    // With 1 s left t is 0.4 / 0.6, two thirds of the way toward the menu view. It reaches 0 with
    // 0.6 s left, 0.4 s into the flight, and from then on the clamp holds the point at the
    // close-up.
    const float t = std::clamp((remaining - 0.6f) / 0.6f, 0.0f, 1.0f);
    return Stand(w, stand) + (Stand(w, "Menu") - Stand(w, stand)) * t;
}

// The figure is reached through its animator, so this is null while the fighter has none.
Node* Figure(const FlowWorld& w) { return w.fighter->figure_An ? w.fighter->figure_An->node() : nullptr; }

// -100 stands for no figure and matches none of the states the tests expect, which are 0, -2 and
// -3.
int FighterId(const FlowWorld& w) { return w.fighter->figure_An ? w.fighter->figure_An->GetInteger("id") : -100; }

// Whether every renderer of kind R under `part` (trails aside) wears `material`.
template <class R = engine::Renderer>
bool Wears(Node* part, const engine::MaterialRef& material) {
    if (!part) return false;
    std::vector<R*> renderers;
    part->GetComponentsInChildren(renderers);
    // Without this flag a part with no renderers, or with trails only, would count as wearing any
    // material at all.
    bool any = false;
    for (R* renderer : renderers) {
        if (dynamic_cast<engine::TrailRenderer*>(renderer)) continue;
        if (renderer->sharedMaterial != material) return false;
        any = true;
    }
    return any;
}

// Reads each screen's own active flag. A missing group counts as nothing shown, and an entry
// without an object is passed over.
bool AnyScreenShown(const FlowWorld& w) {
    const ObjectGroup* screens = w.ui->sundries.objectTeam.GetObjectGroup("Panel");
    if (!screens) return false;
    for (const ObjectPack& pack : screens->objectPacks) {
        if (pack.gameObject && pack.gameObject->activeSelf()) return true;
    }
    return false;
}

bool Shown(const FlowWorld& w, std::string_view screen) {
    const Node* panel = w.ui->Element("Panel", screen);
    return panel && panel->activeSelf();
}

std::string ExperienceText(const FlowWorld& w) {
    const auto* text = w.ui->ChildAs<engine::Text>("Game_Panel", "Exp_Case", "Exp_Text");
    return text ? text->text : "";
}

float ExperienceFill(const FlowWorld& w) {
    const auto* fill = w.ui->ChildAs<engine::Image>("Game_Panel", "Exp_Case", "Exp_Progress");
    // -1 lies outside the fill range of 0 to 1, so a missing image fails the comparison instead of
    // passing for an empty bar.
    return fill ? fill->fillAmount() : -1;
}

// ---- Buying ----

struct Purchase {
    const char* name;
    void (GameManager::*buy)();
    // The profile field this purchase raises. It also tells the body purchase from the other two
    // where the rule for experience differs.
    int UserData::*level;
    const char* stand;
};

// Tests loop over this table with a new world per row, so no purchase sees the money or levels
// left by the one before.
const std::vector<Purchase> kPurchases = {
    {"body", &GameManager::PayMoneyUpLevel, &UserData::userLevel, "FigureLevelUp"},
    {"helmet", &GameManager::PayMoneyHelmetUpLevel, &UserData::helmetLevel, "HelmetLevelUp"},
    {"glove", &GameManager::PayMoneyGloveUpLevel, &UserData::gloveLevel, "GloveLevelUp"},
};

TEST(Upgrades, ABoughtLevelPaysTheOnePriceRaisesTheLevelAndEndsBackOnTheMenu) {
    for (const Purchase& c : kPurchases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        UserData& profile = w.user->userData;
        // A new profile pays PayMoneyByUserLevel(0) x 1 for each kind.
        const int price = w.shop->AllPrice();
        EXPECT_EQ(price, Formula_Data::PayMoneyByUserLevel(0));
        // Seven above the price, so the remainder shows that the price was taken exactly once.
        profile.money = price + 7;
        profile.experience = 30;  // of a limit of 100
        w.game->levelUnUpRoundCount = 3;
        // Two screens are opened first, so that finding none shown after the purchase means
        // something.
        w.ui->HideAllPanelExceptTarget({"Menu_Panel", "Top_Panel"});
        const int forceBefore = w.user->userForce;

        (w.game->*c.buy)();
        EXPECT_EQ(profile.money, 7);
        // The comma closes the number, so a stored 70 would not match.
        EXPECT_NE(w.Stored().find("\"money\":7,"), std::string::npos) << "the purchase is stored";
        EXPECT_EQ(profile.*c.level, 1);
        // A bought body level always levels up and leaves no experience; the other kinds keep it.
        EXPECT_EQ(profile.experience, c.level == &UserData::userLevel ? 0 : 30);
        EXPECT_EQ(w.game->levelUnUpRoundCount, 0);
        EXPECT_FALSE(AnyScreenShown(w)) << "no second upgrade can start during the show";
        EXPECT_TRUE(w.game->finishreFreshModelEvent.IsBound());
        ExpectNear(w.camera->pos, FlightPoint(w, c.stand, 1), "the flight starts two thirds toward the menu view");

        w.Step(kSecond);
        // One level in any of the three kinds gives the same force, the one for a total level of
        // 1.
        EXPECT_EQ(w.user->userForce, Formula_Data::GetUnitLevelDamage(1)) << "the new force comes with the model";
        EXPECT_NE(w.user->userForce, forceBefore);
        EXPECT_TRUE(w.game->finishreFreshModelEvent.IsBound()) << "not yet: the return follows a second later";
        EXPECT_FALSE(Shown(w, "Menu_Panel"));

        // That makes 130 frames in all: one second of flight, one second on the close-up and two
        // spare frames for the return.
        w.Step(kSecond + 2);
        EXPECT_FALSE(w.game->finishreFreshModelEvent.IsBound());
        EXPECT_TRUE(Shown(w, "Menu_Panel")) << "back on the menu";
        EXPECT_EQ(FighterId(w), 0);
        ExpectNear(w.camera->pos, Stand(w, "Menu"), "the menu view");
    }
}

TEST(Upgrades, TooLittleMoneyChangesNothing) {
    for (const Purchase& c : kPurchases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        UserData& profile = w.user->userData;
        // One short of the price, the tightest case that has to be refused.
        profile.money = w.shop->AllPrice() - 1;
        profile.experience = 30;
        w.game->levelUnUpRoundCount = 3;
        w.ui->HideAllPanelExceptTarget({"Menu_Panel", "Top_Panel"});
        std::vector<std::string> refusals;
        w.user->unchangedMoneyEvent = [&refusals](const std::string& type, const std::vector<std::string>&) {
            refusals.push_back(type);
        };
        // Taken after the setup and compared as a whole later, so the test need not name the
        // fields that must stay unchanged.
        const UserData before = profile;
        const Vector3 view = w.camera->pos;
        Node* figure = Figure(w);
        const int id = FighterId(w);

        (w.game->*c.buy)();
        // Three seconds outlast the whole show of a successful purchase, so a delayed effect would
        // be caught as well.
        w.Step(3 * kSecond);
        EXPECT_EQ(profile, before);
        EXPECT_EQ(refusals, std::vector<std::string>{""});
        EXPECT_EQ(w.game->levelUnUpRoundCount, 3);
        EXPECT_FALSE(w.game->finishreFreshModelEvent.IsBound());
        EXPECT_TRUE(Shown(w, "Menu_Panel"));
        ExpectNear(w.camera->pos, view, "the camera stays");
        EXPECT_EQ(Figure(w), figure);
        EXPECT_FALSE(Wears(figure, w.game->blackMaterial));
        EXPECT_EQ(FighterId(w), id);
    }
}

// ---- The body show ----

// The pooled copies of `source` (same name, same parent), active or not.
std::vector<Node*> Copies(const Node& source) {
    std::vector<Node*> copies;
    // The pool puts its copies under the source's own parent, so a source without a parent has
    // none to find.
    const Node* parent = source.parent();
    if (!parent) return copies;
    for (int i = 0; i < parent->childCount(); ++i) {
        Node* child = parent->GetChild(i);
        if (child != &source && child->name() == source.name()) copies.push_back(child);
    }
    return copies;
}

int ActiveCount(const std::vector<Node*>& nodes) {
    int count = 0;
    for (const Node* node : nodes) count += node->activeSelf() ? 1 : 0;
    return count;
}

TEST(Upgrades, TheBodyShowLevelsUpDrainsTheBarAndSwapsTheFigureAfterItsFlight) {
    FlowWorld w;
    UserData& profile = w.user->userData;
    // This is 30 above the limit, so the level-up has something to carry over into the next level,
    // whose limit is 200.
    profile.experience = 130;  // of 100
    int finished = 0;
    w.game->finishreFreshModelEvent = [&finished] { ++finished; };
    Node* oldFigure = Figure(w);
    Node* icon = w.ui->Element("Prefab", "ExpLogo_Image");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(w.ui->canvas, nullptr);
    // Anchored positions are in canvas units, so the screen point of the canvas centre is divided
    // by the scale factor before distances are measured from it.
    const engine::Vector2 centre = w.ui->canvas->LocalToScreen({0, 0, 0}) / w.ui->canvas->scaleFactor();

    w.game->RefreshFigurePerformance();
    EXPECT_EQ(profile.userLevel, 1);
    EXPECT_EQ(profile.experience, 30);
    EXPECT_EQ(ExperienceText(w), "30/200") << "the pending bar shows the new level's experience at once";
    const auto* level = w.ui->ChildAs<engine::Text>("Game_Panel", "Exp_Case", "Level_Text");
    ASSERT_NE(level, nullptr);
    // The label counts from one, so level 1 in the profile reads LV2.
    EXPECT_EQ(level->text, "LV2");
    EXPECT_TRUE(Wears(oldFigure, w.game->blackMaterial)) << "the whole figure turns black";
    std::vector<engine::SecondaryMotion*> chains;
    oldFigure->GetComponentsInChildren(chains, true);
    for (const engine::SecondaryMotion* chain : chains) EXPECT_FALSE(chain->enabled());
    EXPECT_TRUE(w.tasks->IsRegistered("ShakeCameraKeepTimeToDo")) << "the camera shakes";

    // Frame by frame through the flight: the camera reaches the close-up after 0.4 s and holds; the old bar
    // drains over 2 s of game time, and an icon leaves its end each time another twentieth has drained.
    std::map<Node*, float> lastDistance;
    int spawned = 0;
    // The loop stops one frame short of the second, because the swap belongs to frame 64 and is
    // checked on its own.
    for (int frame = 1; frame < kSecond; ++frame) {
        w.Step();
        const float remaining = static_cast<float>(kSecond - frame) / kSecond;
        ExpectNear(w.camera->pos, FlightPoint(w, "FigureLevelUp", remaining), "the flight");
        // The old bar starts full, not at 130 of 100, and loses 1/128 a frame: at frame 32 it
        // stands at 0.75.
        EXPECT_NEAR(ExperienceFill(w), 1 - frame / 128.0f, 1e-4f) << "frame " << frame;
        for (Node* copy : Copies(*icon)) {
            const auto* rect = copy->GetComponent<engine::RectTransform>();
            const float distance = glm::length(rect->anchoredPosition() - centre);
            auto seen = lastDistance.find(copy);
            // Pooled icons are reused, so a node seen before can still be a new icon. An icon
            // nears the centre as it flies, so one not seen yet, one switched on again after being
            // marked -1, or one suddenly farther out has just been sent.
            const bool fresh = seen == lastDistance.end() || seen->second < 0 || distance > seen->second;
            if (copy->activeSelf() && fresh) ++spawned;
            lastDistance[copy] = copy->activeSelf() ? distance : -1;
        }
    }
    EXPECT_EQ(Figure(w), oldFigure) << "not yet swapped";
    EXPECT_EQ(finished, 0);

    w.Step();
    EXPECT_EQ(spawned, 10) << "one icon per twentieth of the 2 s drain, during the 1 s flight";
    ASSERT_NE(Figure(w), oldFigure) << "the flight ends on its last frame";
    EXPECT_FALSE(oldFigure->activeSelf());
    EXPECT_FALSE(Wears(Figure(w), w.game->blackMaterial));
    EXPECT_EQ(Figure(w)->name(), w.shop->figures[1].goodsObject->name());
    EXPECT_EQ(w.user->userForce, Formula_Data::GetUnitLevelDamage(1));
    // The drain would take 2 s but the swap comes after 1, with the bar half empty, so the old run
    // has to be ended here before the new bar fills.
    EXPECT_FALSE(w.ui->experienceRunningEvenet.IsBound());
    EXPECT_EQ(finished, 1);
    const std::vector<Node*> bursts = Copies(*w.burstTemplate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_TRUE(bursts[0]->activeSelf());
    ExpectNear(bursts[0]->position(), w.fighter->node()->position() + Vector3(0, 1.6f, -1), "the burst");

    // The new bar fills from 0 in 1 s; a second of real time after the swap the burst goes and the camera returns.
    w.Step(kSecond - 3);
    EXPECT_TRUE(bursts[0]->activeSelf());
    ExpectNear(w.camera->pos, Stand(w, "FigureLevelUp"), "still on the close-up");
    // These 3 frames complete the 64 since the swap, so burst and close-up are seen just before
    // they end and just after.
    w.Step(3);
    EXPECT_FALSE(bursts[0]->activeSelf());
    ExpectNear(w.camera->pos, Stand(w, "Menu"), "back to the menu view");
    EXPECT_NEAR(ExperienceFill(w), 30.0f / 200, 1e-4f);
    EXPECT_EQ(ActiveCount(Copies(*icon)), 0) << "every icon has arrived";
    EXPECT_EQ(finished, 1);
}

TEST(Upgrades, WithoutEnoughExperienceTheBodyShowOnlyFreesTheBankingLock) {
    FlowWorld w;
    // One short of the limit of 100, so no level-up is due.
    w.user->userData.experience = 99;
    w.game->settlementLocks = {"collectionCoin", "GetRealExperience"};
    const Node* figure = Figure(w);
    w.game->RefreshFigurePerformance();
    w.Step(2 * kSecond);
    // The early way out must still give back the lock that banking took, since no show follows
    // that could free it. The other lock is not this call's to release.
    EXPECT_EQ(w.game->settlementLocks, std::vector<std::string>{"collectionCoin"});
    EXPECT_EQ(w.user->userData.userLevel, 0);
    EXPECT_EQ(w.user->userData.experience, 99);
    EXPECT_EQ(Figure(w), figure);
    EXPECT_FALSE(Wears(Figure(w), w.game->blackMaterial));
}

TEST(Upgrades, UpLevelFillsTheExperienceUpToTheLimitFirst) {
    struct Case {
        int experience, level, left;
    };
    // Below the limit it is raised to it; at or above it stays, so the remainder carries over.
    const std::vector<Case> cases = {{0, 1, 0}, {30, 1, 0}, {100, 1, 0}, {130, 1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        FlowWorld w;
        w.user->userData.experience = c.experience;
        // A start of 30 is raised to 100 and the level-up uses it all up; 130 is not lowered, so
        // 30 remain.
        w.game->UpLevelAndRefreshFigure();
        EXPECT_EQ(w.user->userData.userLevel, c.level);
        EXPECT_EQ(w.user->userData.experience, c.left);
    }
}

// ---- Helmet and glove shows ----

TEST(Upgrades, APartShowBlackensThatPartFliesToItAndPutsOnTheLevelsModel) {
    struct Case {
        const char* name;
        bool helmet;
        int index;  // the show's argument
        int level;  // the level shown
        int id;     // the fighter's animator state during the show
        const char* stand;
    };
    // An index of -1 keeps the level the profile already has, set to 1 below. Any other index
    // becomes the level outright: glove 3 goes from 1 to 3 without passing 2.
    const std::vector<Case> cases = {
        {"helmet 2", true, 2, 2, -2, "HelmetLevelUp"},
        {"helmet kept", true, -1, 1, -2, "HelmetLevelUp"},
        {"glove 3", false, 3, 3, -3, "GloveLevelUp"},
        {"glove kept", false, -1, 1, -3, "GloveLevelUp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        UserData& profile = w.user->userData;
        profile.helmetLevel = 1;
        profile.gloveLevel = 1;
        // Both parts are put on first, so the show has a worn model to blacken and the other part
        // can prove that it was left alone.
        w.game->SetPlayerHelmet(1);
        w.game->SetPlayerGlove(1);
        int finished = 0;
        w.game->finishreFreshModelEvent = [&finished] { ++finished; };
        // The bone is checked and not the model itself, since the worn model hangs below it.
        Node* part = c.helmet ? w.fighter->forehead() : w.fighter->palm();
        ASSERT_NE(part, nullptr);
        Node* worn = c.helmet ? w.fighter->helmet : w.fighter->glove;
        ASSERT_NE(worn, nullptr);

        if (c.helmet) w.game->RefreshHelmetPerformance(c.index);
        else w.game->RefreshGlovePerformance(c.index);
        EXPECT_EQ(c.helmet ? profile.helmetLevel : profile.gloveLevel, c.level);
        EXPECT_EQ(FighterId(w), c.id);
        EXPECT_TRUE(Wears<engine::MeshRenderer>(part, w.game->blackMaterial));
        EXPECT_FALSE(
            Wears<engine::MeshRenderer>(c.helmet ? w.fighter->palm() : w.fighter->forehead(), w.game->blackMaterial))
            << "only the upgraded part turns black";
        EXPECT_TRUE(w.tasks->IsRegistered("ShakeCameraKeepTimeToDo"));
        ExpectNear(w.camera->pos, FlightPoint(w, c.stand, 1), "the flight starts");
        // 26 frames are 0.406 s, just past the 0.4 s the camera needs to arrive.
        w.Step(26);
        ExpectNear(w.camera->pos, Stand(w, c.stand), "the close-up");

        // 26 + 37 = 63 frames, the last one before the swap.
        w.Step(37);
        EXPECT_EQ(finished, 0) << "not yet";
        EXPECT_EQ(c.helmet ? w.fighter->helmet : w.fighter->glove, worn);
        w.Step();
        EXPECT_EQ(finished, 1);
        // Read again, because the swap may have put on another node. In the rows that keep level 1
        // the model's name is the same as before, so there it is the material that shows the
        // change back from black.
        Node* now = c.helmet ? w.fighter->helmet : w.fighter->glove;
        ASSERT_NE(now, nullptr);
        const auto& models = c.helmet ? w.shop->helmets : w.shop->gloves;
        EXPECT_EQ(now->name(), models[static_cast<std::size_t>(c.level)].goodsObject->name());
        EXPECT_FALSE(Wears<engine::MeshRenderer>(now, w.game->blackMaterial));
        EXPECT_EQ(w.user->userForce, Formula_Data::GetUnitLevelDamage(w.user->allLevel()));

        w.Step(kSecond - 3);
        ExpectNear(w.camera->pos, Stand(w, c.stand), "still on the close-up");
        w.Step(3);
        ExpectNear(w.camera->pos, Stand(w, "Menu"), "back to the menu view");
    }
}

// ---- Experience ----

TEST(Experience, BankingCreditsTheShownExperienceAndReleasesItsLockOnBothPaths) {
    struct Case {
        const char* name;
        bool havePerformance;
        int shown;        // viceExperience at the banking
        float heldUntil;  // seconds; 0: released inside the call
        int level, experience;
    };
    const std::vector<Case> cases = {
        // No show: banked and released at once, the bar set at once.
        {"at once", false, 60, 0, 0, 60},
        // The bar fills in 1 s; 2 s after it the finish hook finds no level-up and frees the lock.
        {"bar", true, 60, 3, 0, 60},
        // A level-up: 3 s to the hook, 1 s of show, 1 s of the new bar, 2 s to the hook again.
        {"level-up", true, 120, 7, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld w;
        // Banking replaces the profile's 10 with the shown number instead of adding to it: 60
        // shown ends as 60, not 70.
        w.user->userData.experience = 10;
        w.user->viceExperience = c.shown;

        w.game->GetRealExperience(c.havePerformance);
        // Checked before any frame is stepped: even when a level-up is due, the full 120 is banked
        // and stored first, and the show takes the 100 off later.
        EXPECT_EQ(w.user->userData.experience, c.shown) << "banked into the profile at once";
        EXPECT_NE(w.Stored().find(fmt::format("\"experience\":{},", c.shown)), std::string::npos) << "and stored";
        const std::vector<std::string> held = {"GetRealExperience"};
        if (c.heldUntil == 0) {
            EXPECT_TRUE(w.game->settlementLocks.empty());
            EXPECT_NEAR(ExperienceFill(w), c.shown / 100.0f, 1e-4f);
        } else {
            // For 3 s this is 192 frames, so the lock is looked at after 189 and again after 195,
            // three frames to each side.
            const int frames = static_cast<int>(c.heldUntil * kSecond);
            w.Step(frames - 3);
            EXPECT_EQ(w.game->settlementLocks, held) << "not yet";
            w.Step(6);
            EXPECT_TRUE(w.game->settlementLocks.empty());
        }
        EXPECT_EQ(w.user->userData.userLevel, c.level);
        EXPECT_EQ(w.user->userData.experience, c.experience);
        // Five more seconds leave time for another bar and another finish hook, so a repeated
        // level-up or a lock taken again would show.
        w.Step(5 * kSecond);
        EXPECT_TRUE(w.game->settlementLocks.empty());
        EXPECT_EQ(w.user->userData.userLevel, c.level) << "one level-up only";
    }
}

TEST(Experience, BankingTakesItsLockOnceAndKeepsTheOthers) {
    FlowWorld w;
    // The lock is already in the list, so banking that added it without looking would leave two
    // entries.
    w.game->settlementLocks = {"collectionCoin", "GetRealExperience"};
    w.user->viceExperience = 40;
    w.game->GetRealExperience(true);
    EXPECT_EQ(w.game->settlementLocks, (std::vector<std::string>{"collectionCoin", "GetRealExperience"}));
    // Without a show the lock is freed inside the call, even though the earlier call with one has
    // not finished. Only the banking lock goes.
    w.game->GetRealExperience(false);
    EXPECT_EQ(w.game->settlementLocks, std::vector<std::string>{"collectionCoin"});
}

TEST(Experience, PendingExperienceGrowsAndItsIconsFreeTheModesLock) {
    struct Case {
        int gain;
        int holdFrames;  // frames the mode's lock is held; 0: released inside the call
    };
    // 30 points send 10 icons, 0.1 s apart, each flying 0.5 s; nothing gained sends none.
    const std::vector<Case> cases = {{30, 90}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        FlowWorld w;
        w.user->viceExperience = 10;
        // The mode being played holds the lock until the icons have arrived.
        w.game->mode = w.world().CreateNode("Mode")->AddComponent<Mode_0>();
        std::vector<std::string>& locks = w.game->mode->roundLocks;
        locks = {"GetViceExperience"};

        w.game->GetViceExperience(c.gain);
        EXPECT_EQ(w.user->viceExperience, 10 + c.gain);
        EXPECT_EQ(w.user->userData.experience, 0) << "nothing is banked";
        // With nothing gained there is no icon whose arrival could free the lock, so the call
        // itself has to.
        if (c.holdFrames == 0) {
            EXPECT_TRUE(locks.empty());
        } else {
            // The last of 10 icons leaves at 0.9 s and lands at 1.4 s, which is 89.6 frames, so
            // 90. The lock is looked at after 86 frames and again after 94.
            w.Step(c.holdFrames - 4);
            EXPECT_EQ(locks.size(), 1u) << "not yet";
            w.Step(8);
            EXPECT_TRUE(locks.empty());
        }
        w.Step(2 * kSecond);
        // The bar shows the pending total against the limit of level 0, although the profile
        // itself still holds no experience.
        EXPECT_EQ(ExperienceText(w), fmt::format("{}/100", 10 + c.gain));
    }
}

// ---- Menu ----

TEST(Upgrades, DismissingTheFocusViewSendsEveryButtonHome) {
    FlowWorld w;
    w.ui->Init();
    w.ui->HideAllPanelExceptTarget({"Menu_Panel", "Top_Panel"});
    w.ui->HelmetButtonForcus();
    // Six frames give the focus view some time to run before it is dismissed, so the way home
    // starts in the middle of it.
    w.Step(6);
    w.game->ShopButtonForcusHoming();
    EXPECT_EQ(w.game->levelUnUpRoundCount, 1);
    // Twelve frames, about 0.19 s, are allowed for all three buttons to be back in place and at
    // full size.
    w.Step(12);
    for (const char* name : {"Figure_Button", "Helmet_Button", "Glove_Button"}) {
        const auto* rect = w.ui->ElementAs<engine::RectTransform>("Menu_Panel", name);
        ASSERT_NE(rect, nullptr) << name;
        const Vector3 home = w.ui->vectorGroup[name];
        EXPECT_NEAR(rect->anchoredPosition().x, home.x, 1e-3f) << name;
        EXPECT_NEAR(rect->anchoredPosition().y, home.y, 1e-3f) << name;
        EXPECT_NEAR(rect->node()->localScale().x, 1, 1e-4f) << name;
    }
}

TEST(Upgrades, TheMenuCallsTheOperationsByName) {
    FlowWorld w;
    const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find("GameManager");
    ASSERT_NE(type, nullptr);
    for (const char* name :
         {"PayMoneyUpLevel", "PayMoneyHelmetUpLevel", "PayMoneyGloveUpLevel", "ShopButtonForcusHoming"}) {
        // The flag says whether the operation takes an argument: these four take none, while the
        // two experience calls below take one each.
        EXPECT_TRUE(type->HasOperation(name, false)) << name;
    }
    EXPECT_TRUE(type->HasOperation("GetViceExperience", true));
    EXPECT_TRUE(type->HasOperation("GetRealExperience", true));

    // A bound press buys as the call does.
    w.user->userData.money = w.shop->AllPrice();
    // The money equals the price exactly, which is enough to buy and leaves 0.
    EXPECT_TRUE(type->Invoke(*w.game, "PayMoneyGloveUpLevel"));
    EXPECT_EQ(w.user->userData.gloveLevel, 1);
    EXPECT_EQ(w.user->userData.money, 0);
}

}  // namespace
