/*
 * Pins down which sky a height selects and how far it is blended, using small tables whose spans
 * stack on top of each other. Every entry gets its own material, so comparing pointers tells which
 * entry was chosen.
 */
#include "levels/SkyBoxDatasGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

SkyBoxDatasGroup Skies(const std::vector<std::pair<float, float>>& spans) {
    SkyBoxDatasGroup group;
    for (const auto& [max, next] : spans) {
        group.skyBoxDatas.push_back({std::make_shared<engine::Material>(), max, next});
    }
    return group;
}

struct SkyCase {
    float height;
    int sky;  // index of the expected entry
    float blend;
};

TEST(SkyBoxDatasGroup, ChoosesAndBlendsByHeight) {
    const SkyBoxDatasGroup group = Skies({{10, 5}, {20, 5}});
    // The first sky covers 0 to 15 and blends from 10; the second covers 15 to 40 and blends from
    // 35. So 12 gives (12 - 10) / 5 = 0.4, and 15 gives (15 - 35) / 5 = -4, negative until
    // blending begins.
    const SkyCase cases[] = {
        {12, 0, 0.4f},
        {7, 0, -0.6f},
        {0, 0, -2},
        {14.9f, 0, 0.98f},
        {15, 1, -4},
        {37, 1, 0.4f},
        {39.99f, 1, 0.998f},
        // Beyond the table: the last sky, fully blended; below 0: the first sky, and a blend of 1 as well.
        {40, 1, 1},
        {45, 1, 1},
        {-3, 0, 1},
    };
    for (const SkyCase& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(group.GetSkyBox(c.height), group.skyBoxDatas[static_cast<std::size_t>(c.sky)].skyBox);
        EXPECT_NEAR(group.GetBlend(c.height), c.blend, 1e-4f);
    }
}

TEST(SkyBoxDatasGroup, EmptyTableHasNoSkyAndNoBlend) {
    const SkyBoxDatasGroup empty;
    EXPECT_EQ(empty.GetSkyBox(3), nullptr);
    EXPECT_EQ(empty.GetBlend(3), 0);
}

TEST(SkyBoxDatasGroup, SingleSkyAndSpansWithoutBlendingNeverDivideByZero) {
    const SkyBoxDatasGroup single = Skies({{10, 0}});
    EXPECT_EQ(single.GetSkyBox(-5), single.skyBoxDatas[0].skyBox);
    EXPECT_EQ(single.GetSkyBox(500), single.skyBoxDatas[0].skyBox);
    EXPECT_EQ(single.GetBlend(4), 0);
    EXPECT_EQ(single.GetBlend(10), 1);

    // The first span has length 0, so height 0 already belongs to the second sky; 7.5 gives (7.5 -
    // 5) / 5 = 0.5.
    const SkyBoxDatasGroup flat = Skies({{0, 0}, {5, 5}});
    EXPECT_EQ(flat.GetSkyBox(0), flat.skyBoxDatas[1].skyBox);
    EXPECT_NEAR(flat.GetBlend(7.5f), 0.5f, 1e-6f);
}

}  // namespace
