/*
 * Checks the shop's prices and item list, and how the game manager dresses the fighter in figures,
 * helmets and gloves. ShopTest holds one profile and one shop, which prices from whatever levels a
 * test writes into that profile. OutfitTest adds a fighter, an object pool and small model
 * templates named after their level, so a worn node shows which catalogue entry it came from. The
 * outfit calls run on the manager, which reads the shop's lists and hangs pooled copies on the
 * fighter. A figure has to go on before a helmet or glove, because the bones they sit on belong to
 * it.
 */
#include "actors/Player_Data.h"
#include "actors/Unit_Ctrl.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "flow/GameManager.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/Public_Ctrl.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Vector3;

// Prices stop at this value instead of wrapping, and it also serves as the largest level or index
// a case can pass in.
constexpr int kMax = INT_MAX;

// The shop with the profile it prices from.
class ShopTest : public testing::Test {
protected:
    void SetUp() override {
        user = scene.world().CreateNode("User")->AddComponent<User_Ctrl>();
        shop = scene.world().CreateNode("Shop")->AddComponent<Shop_Ctrl>();
    }

    // Writes the four inputs of the outfit price straight into the profile. No refresh follows, so
    // the price calls that come next must read the profile afresh.
    void SetLevels(int userLevel, int helmetLevel, int gloveLevel, int gameLevel) {
        user->userData.userLevel = userLevel;
        user->userData.helmetLevel = helmetLevel;
        user->userData.gloveLevel = gloveLevel;
        user->userData.gameLevel = gameLevel;
    }

    test::TestWorld scene;
    User_Ctrl* user = nullptr;
    Shop_Ctrl* shop = nullptr;
};

// ---- Prices ----

TEST_F(ShopTest, GoodsPriceAddsTheWholeTermsAndSaturates) {
    struct Case {
        int index, price;
    };
    // Entries from 1 up fit 30 x index² + 50 x 2^index: index 3 gives 270 + 400 = 670. At 0 that
    // sum would be 50, yet the price is 30, and negative indexes get the same 30, so the first
    // entry is a case of its own.
    const std::vector<Case> cases = {
        {-5, 30},     {0, 30},   {1, 130},    {2, 320},         {3, 670},
        {4, 1280},    {5, 2350}, {10, 54200}, {25, 1677740350},  // 18,750 + 50 x 2^25 still fits
        {26, kMax},                                              // 50 x 2^26 does not
        {128, kMax},                                             // 2^128 is past the float range
        {kMax, kMax},
    };
    for (const Case& c : cases) EXPECT_EQ(shop->GoodsPrice(c.index), c.price) << "index " << c.index;
}

TEST_F(ShopTest, AllPriceFollowsTheOutfitAndTheGameLevel) {
    struct Case {
        int userLevel, helmetLevel, gloveLevel, gameLevel, price;
    };
    // With S the sum of the three outfit levels, the cases fit the base price at S + G / 10, times
    // 1 + 0.3 x S + G / 20. For 2/2/1 at level 50, S is 5: the base is taken at 5 + 5 = 10, which
    // is 4,400, and the factor is 1 + 1.5 + 2.5 = 5, so 22,000. In the last row S alone is already
    // past the int range.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 80},       // a new profile pays PayMoneyByUserLevel(0) x 1
        {1, 0, 0, 0, 260},      // 200 x 1.3
        {2, 0, 0, 0, 608},      // 380 x 1.6
        {0, 0, 0, 20, 760},     // 380 x 2
        {0, 0, 0, 25, 1125},    // G / 10 and G / 20 are real: 500 x 2.25, not 380 x 2
        {0, 0, 0, 100, 26400},  // 4,400 x 6
        {2, 2, 1, 50, 22000},   // every outfit level counts: 4,400 x 5
        {0, 0, 0, 4909, 2146766720},
        {0, 0, 0, 4910, kMax},  // long play alone passes the int range
        {kMax, 0, 0, 0, kMax},
        {kMax, kMax, kMax, kMax, kMax},
    };
    for (const Case& c : cases) {
        SetLevels(c.userLevel, c.helmetLevel, c.gloveLevel, c.gameLevel);
        SCOPED_TRACE(testing::Message() << c.userLevel << "/" << c.helmetLevel << "/" << c.gloveLevel << " at level "
                                        << c.gameLevel);
        // The other two calls must agree with AllPrice, so an upgrade costs the same whichever
        // kind is chosen.
        EXPECT_EQ(shop->AllPrice(), c.price);
        EXPECT_EQ(shop->UserLevelPrice(), c.price);
        EXPECT_EQ(shop->OtherLevelPrice(), c.price);
    }
}

TEST_F(ShopTest, PricesAreZeroWithoutAProfile) {
    // The profile goes with its node, so user must not be used after this. The price falls back to
    // 0 instead of failing.
    scene.world().Destroy(user->node());
    EXPECT_EQ(shop->AllPrice(), 0);
}

TEST_F(ShopTest, RefreshGoodsDataNumbersTheListAndPricesIt) {
    shop->goodsGroup.goodsDatas.resize(51);
    // A wrong level planted beforehand shows that Init overwrites it with the entry's position in
    // the list.
    shop->goodsGroup.goodsDatas[3].level = 99;
    shop->Init();
    for (int i = 0; i < 51; ++i) {
        const GoodsData& goods = shop->goodsGroup.goodsDatas[static_cast<std::size_t>(i)];
        EXPECT_EQ(goods.level, i);
        EXPECT_EQ(goods.price, shop->GoodsPrice(i));
    }
    // v = limit / 100 + 10 with the default experience tuning (limit 50 + 50 (i + 1) + 50 i²); from 100 on,
    // 5 x ceil(v / 100) is taken off.
    struct Case {
        int index, value;
    };
    // Entry 12 has limit 50 + 650 + 7,200 = 7,900, so v is 89 and stays. Entry 14 has 10,600, so v
    // is 116 and loses 5 x 2, giving 106. Entry 50 has 127,600, so v is 1,286 and loses 5 x 13 =
    // 65, giving 1,221.
    const std::vector<Case> cases = {
        {0, 11},   {1, 12},   {3, 17},    {12, 89}, {13, 92},  // limit 9,200: 102 - 10
        {14, 106}, {20, 206}, {50, 1221},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shop->goodsGroup.goodsDatas[static_cast<std::size_t>(c.index)].value, c.value) << "entry " << c.index;
    }
}

// The copy constructor carries every field set here but type, while a move carries type as well.
// Code that copies an entry cannot tell its kind from the copy.
TEST_F(ShopTest, ACopiedShopEntryLeavesItsTypeBehind) {
    GoodsData original;
    original.name = "Gi";
    original.type = "Body";
    original.price = 5;
    original.value = 6;
    original.level = 7;
    original.hp = 8;
    original.modelID = 9;
    // Two sprites make the buffers non-empty, so differing data pointers prove that the copy has a
    // list of its own.
    original.sprites.resize(2);
    const GoodsData copy(original);
    EXPECT_EQ(copy.name, "Gi");
    EXPECT_EQ(copy.type, "");
    EXPECT_EQ(copy.price, 5);
    EXPECT_EQ(copy.value, 6);
    EXPECT_EQ(copy.level, 7);
    EXPECT_EQ(copy.hp, 8);
    EXPECT_EQ(copy.modelID, 9);
    EXPECT_EQ(copy.sprites.size(), 2u);
    EXPECT_NE(copy.sprites.data(), original.sprites.data());

    // Moving, as a growing list does, keeps every field.
    std::vector<GoodsData> list;
    list.push_back(std::move(original));
    // Growing from 1 to 40 entries makes the list reallocate. A std::vector then moves a copyable
    // element only if its move constructor is noexcept; otherwise it copies, and type would be
    // lost.
    list.resize(40);
    EXPECT_EQ(list[0].type, "Body");
}

TEST_F(ShopTest, CataloguesAreFoundByIndexAndName) {
    GoodsObjectDataGroup group;
    // Two entries share the name Tile, with 0 and 2 as their values, so the lookup by name has to
    // show which one it picks.
    group.goodsObjectDatas = {
        {"Tile", nullptr, ListIntPack({0})}, {"Wood", nullptr, ListIntPack({1})}, {"Tile", nullptr, ListIntPack({2})}};
    ASSERT_NE(group[1], nullptr);
    EXPECT_EQ(group[1]->name, "Wood");
    // Both ends are checked: -1 lies before the list and 3 just past its three entries.
    EXPECT_EQ(group[-1], nullptr);
    EXPECT_EQ(group[3], nullptr);
    ASSERT_NE(group["Tile"], nullptr);
    // The value 0 means that the first of the two tiles wins. Case matters too, so the lower-case
    // name finds nothing.
    EXPECT_EQ(group["Tile"]->intValues[0], 0);
    EXPECT_EQ(group["tile"], nullptr);

    GoodsGroup goods;
    goods.goodsDatas.resize(2);
    goods.goodsDatas[1].name = "B";
    // Get returns the address of the entry inside the list, not a copy, so resizing the list would
    // invalidate it.
    EXPECT_EQ(goods.Get("B"), &goods.goodsDatas[1]);
    EXPECT_EQ(goods.Get("C"), nullptr);
}

// ---- Putting on the outfit ----

// The fighter, the scheduler, the game manager and a catalogue of small models whose parts carry their level's
// material.
class OutfitTest : public ShopTest {
protected:
    // The base SetUp must run first, since the catalogues are filled into its shop. The frame is
    // stepped last, when the fighter is linked and the manager is already disabled.
    void SetUp() override {
        ShopTest::SetUp();
        scene.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        manager = scene.world().CreateNode("Game")->AddComponent<GameManager>();
        // The outfit is put on directly: the game's start-up and frame are not part of it.
        manager->SetEnabled(false);
        data = scene.world().CreateNode("PlayerData")->AddComponent<Player_Data>();
        fighter = scene.world().CreateNode("Fighter");
        fighter->SetPosition(Vector3(0, 0.5f, -1));
        unit = fighter->AddComponent<Unit_Ctrl>();
        // The manager reaches the fighter through this link; with the link cleared, nothing can be
        // worn.
        data->player_Ctrl = unit;
        // The lists differ in length, 3 figures, 4 helmets and 5 gloves, so one index can pass the
        // end of one list and still be valid in another.
        for (int i = 0; i < 3; ++i) shop->figures.push_back({"Figure_" + std::to_string(i), MakeFigure(i), {}});
        for (int i = 0; i < 4; ++i) shop->helmets.push_back({"Helmet_" + std::to_string(i), MakePart("Helmet", i), {}});
        for (int i = 0; i < 5; ++i) shop->gloves.push_back({"Glove_" + std::to_string(i), MakePart("Glove", i), {}});
        scene.Step();
    }

    // Each call makes a new material, even for a name used before. The extra reference in
    // materials keeps it alive for the whole test, so raw pointers compared later stay valid and
    // no new material can turn up at an old address.
    engine::MaterialRef Mat(const std::string& name) {
        auto material = std::make_shared<engine::Material>(name);
        materials.push_back(material);
        return material;
    }

    // A template: root with animator, a skinned body, a hand with palm and trail, a forehead and a foot.
    engine::Node* MakeFigure(int level) {
        const std::string name = "Figure_" + std::to_string(level);
        engine::Node* root = scene.world().CreateNode(name, scene.world().templates());
        root->AddComponent<engine::Animator>();
        // Body and hand share this one material, so restoring a figure from its skinned body also
        // gives the hand its right look. The trail's separate material shows whether it was left
        // alone.
        const engine::MaterialRef look = Mat(name);
        root->CreateChild("Body")->AddComponent<engine::SkinnedMeshRenderer>()->sharedMaterial = look;
        engine::Node* hand = root->CreateChild("Arm")->CreateChild("Hand");
        hand->AddComponent<engine::MeshRenderer>()->sharedMaterial = look;
        engine::Node* trail = hand->CreateChild("Palm")->CreateChild("Trail");
        trail->AddComponent<engine::TrailRenderer>()->sharedMaterial = Mat("Streak");
        root->CreateChild("Head")->CreateChild("Forehead");
        root->CreateChild("Leg")->CreateChild("Foot");
        return root;
    }

    // The offset and the scale of 3 are there to be undone: a part that kept its template's
    // transform would fail the check for zero position and unit scale on the bone. The renderer
    // sits on a child, so restoring the material has to reach below the root.
    engine::Node* MakePart(const std::string& kind, int level) {
        const std::string name = kind + "_" + std::to_string(level);
        engine::Node* root = scene.world().CreateNode(name, scene.world().templates());
        root->SetLocalPosition(Vector3(0.3f, 0.2f, 0.1f));
        root->SetLocalScale(Vector3(3, 3, 3));
        root->CreateChild("Shell")->AddComponent<engine::MeshRenderer>()->sharedMaterial = Mat(name);
        return root;
    }

    // Looks the renderer up by its base class, so skinned, mesh and trail renderers all work. The
    // path must lead to a node that has one.
    const engine::Material* MaterialOf(engine::Node* node, const std::string& path) {
        return node->Find(path)->GetComponent<engine::Renderer>()->sharedMaterial.get();
    }

    GameManager* manager = nullptr;
    Player_Data* data = nullptr;
    engine::Node* fighter = nullptr;
    Unit_Ctrl* unit = nullptr;
    std::vector<engine::MaterialRef> materials;
};

TEST_F(OutfitTest, LevelsPastTheCatalogueWearTheLastModel) {
    struct Case {
        int index;
        std::string figure, helmet, glove;
    };
    // Each list clamps the index on its own: 4 becomes figure 2, helmet 3 and glove 4. The rows
    // run on one fighter, so from the second row on each call also replaces a part already worn.
    const std::vector<Case> cases = {
        {0, "Figure_0", "Helmet_0", "Glove_0"},    {2, "Figure_2", "Helmet_2", "Glove_2"},
        {4, "Figure_2", "Helmet_3", "Glove_4"},    {99, "Figure_2", "Helmet_3", "Glove_4"},
        {kMax, "Figure_2", "Helmet_3", "Glove_4"}, {-7, "Figure_0", "Helmet_0", "Glove_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        engine::Node* body = manager->SetPlayerFigure(c.index);
        engine::Node* helmet = manager->SetPlayerHelmet(c.index);
        engine::Node* glove = manager->SetPlayerGlove(c.index);
        ASSERT_TRUE(body && helmet && glove);
        EXPECT_EQ(body->name(), c.figure);
        EXPECT_EQ(helmet->name(), c.helmet);
        EXPECT_EQ(glove->name(), c.glove);
    }
}

TEST_F(OutfitTest, TheBodyReplacesTheFigureUnderTheFighter) {
    engine::Node* first = manager->SetPlayerFigure(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), fighter);
    EXPECT_LT(glm::distance(first->position(), fighter->position()), 1e-5f);
    EXPECT_LT(glm::distance(first->forward(), Vector3(0, 0, -1)), 1e-5f);  // turned by 180 degrees
    EXPECT_EQ(unit->figure_An, first->GetComponent<engine::Animator>());
    EXPECT_TRUE(unit->canAttack);  // the new figure starts idle
    EXPECT_EQ(unit->palm(), first->Find("Arm/Hand/Palm"));
    EXPECT_EQ(Public_Ctrl::Instance->PoolCount("Figure", "1"), 1);

    engine::Node* second = manager->SetPlayerFigure(2);
    // The old figure is switched off, not destroyed, which is why first may still be used here and
    // can be handed out again below.
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(unit->forehead(), second->Find("Head/Forehead"));

    // Back to level 1: the pooled figure comes back instead of a new copy.
    EXPECT_EQ(manager->SetPlayerFigure(1), first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(Public_Ctrl::Instance->PoolCount("Figure", "1"), 1);
}

TEST_F(OutfitTest, AFigureGetsTheMaterialOfItsSkinnedBodyBackExceptOnItsTrail) {
    engine::Node* body = manager->SetPlayerFigure(0);
    const engine::MaterialRef black = Mat("Black");
    // The body is painted through the shared field and the hand through SetMaterial, so the way
    // back has to undo both.
    body->Find("Body")->GetComponent<engine::Renderer>()->sharedMaterial = black;
    body->Find("Arm/Hand")->GetComponent<engine::Renderer>()->SetMaterial(black);
    manager->SetPlayerFigure(2);
    // The same node must come back. A new copy would carry the template's materials anyway, and
    // the checks below would prove nothing.
    ASSERT_EQ(manager->SetPlayerFigure(0), body);
    const engine::Material* look =
        shop->figures[0].goodsObject->Find("Body")->GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterial.get();
    EXPECT_EQ(MaterialOf(body, "Body"), look);
    EXPECT_EQ(MaterialOf(body, "Arm/Hand"), look);
    EXPECT_EQ(MaterialOf(body, "Arm/Hand/Palm/Trail")->name, "Streak");
}

TEST_F(OutfitTest, HelmetAndGloveSitOnTheirBonesAndReplaceTheOldOnes) {
    manager->SetPlayerFigure(0);
    // The bone and the worn part are read through functions, because the worn part changes with
    // each put and a stored pointer would be out of date.
    struct Case {
        const char* kind;
        std::function<engine::Node*(int)> put;
        std::function<engine::Node*()> bone;
        std::function<engine::Node*()> worn;
    };
    const std::vector<Case> cases = {
        {"Helmet", [this](int i) { return manager->SetPlayerHelmet(i); }, [this] { return unit->forehead(); },
         [this] { return unit->helmet; }},
        {"Glove", [this](int i) { return manager->SetPlayerGlove(i); }, [this] { return unit->palm(); },
         [this] { return unit->glove; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine::Node* first = c.put(1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->parent(), c.bone());
        EXPECT_EQ(first->localPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(first->localScale(), Vector3(1, 1, 1));
        EXPECT_EQ(c.worn(), first);
        // Painted while worn, before it goes back to the pool, so that its return at level 1 shows
        // whether the material is restored.
        first->Find("Shell")->GetComponent<engine::Renderer>()->sharedMaterial = Mat("Black");
        engine::Node* second = c.put(2);
        EXPECT_FALSE(first->activeSelf());
        EXPECT_EQ(c.worn(), second);
        // The pooled part comes back with its own material again.
        EXPECT_EQ(c.put(1), first);
        EXPECT_TRUE(first->activeSelf());
        EXPECT_EQ(MaterialOf(first, "Shell")->name, std::string(c.kind) + "_1");
        EXPECT_EQ(Public_Ctrl::Instance->PoolCount(c.kind, "1"), 1);
    }
}

TEST_F(OutfitTest, AFigureChangeMovesTheOutfitToTheNewBones) {
    manager->SetPlayerFigure(0);
    engine::Node* oldHelmet = manager->SetPlayerHelmet(1);
    // The figure goes on first and the same helmet level again after it, since the forehead is
    // looked up on the figure worn at that time. The level does not change, so the change of bone
    // alone has to retire the old helmet.
    engine::Node* body = manager->SetPlayerFigure(1);
    engine::Node* helmet = manager->SetPlayerHelmet(1);
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(helmet->parent(), body->Find("Head/Forehead"));
    EXPECT_FALSE(oldHelmet->activeSelf());
}

TEST_F(OutfitTest, MissingModelsLeaveThePartOff) {
    engine::Node* body = manager->SetPlayerFigure(0);
    // The clamp lands on these emptied last entries: figure 5 goes to entry 2 and glove 9 to entry
    // 4. The result is null, with no fall back to an earlier model that exists.
    shop->figures[2].goodsObject = nullptr;
    shop->gloves[4].goodsObject = nullptr;
    EXPECT_EQ(manager->SetPlayerFigure(5), nullptr);
    EXPECT_FALSE(body->activeSelf());  // the old body is taken off all the same
    EXPECT_EQ(manager->SetPlayerGlove(9), nullptr);
    // An empty list has no last entry to clamp to, so even index 0 gives null.
    shop->helmets.clear();
    EXPECT_EQ(manager->SetPlayerHelmet(0), nullptr);
    shop->figures.clear();
    EXPECT_EQ(manager->SetPlayerFigure(0), nullptr);
}

TEST_F(OutfitTest, NothingIsWornWithoutAFighter) {
    // Models and pool are all in place and only this link is cut, so the null results come from
    // the missing fighter.
    data->player_Ctrl = nullptr;
    EXPECT_EQ(manager->SetPlayerFigure(0), nullptr);
    EXPECT_EQ(manager->SetPlayerHelmet(0), nullptr);
    EXPECT_EQ(manager->SetPlayerGlove(0), nullptr);
}

}  // namespace
