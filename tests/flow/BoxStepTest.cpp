/*
 * Builds, reuses and breaks the pile of box steps under the fighter, and checks the list of steps
 * together with the fighter's height. Steps replaces the box template with one of a chosen height,
 * so that with height 1 the expected number of steps can be read off the altitude. Building and
 * breaking use different limits: 3.5 builds three steps, and a pile of three keeps its third at
 * 3.2 but loses it at 3.1. The fighter starts at height 9, which no pile here reaches, so a height
 * of 9 means that it was not moved.
 */
#include "actors/Plate_Ctrl.h"
#include "tests/flow/FlowWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Node;
using engine::Vector3;
using flow_test::FlowWorld;

// The shipped box step as the stage's template, stretched to a step height of `h` (its `place` point moved);
// a height of 0 or less is a broken asset.
class Steps {
public:
    // If the shipped box is missing, box stays null and the rest of the set-up is skipped, with
    // the failure recorded.
    explicit Steps(float h) {
        Node* shipped = w.game->sundries.objectTeam.Get("Prefab", "Box");
        EXPECT_NE(shipped, nullptr);
        if (!shipped) return;
        box = w.world().Instantiate(*shipped, w.world().root())->GetComponent<Plate_Ctrl>();
        box->node()->SetActive(false);
        // The step height is the distance from bottom to place, so moving place alone sets it: h =
        // 1 puts it one unit above bottom.
        box->place->SetLocalPosition(box->bottom->localPosition() + Vector3(0, h, 0));
        // The box is looked up by group and pack name, so the pack itself has to point at the
        // changed copy.
        for (ObjectGroup& group : w.game->sundries.objectTeam.objectGroups) {
            for (ObjectPack& pack : group.objectPacks) {
                if (group.Name == "Prefab" && pack.Name == "Box") pack.gameObject = box->node();
            }
        }
        w.fighter->node()->SetPosition({0, 9, 0});
    }

    float FighterY() const { return w.fighter->node()->position().y; }
    std::vector<Plate_Ctrl*>& steps() { return w.game->boxSteps; }

    FlowWorld w;
    Plate_Ctrl* box = nullptr;
};

TEST(BoxSteps, TheFighterIsLiftedHighEnoughForTheTopOfTheStack) {
    struct Case {
        float altitude;
        bool moves;  // false: nothing at all happens
        int steps;
        float fighterY;
    };
    // A step height of 1: a top up to 1.16 needs nothing, up to 1.48 only the ground, then one step per 1.
    const std::vector<Case> cases = {
        {1.1f, false, 0, 9}, {1.15f, false, 0, 9}, {1.3f, true, 0, 0},
        {1.49f, true, 1, 1}, {3.5f, true, 3, 3},   {-2, false, 0, 9},
    };
    // For 3.5, the part above 0.48 is 3.02, which holds three whole steps. For 1.3 it is 0.82, so
    // no step is built and the fighter goes down to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        Steps s(1);
        s.w.game->PlayerUpwardToBoxStep(c.altitude);
        ASSERT_EQ(s.steps().size(), static_cast<std::size_t>(c.steps));
        EXPECT_FLOAT_EQ(s.FighterY(), c.fighterY);
        EXPECT_EQ(s.FighterY() != 9, c.moves);
        for (std::size_t k = 0; k < s.steps().size(); ++k) {
            const Plate_Ctrl* step = s.steps()[k];
            EXPECT_NE(step, s.box);
            EXPECT_TRUE(step->node()->activeInHierarchy());
            EXPECT_EQ(step->hp, step->fullHp);
            EXPECT_TRUE(step->active);
            // Stacked from the template's bottom, one step apart.
            EXPECT_NEAR(step->bottom->position().y, s.box->bottom->position().y + static_cast<float>(k), 1e-5f);
            EXPECT_NEAR(step->bottom->position().x, s.box->bottom->position().x, 1e-5f);
        }
    }
}

TEST(BoxSteps, StandingStepsAreReusedAndOnlyTheMissingOnesAdded) {
    Steps s(1);
    s.w.game->PlayerUpwardToBoxStep(3.5f);
    const std::vector<Plate_Ctrl*> first = s.steps();
    s.w.game->PlayerUpwardToBoxStep(3.5f);
    EXPECT_EQ(s.steps(), first);
    EXPECT_EQ(s.w.tasks->PoolCount("Things", "StepBox"), 3);

    s.w.game->PlayerUpwardToBoxStep(5.5f);
    // 5.5 asks for five steps: the three standing ones keep their places and two are added, the
    // last with its bottom 4 above the template's.
    ASSERT_EQ(s.steps().size(), 5u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), s.steps().begin()));
    EXPECT_NEAR(s.steps()[4]->bottom->position().y, s.box->bottom->position().y + 4, 1e-5f);
    EXPECT_FLOAT_EQ(s.FighterY(), 5);

    // Standing steps count even past what the altitude needs.
    s.w.game->PlayerUpwardToBoxStep(2.5f);
    EXPECT_EQ(s.steps().size(), 5u);
    EXPECT_FLOAT_EQ(s.FighterY(), 5);

    // A top too low for any step breaks them all and puts the fighter on the ground.
    s.w.game->PlayerUpwardToBoxStep(1.3f);
    EXPECT_TRUE(s.steps().empty());
    EXPECT_FLOAT_EQ(s.FighterY(), 0);
}

TEST(BoxSteps, StepsStickingOutAboveTheStackBreakAndTheFighterComesDown) {
    struct Case {
        float altitude;
        int left;
        float fighterY;
    };
    // A step stays when its top lies far enough below the altitude: the third, topped at 3,
    // survives 3.2 but not 3.1, and an altitude of 0 or less clears the pile.
    const std::vector<Case> cases = {{2.5f, 2, 2}, {2.1f, 1, 1}, {3.2f, 3, 3}, {3.1f, 2, 2}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitude);
        Steps s(1);
        s.w.game->PlayerUpwardToBoxStep(3.5f);
        const std::vector<Plate_Ctrl*> built = s.steps();
        ASSERT_EQ(built.size(), 3u);

        s.w.game->BrokenBoxStepByAltitude(c.altitude);
        EXPECT_EQ(s.steps(), std::vector<Plate_Ctrl*>(built.begin(), built.begin() + c.left));
        EXPECT_FLOAT_EQ(s.FighterY(), c.fighterY);
        for (std::size_t k = 0; k < built.size(); ++k) {
            const bool broken = k >= static_cast<std::size_t>(c.left);
            EXPECT_EQ(built[k]->hp <= 0, broken) << "step " << k;
            EXPECT_EQ(built[k]->active, !broken) << "step " << k;
        }
        // The pieces of a broken step all fall away and are gone a while later.
        s.w.Step(220);
        // The broken steps are reached through the copy, as the game's list has dropped them. The
        // 220 frames of 1/64 s come to about 3.4 s.
        for (std::size_t k = static_cast<std::size_t>(c.left); k < built.size(); ++k) {
            for (const FragmentPack& pack : built[k]->fragmentGroups[0].Fragments)
                EXPECT_FALSE(pack.fragment->activeInHierarchy()) << "step " << k;
        }
    }
}

TEST(BoxSteps, AStepWithoutHitPointsIsNeitherCountedNorBrokenAgain) {
    Steps s(1);
    s.w.game->PlayerUpwardToBoxStep(3.5f);
    Plate_Ctrl* spent = s.steps()[1];
    spent->hp = 0;
    s.w.game->BrokenBoxStepByAltitude(10);
    // An altitude above the pile breaks nothing. The list keeps the spent step, but the fighter
    // stands at 2, since only two of the three still count.
    EXPECT_EQ(s.steps().size(), 3u);
    EXPECT_FLOAT_EQ(s.FighterY(), 2);

    // A new pile shows the standing steps again and builds above the whole list.
    s.w.game->PlayerUpwardToBoxStep(4.5f);
    // 4.5 asks for four steps and two count, so two join the three in the list: five in all, the
    // first new one at height 3.
    ASSERT_EQ(s.steps().size(), 5u);
    EXPECT_NEAR(s.steps()[3]->bottom->position().y, s.box->bottom->position().y + 3, 1e-5f);
    EXPECT_FLOAT_EQ(s.FighterY(), 5);
}

TEST(BoxSteps, TheStepCountForAnAltitudeIsCappedByThePile) {
    struct Case {
        float altitude;
        int count;
    };
    const std::vector<Case> cases = {{0.5f, 0}, {1.15f, 0}, {1.17f, 1}, {2.9f, 2}, {3.2f, 3}, {10, 3}, {0.16f, 0}};
    Steps s(1);
    s.w.game->PlayerUpwardToBoxStep(3.5f);
    for (const Case& c : cases) EXPECT_EQ(s.w.game->GetStepCountByAltitude(c.altitude), c.count) << c.altitude;
}

TEST(BoxSteps, ATemplateWithoutHeightBuildsNothingAndDividesByNothing) {
    for (float h : {0.0f, -0.4f}) {
        SCOPED_TRACE(h);
        Steps s(h);
        s.w.game->PlayerUpwardToBoxStep(3.5f);
        EXPECT_TRUE(s.steps().empty());
        EXPECT_FLOAT_EQ(s.FighterY(), 9) << "nothing happens";
        EXPECT_EQ(s.w.game->GetStepCountByAltitude(3.5f), 0);
        s.w.game->BrokenBoxStepByAltitude(3.5f);
        EXPECT_FLOAT_EQ(s.FighterY(), 0);
    }
}

TEST(BoxSteps, TheShippedBoxStacksInStepsOfItsOwnHeight) {
    FlowWorld w;
    const auto* box = w.game->sundries.objectTeam.Get<Plate_Ctrl>("Prefab", "Box");
    ASSERT_NE(box, nullptr);
    const float h = box->place->position().y - box->bottom->position().y;
    ASSERT_GT(h, 0);
    // Two and a half steps above 0.48 give two whole ones, with half a step to spare on both sides
    // against rounding.
    w.game->PlayerUpwardToBoxStep(0.48f + 2.5f * h);
    EXPECT_EQ(w.game->boxSteps.size(), 2u);
    EXPECT_NEAR(w.fighter->node()->position().y, 2 * h, 1e-5f);
}

}  // namespace
