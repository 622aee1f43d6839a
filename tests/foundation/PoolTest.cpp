/*
 * Exercises the object pool behind Public_Ctrl: creating from a template, reusing what is free,
 * and hiding or destroying by class and group. A test frees an object by setting it inactive; the
 * next Create for the same class and group finds it again and sets its parent, position and scale
 * anew. The fixture's parent is moved, turned and scaled, so a value applied in the wrong space
 * shows up as a wrong number. Destruction is followed through Tracer, which travels with the
 * template into each copy and writes the object's name into a list owned by the fixture.
 */
#include "engine/core/Debug.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::Node;
using engine::Vector3;

namespace {

// Notes the name of the object it sits on when that object is destroyed; copies share the note book.
class Tracer : public engine::Component {
public:
    explicit Tracer(std::vector<std::string>* book = nullptr) : destroyedNames(book) {}
    // The name is read at the moment of destruction, so a test can rename an object after creating
    // it and find the new name in the book.
    void OnDestroy() override {
        if (destroyedNames) destroyedNames->push_back(node()->name());
    }

private:
    // Not owned. The vector has to outlive each object that carries a Tracer, templates included.
    std::vector<std::string>* destroyedNames;
};

// Compares with a small tolerance, because positions converted through a turned and scaled parent
// can pick up rounding errors.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped: the identity against its negative gives -1 and still passes. A rotation that is 45
// degrees off gives cos(22.5 degrees), about 0.92, and fails.
void ExpectSameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        ctrl = world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        coin = MakeTemplate("Coin", Vector3(2, 3, 4));
        parent = world().CreateNode("Parent");
        // Under this parent a world position and a local one cannot be confused: an object meant
        // for height 2 would end up at height 4 if the value were taken as local.
        parent->SetPosition(Vector3(10, 0, 0));
        parent->SetLocalScale(Vector3(2, 2, 2));
        parent->SetLocalEulerAngles(Vector3(0, 90, 0));
    }

    engine::World& world() { return scene.world(); }

    // A turned and scaled template waiting under the inactive template root.
    Node* MakeTemplate(const std::string& name, const Vector3& scale) {
        Node* made = world().CreateNode(name, world().templates());
        made->SetLocalScale(scale);
        // The turn is there to be dropped: a copy that kept it would fail the check for no
        // rotation.
        made->SetLocalEulerAngles(Vector3(0, 45, 0));
        made->AddComponent<Tracer>(&destroyed);
        return made;
    }

    // Size 0 leaves the template's scale in force. The group name varies while the template stays
    // the same, so a "Diamond" made here is still a copy of coin.
    Node* CreateCoin(const std::string& group = "Coin", Node* under = nullptr) {
        return ctrl->Create("Things", group, *coin, under ? under : parent, Vector3(1, 2, 3), 0);
    }

    // Declared before the world, which notes into it while it shuts down.
    std::vector<std::string> destroyed;
    test::TestWorld scene;
    Public_Ctrl* ctrl = nullptr;
    Node* coin = nullptr;
    Node* parent = nullptr;
};

TEST_F(PoolTest, CreateCopiesTheTemplateUnderTheParentAtThePositionWithoutRotation) {
    Node* made = CreateCoin();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, coin);
    EXPECT_EQ(made->name(), "Coin");
    EXPECT_EQ(made->parent(), parent);
    EXPECT_TRUE(made->activeInHierarchy());
    ExpectNear(made->position(), Vector3(1, 2, 3));
    // Identity, although the template is turned by 45 degrees and the parent by 90.
    ExpectSameRotation(made->rotation(), engine::Quaternion(1, 0, 0, 0));
    ExpectNear(made->localScale(), Vector3(2, 3, 4));
    // An object in use still counts as part of the pool, but GetPool offers only free ones.
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 1);
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), nullptr);
}

TEST_F(PoolTest, CreateWithoutParentPlacesTheObjectUnderTheSceneRoot) {
    Node* made = ctrl->Create("Things", "Coin", *coin, nullptr, Vector3(5, 0, 0), 0);
    EXPECT_EQ(made->parent(), world().root());
    ExpectNear(made->position(), Vector3(5, 0, 0));
}

TEST_F(PoolTest, CreateReusesFreeObjectsInRegistrationOrderAndCopiesOnlyWhenAllAreActive) {
    Node* first = CreateCoin();
    Node* second = CreateCoin();
    EXPECT_NE(first, second);
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 2);

    // Freed in the opposite order, so getting first back shows that the search follows
    // registration and not the time of release.
    second->SetActive(false);
    first->SetActive(false);
    EXPECT_EQ(CreateCoin(), first);
    EXPECT_EQ(CreateCoin(), second);

    ctrl->HideClass("Things");
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(CreateCoin(), first);
    EXPECT_EQ(CreateCoin(), second);
    // Both objects are in use again, so this call has to copy and the pool grows to 3.
    Node* third = CreateCoin();
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 3);
}

TEST_F(PoolTest, AReusedObjectMovesToTheNewParentKeepsItsRotationAndTakesTheTemplateScale) {
    Node* made = CreateCoin();
    // A fresh copy starts without rotation, but reuse does not reset it, so this turn has to
    // survive the second Create.
    const engine::Quaternion turned = engine::QuaternionFromEuler(Vector3(30, 60, 0));
    made->SetRotation(turned);
    // Spoiled on purpose: only a scale taken again from the template brings back (2, 3, 4).
    made->SetLocalScale(Vector3(9, 9, 9));
    made->SetActive(false);

    Node* other = world().CreateNode("Other");
    other->SetPosition(Vector3(0, -4, 0));
    Node* reused = ctrl->Create("Things", "Coin", *coin, other, Vector3(7, 8, 9), 0);
    EXPECT_EQ(reused, made);
    EXPECT_EQ(reused->parent(), other);
    EXPECT_TRUE(reused->activeSelf());
    ExpectNear(reused->position(), Vector3(7, 8, 9));
    ExpectSameRotation(reused->rotation(), turned);
    ExpectNear(reused->localScale(), Vector3(2, 3, 4));
}

TEST_F(PoolTest, SizeAboveZeroSetsTheLocalScaleOnEveryAxisOtherwiseTheTemplateScaleStays) {
    struct Case {
        float Size;
        Vector3 scale;
    };
    const Case cases[] = {{0, Vector3(2, 3, 4)}, {1.5f, Vector3(1.5f, 1.5f, 1.5f)}, {-2, Vector3(2, 3, 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        Node* made = ctrl->Create("Things", "Sized", *coin, parent, Vector3(0, 0, 0), c.Size);
        ExpectNear(made->localScale(), c.scale);
        // Changed before the object is freed, so that the second Create has to set the scale on
        // the reuse path as well.
        made->SetLocalScale(Vector3(7, 7, 7));
        made->SetActive(false);
        EXPECT_EQ(ctrl->Create("Things", "Sized", *coin, parent, Vector3(0, 0, 0), c.Size), made);
        ExpectNear(made->localScale(), c.scale);
        // Freed for the next case, so one object runs through all three sizes.
        made->SetActive(false);
    }
}

TEST_F(PoolTest, ObjectsAreMatchedByClassAndGroupNotByTemplate) {
    Node* diamond = MakeTemplate("Diamond", Vector3(5, 5, 5));
    Node* made = CreateCoin();
    made->SetActive(false);
    // The free coin wins over the diamond template: nothing is copied, and the scale of (5, 5, 5)
    // is taken from the template passed in.
    Node* reused = ctrl->Create("Things", "Coin", *diamond, parent, Vector3(0, 0, 0), 0);
    EXPECT_EQ(reused, made);
    EXPECT_EQ(reused->name(), "Coin");
    ExpectNear(reused->localScale(), Vector3(5, 5, 5));
    // Another class with the same group name is a pool of its own.
    EXPECT_NE(ctrl->Create("Ui", "Coin", *coin, parent, Vector3(0, 0, 0), 0), reused);
}

TEST_F(PoolTest, GetPoolGivesTheFirstInactiveObjectOrNothing) {
    Node* first = CreateCoin();
    Node* second = CreateCoin();
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), nullptr) << "all active";
    EXPECT_EQ(ctrl->GetPool("Things", "Missing"), nullptr);
    EXPECT_EQ(ctrl->GetPool("Missing", "Coin"), nullptr);
    second->SetActive(false);
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), second);
    first->SetActive(false);
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), first);
    // Free means inactive itself: objects hidden only by their parent are not free.
    first->SetActive(true);
    second->SetActive(true);
    parent->SetActive(false);
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), nullptr);
}

TEST_F(PoolTest, AddPoolAppendsOnceAndIgnoresNoObject) {
    Node* loose = world().CreateNode("Loose");
    ctrl->AddPool("Scene", "Hint", loose);
    ctrl->AddPool("Scene", "Hint", loose);
    EXPECT_EQ(ctrl->PoolCount("Scene", "Hint"), 1);
    // Adding no object leaves the pool as it was, but not silently: exactly one warning is
    // expected.
    engine::Debug::Capture capture;
    ctrl->AddPool("Scene", "Hint", nullptr);
    EXPECT_EQ(ctrl->PoolCount("Scene", "Hint"), 1);
    EXPECT_EQ(capture.Count("AddPool", engine::Debug::Level::Warning), 1);
    loose->SetActive(false);
    EXPECT_EQ(ctrl->GetPool("Scene", "Hint"), loose);
}

TEST_F(PoolTest, HideGroupAndHideClassFreeOnlyWhatTheyName) {
    Node* coinA = CreateCoin("Coin");
    Node* diamondA = CreateCoin("Diamond");
    Node* ui = ctrl->Create("Ui", "Coin", *coin, parent, Vector3(0, 0, 0), 0);

    ctrl->HideGroup("Things", "Coin");
    EXPECT_FALSE(coinA->activeSelf());
    EXPECT_TRUE(diamondA->activeSelf());
    EXPECT_TRUE(ui->activeSelf());

    // Takes coinA back into use, so that HideClass has an active object in both groups to hide.
    CreateCoin("Coin");
    ctrl->HideClass("Things");
    EXPECT_FALSE(coinA->activeSelf());
    EXPECT_FALSE(diamondA->activeSelf());
    EXPECT_TRUE(ui->activeSelf());

    ctrl->HideClass("Missing");
    ctrl->HideGroup("Things", "Missing");
    ctrl->HideGroup("Missing", "Coin");
    EXPECT_TRUE(ui->activeSelf());
}

TEST_F(PoolTest, DestroyGroupDestroysLastToFirstAndForgetsTheGroup) {
    const char* names[] = {"c0", "c1", "c2"};
    for (const char* name : names) CreateCoin()->SetName(name);
    Node* kept = CreateCoin("Diamond");
    kept->SetName("kept");

    // Outside a frame the destruction takes effect within the call, so the names can be checked
    // right after it.
    ctrl->DestroyGroup("Things", "Coin");
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c2", "c1", "c0"}));
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 0);
    EXPECT_EQ(ctrl->PoolCount("Things", "Diamond"), 1);
    EXPECT_EQ(parent->childCount(), 1);

    // A forgotten group starts again with a new copy.
    CreateCoin();
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 1);
    EXPECT_EQ(parent->childCount(), 2);
}

TEST_F(PoolTest, DestroyClassDestroysEveryGroupAndForgetsTheClass) {
    CreateCoin("Coin")->SetName("coin");
    CreateCoin("Diamond")->SetName("diamond");
    Node* ui = ctrl->Create("Ui", "Coin", *coin, parent, Vector3(0, 0, 0), 0);
    ctrl->DestroyClass("Things");
    // Sorted because the order between the groups of a class is not part of what is tested.
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"coin", "diamond"}));
    EXPECT_EQ(ctrl->PoolCount("Things", "Coin"), 0);
    EXPECT_EQ(ctrl->PoolCount("Things", "Diamond"), 0);
    EXPECT_EQ(ctrl->GetPool("Things", "Coin"), nullptr);
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_EQ(ctrl->PoolCount("Ui", "Coin"), 1);

    ctrl->DestroyClass("Missing");
    ctrl->DestroyGroup("Missing", "Coin");
    ctrl->DestroyGroup("Ui", "Missing");
    EXPECT_EQ(ctrl->PoolCount("Ui", "Coin"), 1);
}

TEST_F(PoolTest, DestroyTakesPooledObjectsNestedInOtherPooledObjectsOrListedTwiceOnce) {
    Node* outer = CreateCoin();
    outer->SetName("outer");
    CreateCoin("Coin", outer)->SetName("inner");
    // Now outer is listed in two groups and also carries inner, itself pooled, as its child. Each
    // of the two must still be destroyed once.
    ctrl->AddPool("Things", "Again", outer);
    ctrl->DestroyClass("Things");
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(PoolTest, DestroyDuringAFrameWaitsForTheEndOfTheFrame) {
    CreateCoin()->SetName("c0");
    CreateCoin()->SetName("c1");
    bool seenAliveInFrame = false;
    ctrl->KeepTimeDoing(0.01f, 2, "Clear", [&](float number) {
        // The starting call passes 0.01 outside a frame and is skipped; the call with 0 comes from
        // the task phase, inside a frame.
        if (number > 0) return;
        ctrl->DestroyGroup("Things", "Coin");
        seenAliveInFrame = destroyed.empty() && parent->childCount() == 2;
    });
    scene.Step(2);
    EXPECT_TRUE(seenAliveInFrame);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c1", "c0"}));
    EXPECT_EQ(parent->childCount(), 0);
}

}  // namespace
