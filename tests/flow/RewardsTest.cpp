/*
 * Follows the coins and diamonds of a level from the shipped prefabs through their drop, landing
 * and collection to the counter in the interface. Each test builds a fresh FlowWorld, calls the
 * game's drop or collect methods, and advances by fixed frames of 1/64 s with Step, reading the
 * game's reward lists, the bodies and the settlement locks in between. Random values are checked
 * against a copy of the world's generator, taken just before the draws and replayed in the same
 * order. The collection tests run one body for both rewards through the Kind table, and their
 * frame counts build on the lift-off and rise-end constants.
 */
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "player/Formula_Data.h"
#include "tests/flow/FlowWorld.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;
using flow_test::FlowWorld;

// The diamond cap of a level comes from the city: a price of `cap` diamonds earned back over one level.
class DiamondCap {
public:
    // Installs a table of one row and a level source that answers 0, so the cap follows from that
    // row alone. Formula_Data holds this as global state, so the object must be alive whenever a
    // limited drop is made.
    explicit DiamondCap(int cap) : rows{{cap, 1}} {
        Formula_Data::SetCityTable(&rows);
        Formula_Data::SetCityLevelSource([] { return 0; });
    }
    // Takes both the table and the source out again, so that no later test reads rows that have
    // been destroyed.
    ~DiamondCap() {
        Formula_Data::SetCityTable(nullptr);
        Formula_Data::SetCityLevelSource(nullptr);
    }
    // A copy would have rows of its own while the table still points at the first object's, and
    // whichever died first would remove the table for both.
    DiamondCap(const DiamondCap&) = delete;
    DiamondCap& operator=(const DiamondCap&) = delete;

private:
    // Handed over by address, so it must stay in place for as long as the table is installed.
    std::vector<CityScenesData> rows;
};

// A quaternion and its negative describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so the tolerance of
// 1e-5 allows about half a degree.
bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

// Callers use the result without a check, so the object must carry a body.
engine::RigidBody* Body(const Node* object) { return object->GetComponent<engine::RigidBody>(); }

// Yields null for an object without a renderer. The tests compare the reference itself, which
// tells a copied material from the shared one even when their values agree.
engine::MaterialRef MaterialOf(const Node* object) {
    const auto* renderer = object->GetComponent<engine::MeshRenderer>();
    return renderer ? renderer->sharedMaterial : nullptr;
}

// Asks for presence and says nothing of order or duplicates; tests that must show a lock is held
// once compare the whole list instead.
bool Holds(const std::vector<std::string>& locks, const std::string& lock) {
    return std::find(locks.begin(), locks.end(), lock) != locks.end();
}

// ---- The shipped pickups ----

TEST(Pickups, CoinAndDiamondAreMeshesWithAMeltableMaterialAColliderAndABody) {
    FlowWorld w;
    for (const char* name : {"Coin", "Diamond"}) {
        SCOPED_TRACE(name);
        const Node* source = w.game->sundries.objectTeam.Get("Prefab", name);
        ASSERT_NE(source, nullptr) << "listed in the \"Prefab\" table";
        const auto* renderer = source->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->mesh, nullptr);
        EXPECT_EQ(renderer->mesh->Problem(), std::nullopt);
        ASSERT_NE(renderer->sharedMaterial, nullptr);
        EXPECT_TRUE(renderer->sharedMaterial->HasProperty("_Threshold"));
        EXPECT_EQ(renderer->sharedMaterial->GetFloat("_Threshold"), 0) << "intact";
        EXPECT_EQ(renderer->sharedMaterial, engine::Material::Load(name)) << "the shared material of its kind";

        // Every face turns outward and carries its own normal.
        const engine::Mesh& mesh = *renderer->mesh;
        const Vector3 centre = mesh.bounds().center;
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            const auto corner = [&](int k) {
                return mesh.vertices[mesh.triangles[3 * static_cast<std::size_t>(t) + k]];
            };
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise. A positive dot product with the line from the mesh centre to the
            // triangle's middle means that side is the outer one; a triangle with two corners
            // swapped would give a negative value.
            const Vector3 normal = glm::cross(corner(1) - corner(0), corner(2) - corner(0));
            const Vector3 middle = (corner(0) + corner(1) + corner(2)) / 3.0f;
            EXPECT_GT(glm::dot(normal, middle - centre), 0) << "triangle " << t;
        }

        // The collider covers the mesh, so that the object rests on the ground where it is drawn.
        const auto* collider = source->GetComponent<engine::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->convex());
        EXPECT_FALSE(collider->isTrigger());
        const Vector3 size = mesh.bounds().size();
        // The size alone would also fit a collider that is shifted off the mesh, so the centre is
        // compared as well.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(collider->size()[axis], size[axis], 2e-3f) << axis;
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(collider->center()[axis], centre[axis], 2e-3f) << axis;

        const auto* body = source->GetComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isKinematic());
        EXPECT_TRUE(body->useGravity());
    }
}

TEST(Pickups, DroppedRewardsComeToRestOnTheGround) {
    FlowWorld w;
    // Leaves ample room for the three limited diamonds below; under a full cap none would drop and
    // the loop would have no diamonds to look at.
    DiamondCap cap(40);
    w.game->CreateCoins(5, {0, 1, 0}, 1);
    w.game->CreateDiamonds(3, {0, 1, 0}, 1, true);
    // Four seconds, enough for the pieces to fall, bounce out and settle.
    w.Step(256);
    for (const auto* list : {&w.game->coins, &w.game->diamonds}) {
        for (const Node* object : *list) {
            const auto* renderer = object->GetComponent<engine::MeshRenderer>();
            // The lowest point of the drawn bounds is measured, not the node's position, which may
            // lie well above the ground for a piece at rest.
            EXPECT_GE(renderer->worldBounds().min().y, -0.01f) << "above the ground";
            EXPECT_LT(renderer->worldBounds().min().y, 0.05f) << "lying on it";
            EXPECT_LT(glm::length(Body(object)->velocity()), 0.05f) << "at rest";
        }
    }
}

// ---- Drops ----

TEST(Drops, CoinsFlyUpAndOutOfTheStruckPlate) {
    struct Case {
        int value;
        float size;
    };
    // The last row asks for nothing: the list must stay empty and the loop over the coins is
    // skipped.
    for (const Case& c : std::vector<Case>{{1, 1}, {5, 1}, {3, 1.5f}, {0, 1}}) {
        SCOPED_TRACE(c.value);
        FlowWorld w;
        const Node* source = w.game->sundries.objectTeam.Get("Prefab", "Coin");
        ASSERT_NE(source, nullptr);
        // A copy taken before the drop, so that it yields the same numbers the game is about to
        // draw. One draw more, fewer or in another order inside the drop would shift every later
        // value and fail the comparison.
        engine::Random replay = w.random;
        const Vector3 top(0.3f, 1.8f, 0.1f);

        w.game->CreateCoins(c.value, top, c.size);
        ASSERT_EQ(w.game->coins.size(), static_cast<std::size_t>(c.value));
        for (const Node* coin : w.game->coins) {
            EXPECT_TRUE(coin->activeInHierarchy());
            EXPECT_EQ(coin->parent(), w.game->things_Case);
            EXPECT_EQ(coin->layer(), engine::LayerFromName("Things"));
            EXPECT_EQ(coin->localScale(), source->localScale() * c.size);
            EXPECT_EQ(MaterialOf(coin), w.game->coinMaterial);
            EXPECT_TRUE(SameRotation(coin->rotation(), engine::QuaternionFromEuler({90, 0, 0})));
            EXPECT_EQ(coin->position(), top);
            // x, y and z are drawn in that order.
            const float x = replay.Range(-0.4f, 0.4f);
            const float y = replay.Range(0.8f, 1.2f);
            const float z = replay.Range(-0.7f, 0.7f);
            EXPECT_FALSE(Body(coin)->isKinematic());
            // Scaled by 5, the draws give up to 2 units per second sideways, 4 to 6 upwards and up
            // to 3.5 in depth. The products are formed from the same floats, so exact equality
            // holds.
            EXPECT_EQ(Body(coin)->velocity(), Vector3(5 * x, 5 * y, 5 * z));
        }
    }
}

// Each strike drops its handful at the plate's top, all from one point. Strike after strike, the pieces land
// apart where their own velocities carry them, each flat on the ground, instead of coming down together as one
// heap that grows into a pile on one spot in front of the stack.
TEST(Drops, HandfulAfterHandfulLandsApartAndFlatOnTheGround) {
    FlowWorld w;
    DiamondCap cap(40);
    const Vector3 top(0, 1, 0);
    for (int strike = 0; strike < 3; ++strike) {
        w.game->CreateCoins(8, top, 1);
        w.game->CreateDiamonds(2, top, 1, false);
        // 40 frames are 0.625 s, less than the flight of over a second, so a handful leaves while
        // the one before is still in the air.
        w.Step(40);
    }
    w.Step(320);
    std::vector<const Node*> lying(w.game->coins.begin(), w.game->coins.end());
    lying.insert(lying.end(), w.game->diamonds.begin(), w.game->diamonds.end());
    // Three strikes of 8 coins and 2 diamonds. The diamonds are dropped without the limit, so the
    // cap takes none away.
    ASSERT_EQ(lying.size(), 30u);
    Vector3 centre(0);
    for (const Node* object : lying) {
        const auto* renderer = object->GetComponent<engine::MeshRenderer>();
        EXPECT_LT(renderer->worldBounds().min().y, 0.05f) << "on the ground, not on another piece";
        // Each position is divided before it is added, so the sum is already the mean when the
        // loop ends.
        centre += object->position() / static_cast<float>(lying.size());
    }
    // Thrown at up to 2 units per second sideways and 3.5 towards or away from the camera, for a flight of
    // over a second, the pieces lie on average more than 1.5 units from their centre (a heap: a few tenths).
    float spread = 0;
    for (const Node* object : lying) {
        const Vector3 offset = object->position() - centre;
        // Height is left out: a tall pile on one spot must not count as spread.
        spread += std::hypot(offset.x, offset.z) / static_cast<float>(lying.size());
    }
    EXPECT_GT(spread, 1.5f);
}

TEST(Drops, DiamondsStopAtTheLevelsCapOnlyWhenLimited) {
    // Reads as: the cap, the diamonds already counted, the number asked for, whether the cap
    // applies, then the objects expected and the count afterwards. With a cap of 12, 10 counted
    // and 5 asked for, 2 drop and the count ends at 12.
    struct Case {
        int cap, dropped, value;
        bool isLimit;
        int drops, count;
    };
    const std::vector<Case> cases = {
        {12, 10, 5, true, 2, 12},  // the cap leaves room for 2
        {12, 12, 5, true, 0, 12},  // a full cap drops none and counts nothing
        {12, 14, 1, true, 0, 14},  {12, 0, 5, true, 5, 5},
        {12, 10, 5, false, 5, 15},  // without the limit the count still rises
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dropped << " of " << c.cap << (c.isLimit ? " limited" : ""));
        FlowWorld w;
        DiamondCap cap(c.cap);
        // Set by hand in place of earlier drops. The row with 14 against a cap of 12 shows that
        // negative room means no drop and leaves the count as it is, rather than pulling it down
        // to the cap.
        w.game->diamondCount = c.dropped;
        engine::Random replay = w.random;
        const Vector3 top(-0.2f, 2.4f, 0);

        w.game->CreateDiamonds(c.value, top, 1, c.isLimit);
        EXPECT_EQ(w.game->diamondCount, c.count);
        ASSERT_EQ(w.game->diamonds.size(), static_cast<std::size_t>(c.drops));
        for (const Node* diamond : w.game->diamonds) {
            EXPECT_EQ(diamond->layer(), engine::LayerFromName("Things"));
            EXPECT_EQ(MaterialOf(diamond), w.game->diamondMaterial);
            EXPECT_TRUE(SameRotation(diamond->rotation(), engine::QuaternionFromEuler({-90, 0, 0})));
            const float x = replay.Range(-0.2f, 0.2f);
            const float z = replay.Range(-0.7f, 0.7f);
            // The upward speed is fixed at 5, so a diamond takes two draws where a coin takes
            // three; replaying a draw for y here would put every following value out of step.
            EXPECT_EQ(Body(diamond)->velocity(), Vector3(5 * x, 5, 5 * z));
        }
    }
}

TEST(Drops, TheBonusRainsFromAboveAndIsCreditedAsItsKindAsks) {
    struct Case {
        bool diamonds;
        int value, rain;
    };
    // The expected rain fits a tenth of the value, held between 3 and 25: 60 gives 6, 10 and 29
    // are raised to 3, and 1000 is held at 25. A bonus of 0 still rains 3 pieces.
    const std::vector<Case> cases = {{false, 60, 6}, {false, 10, 3}, {false, 1000, 25}, {false, 0, 3},
                                     {true, 60, 6},  {true, 29, 3},  {true, 5000, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.diamonds ? "diamonds " : "money ") << c.value);
        FlowWorld w;
        UserData& profile = w.user->userData;
        profile.money = 100;
        profile.diamond = 7;
        std::vector<bool> performances;
        // Both events write into one list, so comparing it with a single entry shows that exactly
        // one of them fired, once, and with which flag.
        const BoolEvent record = [&performances](bool isPerformance) {
            performances.push_back(isPerformance);
            return true;
        };
        w.user->changedMoneyEvent = record;
        w.user->changedDiamondEvent = record;
        engine::Random replay = w.random;

        if (c.diamonds) w.game->GetSkyDiamond(c.value);
        else w.game->GetSkyMoney(c.value);
        // The whole bonus is in the profile as soon as the call returns, before a piece has
        // landed, and the other currency is untouched. The number of pieces has no bearing on the
        // amount.
        EXPECT_EQ(profile.money, c.diamonds ? 100 : 100 + c.value);
        EXPECT_EQ(profile.diamond, c.diamonds ? 7 + c.value : 7);
        // Money from the sky is shown at once, diamonds roll with their flight.
        EXPECT_EQ(performances, std::vector<bool>{c.diamonds});
        const std::vector<Node*>& rain = c.diamonds ? w.game->diamonds : w.game->coins;
        ASSERT_EQ(rain.size(), static_cast<std::size_t>(c.rain));
        for (const Node* drop : rain) {
            const float x = replay.Range(-2.0f, 2.0f);
            const float z = replay.Range(-2.0f, 2.0f);
            // The larger bound comes first here; the two checks at the end of the loop pin the
            // speed between -5 and -2 all the same.
            const float v = replay.Range(-2.0f, -5.0f);
            EXPECT_EQ(drop->position(), Vector3(x, 6, z));
            EXPECT_EQ(Body(drop)->velocity(), Vector3(0, v, 0));
            EXPECT_LE(v, -2);
            EXPECT_GE(v, -5);
        }

        // A second of real time later the rain is collected.
        const std::string lock = c.diamonds ? "collectionDiamond" : "collectionCoin";
        // The lock marks the start of the collection. It must be absent after 63 frames and
        // present after 65, so a start on frame 64 or 65 passes and rounding of the one-second
        // wait does no harm.
        w.Step(63);
        EXPECT_TRUE(w.game->settlementLocks.empty()) << "not yet";
        EXPECT_LT(rain.front()->position().y, 6) << "falling meanwhile";
        w.Step(2);
        EXPECT_TRUE(Holds(w.game->settlementLocks, lock));
    }
}

TEST(Drops, TheBonusPutsObjectsBeingCollectedBackOnTheGround) {
    FlowWorld w;
    w.game->CreateCoins(2, {0, 0.5f, 0}, 1);
    w.game->CollectionCoins();
    // One frame past the lift-off on frame 31, so the coins are kinematic and on the layer of
    // rising objects when the bonus arrives.
    w.Step(32);
    ASSERT_TRUE(Body(w.game->coins[0])->isKinematic()) << "lifted off";
    w.game->GetSkyMoney(40);
    // The two earlier coins keep their places at the front of the list; the bonus of 40 appends 4
    // more behind them.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(Body(w.game->coins[i])->isKinematic());
        EXPECT_EQ(w.game->coins[i]->layer(), engine::LayerFromName("Things"));
    }
    EXPECT_EQ(w.game->coins.size(), 2u + 4u);
}

// ---- Collection ----

// What a test needs of one kind of reward.
struct Kind {
    const char* name;
    void (*drop)(GameManager& game, int value);
    void (GameManager::*collect)();
    std::vector<Node*> GameManager::*lying;
    // A subset of the lying objects, so a melting piece stands in both lists until its melt is
    // over.
    std::vector<Node*> GameManager::*melting;
    engine::MaterialRef GameManager::*material;
    const char* lock;
    int lockFrames;  // real time between the end of the rise and the release of the lock
    // The rotation of a piece lying flat. The sign of x also serves the tests as the mark of the
    // kind: positive for coins, negative for diamonds.
    Vector3 euler;
    const char* counter;
    const char* counterText;
    const char* picture;  // where on the counter they fly to
    const char* roll;     // the counter's rolling task
    int UserData::*amount;
};

// In frames of 1/64 s the coins' lock outlasts the rise by about a third of a second and the
// diamonds' by a full second.
const std::vector<Kind> kKinds = {
    {"coins",
     [](GameManager& game, int value) {
         game.CreateCoins(value, {0, 1.2f, 0}, 1);
     },
     &GameManager::CollectionCoins,
     &GameManager::coins,
     &GameManager::meltCoins,
     &GameManager::coinMaterial,
     "collectionCoin",
     21,
     {90, 0, 0},
     "Money_Case",
     "Money_Text",
     "Coin_Image",
     "ChangeMoney",
     &UserData::money},
    {"diamonds",
     [](GameManager& game, int value) {
         // Dropped without the limit, so the number of objects equals the value and the tests need
         // no DiamondCap.
         game.CreateDiamonds(value, {0, 1.2f, 0}, 1, false);
     },
     &GameManager::CollectionDiamond,
     &GameManager::diamonds,
     &GameManager::meltDiamonds,
     &GameManager::diamondMaterial,
     "collectionDiamond",
     64,
     {-90, 0, 0},
     "Diamond_Case",
     "Diamond_Text",
     "Diamond_Image",
     "ChangeDiamond",
     &UserData::diamond},
};

// Frames of the collection, counted from the call: the lift-off after 0.48 s, a rise of 0.64 s.
constexpr int kLiftOff = 31;
// In frames of 1/64 s, 0.48 s is 30.72 and 0.64 s is 40.96. Both are rounded up to the frame in
// which the time has run out, 31 and 41, which puts the end of the rise on frame 72.
constexpr int kRiseEnd = kLiftOff + 41;

// The rewards fly to a picture on their counter; one is added where the interface has none.
void GiveCounterPicture(FlowWorld& w, const Kind& kind) {
    if (w.ui->Child("Public_Panel", kind.counter, kind.picture)) return;
    Node* counter = w.ui->Element("Public_Panel", kind.counter);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_NE(counter, nullptr);
    counter->CreateChild(kind.picture)->AddComponent<engine::RectTransform>();
}

TEST(Collection, NothingLyingTakesNoLockAndStartsNothing) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        FlowWorld w;
        (w.game->*kind.collect)();
        EXPECT_TRUE(w.game->settlementLocks.empty());
        // The delayed lift-off runs as a task named after the lock, so this shows that no wait was
        // started, beyond the lock being absent.
        EXPECT_FALSE(w.tasks->IsRegistered(std::string(kind.lock) + "WaitTimeToDo"));
    }
}

// A lost level with 7 objects of which the mode marked the first 4 as melting: all 7 rise, the 4 dissolve and
// vanish with the end of the rise, the other 3 fly to the counter, which starts rolling at the first arrival.
TEST(Collection, LiftOffRiseMeltAndFlightFrameByFrame) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        FlowWorld w;
        GiveCounterPicture(w, kind);
        GameManager& game = *w.game;
        std::vector<Node*>& lying = game.*kind.lying;
        std::vector<Node*>& melting = game.*kind.melting;
        kind.drop(game, 7);
        w.Step(128);  // they land
        // A copy, because the game removes pieces from its own list as they melt or arrive. Later
        // checks still read these nodes, so finished pieces are expected to be hidden rather than
        // destroyed.
        const std::vector<Node*> all = lying;
        ASSERT_EQ(all.size(), 7u);
        melting.assign(all.begin(), all.begin() + 4);
        UserData& profile = w.user->userData;
        // The profile holds 140 while the counter still reads 100. The field is written directly,
        // without a change event, so the roll has to come from the first arrival.
        profile.*kind.amount = 140;
        auto* shown = w.ui->ChildAs<engine::Text>("Public_Panel", kind.counter, kind.counterText);
        ASSERT_NE(shown, nullptr);
        shown->text = "100";
        std::map<const Node*, Vector3> landed;
        for (const Node* object : all) landed[object] = object->position();

        (game.*kind.collect)();
        EXPECT_EQ(game.settlementLocks, std::vector<std::string>{kind.lock});
        w.Step(kLiftOff - 1);
        for (const Node* object : all) {
            EXPECT_FALSE(Body(object)->isKinematic()) << "not yet";
            // Exact equality: the pieces must be fully at rest after the 128 frames, and the wait
            // must not move them.
            EXPECT_EQ(object->position(), landed[object]);
        }

        // The lift-off draws each object's height (and a coin's spin) in list order.
        engine::Random replay = w.random;
        w.Step();
        std::vector<float> heights, speeds;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // A coin draws height, sign and speed, a diamond its height alone. The replay has to
            // branch the same way, or the second piece's height would be read from a number meant
            // for the first.
            heights.push_back(replay.Range(0.32f, 3.2f));
            if (kind.euler.x > 0) {
                const float sign = replay.Range(-1.0f, 1.0f) > 0 ? 1.0f : -1.0f;
                speeds.push_back(sign * replay.Range(12.0f, 15.0f));
            }
        }
        // The four melting pieces share this one copy, so a single threshold drives them all,
        // while the shared material stays at 0 and the other three remain intact.
        const engine::MaterialRef melt = MaterialOf(all[0]);
        ASSERT_NE(melt, nullptr);
        EXPECT_NE(melt, game.*kind.material) << "the melt works on a copy";
        EXPECT_EQ((game.*kind.material)->GetFloat("_Threshold"), 0);
        EXPECT_NEAR(melt->GetFloat("_Threshold"), 0.36f, 1e-5f) << "the dissolve starts at 0.36";
        // The curve is read at 1 - 0.64 / 1.6 = 0.6. A coin multiplies the value by its own drawn
        // speed, a diamond by a fixed 6.
        const float firstTurn = game.curveGroup.Get("CoinRotate")->Evaluate(1 - 0.64f / 1.6f);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Node* object = all[i];
            EXPECT_TRUE(Body(object)->isKinematic());
            EXPECT_EQ(object->layer(), engine::LayerFromName("ForwardThings"));
            EXPECT_EQ(MaterialOf(object), i < 4 ? melt : game.*kind.material);
            EXPECT_NEAR(object->position().y, landed[object].y + 5.0f / 64, 1e-5f) << "the first step up";
            const float degrees = kind.euler.x > 0 ? speeds[i] * firstTurn : firstTurn * 6;
            // The turn stands on the left, so it acts about the upright axis after the piece has
            // been laid flat; in the other order it would turn about the piece's own tilted axis.
            EXPECT_TRUE(SameRotation(object->rotation(), engine::QuaternionFromEuler({0, degrees, 0}) *
                                                             engine::QuaternionFromEuler(kind.euler)))
                << "object " << i;
        }

        // The rise: 5 units a second up to each one's height; the melt runs to 1 with the end of the rise.
        for (int frame = kLiftOff + 1; frame < kRiseEnd; ++frame) {
            w.Step();
            // On frame 32 one step has passed, leaving 0.624 s and a threshold of 0.376. On frame
            // 71 about 0.015 s is left, so the threshold reaches 1 on the next frame, when the
            // time is clamped at 0.
            const float remaining = 0.64f - static_cast<float>(frame - kLiftOff) / 64;
            EXPECT_NEAR(melt->GetFloat("_Threshold"), 1 - std::max(remaining, 0.0f), 1e-5f) << frame;
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The drawn height is a height in the world, not a distance above the landing place.
            // The largest, 3.2, takes 0.64 s at 5 units a second, so every piece gets there within
            // the 41 steps made by now, overshooting by less than one step of 5/64.
            EXPECT_GE(all[i]->position().y, heights[i]) << "object " << i;
            EXPECT_LT(all[i]->position().y, heights[i] + 5.0f / 64) << "object " << i;
            EXPECT_TRUE(all[i]->activeSelf());
        }
        auto* burst = w.ui->ChildAs<engine::ParticleSystem>("Public_Panel", kind.counter, "Coin_Particle");
        ASSERT_NE(burst, nullptr);
        // Stopped by hand so that finding it playing later can be put down to an arrival.
        burst->Stop();
        const std::string roll = std::string(kind.roll) + "KeepTimeToDo";

        // The end of the rise: the melted ones are gone, the others set off at 4 units a second, 10 more each
        // second, straight at the counter.
        std::vector<Vector3> before;
        for (std::size_t i = 4; i < all.size(); ++i) before.push_back(all[i]->position());
        w.Step();
        EXPECT_EQ(melt->GetFloat("_Threshold"), 1);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(all[i]->activeSelf()) << "melted " << i;
        // The survivors must keep their order, since the checks below pair entry i of this list
        // with entry i of the positions saved before the step.
        ASSERT_EQ(lying, std::vector<Node*>(all.begin() + 4, all.end()));
        std::vector<Vector3> first;
        for (std::size_t i = 0; i < lying.size(); ++i) {
            first.push_back(lying[i]->position());
            EXPECT_NEAR(glm::length(first[i] - before[i]), 4.0f / 64, 1e-4f);
            if (kind.euler.x < 0) {
                EXPECT_TRUE(SameRotation(lying[i]->rotation(), engine::QuaternionFromEuler(kind.euler)))
                    << "diamonds face up again before they fly";
            }
        }
        w.Step();
        for (std::size_t i = 0; i < lying.size(); ++i) {
            // The speed has grown by 10/64 after one frame, to 4.156 units a second, which makes
            // this step about 0.065 long against 0.0625 for the first.
            EXPECT_NEAR(glm::length(lying[i]->position() - first[i]), (4 + 10.0f / 64) / 64, 1e-4f);
            EXPECT_NEAR(glm::dot(glm::normalize(lying[i]->position() - first[i]), glm::normalize(first[i] - before[i])),
                        1, 1e-4f)
                << "a straight line";
        }

        // The lock is released a moment after the rise, whatever the flight still does; every flier arrives at
        // one point, where it is hidden, and the first arrival starts the counter rolling.
        const std::vector<Node*> fliers = lying;
        std::map<const Node*, Vector3> lastSeen;
        std::vector<Vector3> arrivals;
        bool rolled = false;
        // Two flight frames, 72 and 73, have already run, hence the start at the end of the rise
        // plus 2. The bound of 400 ends the loop if a piece does not arrive, and the check for an
        // empty list then fails.
        for (int frame = kRiseEnd + 2; frame < kRiseEnd + 400 && !lying.empty(); ++frame) {
            // Noted before the step, because a piece that arrives is already hidden once the step
            // is over.
            for (const Node* object : lying) lastSeen[object] = object->position();
            const std::size_t flying = lying.size();
            w.Step();
            // The frame of the release itself is left unchecked, so the lock may go on either side
            // of it by rounding.
            if (frame < kRiseEnd + kind.lockFrames) {
                EXPECT_TRUE(Holds(game.settlementLocks, kind.lock)) << "frame " << frame;
            } else if (frame > kRiseEnd + kind.lockFrames) {
                EXPECT_FALSE(Holds(game.settlementLocks, kind.lock)) << "frame " << frame;
            }
            for (const Node* object : fliers) {
                // Erasing the entry counts an arrival once. A hidden piece that stayed in the
                // game's list would be noted again on the next frame and raise the total above 3.
                if (!object->activeSelf() && lastSeen.count(object)) {
                    arrivals.push_back(lastSeen[object]);
                    lastSeen.erase(object);
                }
            }
            // Equality covers both directions: the roll must not be registered before the first
            // arrival, and must still be registered while later pieces fly.
            EXPECT_EQ(w.tasks->IsRegistered(roll), !arrivals.empty() || rolled) << "frame " << frame;
            if (lying.size() < flying) {
                EXPECT_TRUE(burst->isPlaying()) << "a burst for every arrival";
                burst->Stop();
            }
            rolled = rolled || !arrivals.empty();
        }
        EXPECT_TRUE(lying.empty());
        ASSERT_EQ(arrivals.size(), 3u);
        // An arrival is counted within 0.01 of the point.
        for (const Vector3& at : arrivals) EXPECT_LT(glm::length(at - arrivals[0]), 0.02f);
        w.Step(70);
        EXPECT_TRUE(melting.empty()) << "the flight's end empties both lists";
        EXPECT_EQ(shown->text, "140") << "rolled up to the amount held";
        EXPECT_TRUE(game.settlementLocks.empty());
    }
}

TEST(Collection, ANewCollectionReplacesTheWaitingOne) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        FlowWorld w;
        GameManager& game = *w.game;
        kind.drop(game, 3);
        (game.*kind.collect)();
        w.Step(16);
        (game.*kind.collect)();
        // This reaches frame 46 after the first call, well past its lift-off on frame 31, but only
        // frame 30 of the second. Pieces still on the ground mean the second call restarted the
        // wait.
        w.Step(kLiftOff - 1);
        EXPECT_FALSE(Body((game.*kind.lying)[0])->isKinematic()) << "the first wait no longer lifts them";
        w.Step();
        EXPECT_TRUE(Body((game.*kind.lying)[0])->isKinematic());
        EXPECT_EQ(game.settlementLocks, std::vector<std::string>{kind.lock}) << "one lock for both";
    }
}

TEST(Collection, CoinsAndDiamondsAreCollectedSideBySide) {
    FlowWorld w;
    GameManager& game = *w.game;
    for (const Kind& kind : kKinds) GiveCounterPicture(w, kind);
    game.CreateCoins(3, {0, 1, 0}, 1);
    game.CreateDiamonds(2, {0, 1, 0}, 1, false);
    // A lock of another owner stands first in the list; collecting must append behind it, and
    // releasing must take out its own entry alone.
    game.settlementLocks = {"GetRealExperience"};
    game.CollectionCoins();
    game.CollectionDiamond();
    EXPECT_EQ(game.settlementLocks,
              (std::vector<std::string>{"GetRealExperience", "collectionCoin", "collectionDiamond"}));
    // The coins' lock goes 21 frames after the rise, so this looks 2 frames later, while the
    // diamonds' lock has 41 frames left.
    w.Step(kRiseEnd + 23);
    EXPECT_EQ(game.settlementLocks, (std::vector<std::string>{"GetRealExperience", "collectionDiamond"}))
        << "coins free theirs first";
    // Moves on by the difference between the two lock times, which lands 2 frames after the
    // diamonds' release.
    w.Step(64 - 21);
    EXPECT_EQ(game.settlementLocks, std::vector<std::string>{"GetRealExperience"});
    w.Step(640);
    EXPECT_TRUE(game.coins.empty());
    EXPECT_TRUE(game.diamonds.empty());
}

TEST(Collection, WithoutACounterToFlyToTheyArriveAtOnce) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        FlowWorld w;
        // The picture is looked up by name, so renaming it makes it unfindable while the counter
        // and its text stay in place.
        if (Node* picture = w.ui->Child("Public_Panel", kind.counter, kind.picture)) picture->SetName("Elsewhere");
        w.user->userData.*kind.amount = 30;
        w.ui->ChildAs<engine::Text>("Public_Panel", kind.counter, kind.counterText)->text = "0";
        kind.drop(*w.game, 3);
        (w.game->*kind.collect)();
        w.Step(kRiseEnd - 1);
        EXPECT_EQ((w.game->*kind.lying).size(), 3u) << "not yet";
        // The end of the rise: with no flight to make, the lists empty on the very frame in which
        // the pieces would otherwise set off.
        w.Step();
        EXPECT_TRUE((w.game->*kind.lying).empty());
        EXPECT_TRUE(w.tasks->IsRegistered(std::string(kind.roll) + "KeepTimeToDo")) << "the counter still rolls";
    }
}

}  // namespace
