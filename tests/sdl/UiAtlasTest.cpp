#include "tests/sdl/SdlTestSupport.h"

#include "engine/scene/World.h"
#include "platform/gl/UiAtlas.h"
#include "platform/sdl/SdlApp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using platform::AtlasSlot;
using platform::UiAtlas;
using Texel = std::array<std::uint8_t, 4>;

constexpr int kPage = 64;
constexpr Texel kRed{255, 0, 0, 255};
constexpr Texel kBlue{0, 0, 255, 128};

// An open window, for its GL context.
class UiAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::KeepGlDriverLoaded();
        app = std::make_unique<platform::SdlApp>(world, sdltest::OffscreenOptions());
        ASSERT_EQ(app->Open(), platform::SdlApp::OpenResult::Ok);
    }

    static std::vector<std::uint8_t> Filled(int width, int height, const Texel& texel) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), texel.begin(), texel.end());
        return rgba;
    }

    // The texels of one mip level of a page.
    static std::vector<std::uint8_t> ReadLevel(const UiAtlas& atlas, int page, int level) {
        const int side = atlas.pageSize() >> level;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
        glBindTexture(GL_TEXTURE_2D, atlas.texture(page));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static Texel At(const std::vector<std::uint8_t>& rgba, int side, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * side + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    engine::World world;
    std::unique_ptr<platform::SdlApp> app;
};

bool Overlap(const AtlasSlot& a, const AtlasSlot& b) {
    return a.page == b.page && a.slotX < b.slotX + b.slotWidth && b.slotX < a.slotX + a.slotWidth &&
           a.slotY < b.slotY + b.slotHeight && b.slotY < a.slotY + a.slotHeight;
}

// Linear filtering at a picture's edge, and its smaller mip levels, read the frame around it: the frame holds the
// picture's own edge texels at every level, so no neighbour bleeds in.
TEST_F(UiAtlasTest, EveryMipLevelOfAPictureAndItsFrameHoldsOnlyThePicturesTexels) {
    UiAtlas atlas(kPage);
    AtlasSlot red;
    AtlasSlot blue;
    ASSERT_TRUE(atlas.Store(red, Filled(5, 3, kRed).data(), 5, 3));
    ASSERT_TRUE(atlas.Store(blue, Filled(12, 9, kBlue).data(), 12, 9));
    ASSERT_EQ(red.page, 0);
    ASSERT_EQ(blue.page, 0);
    EXPECT_FALSE(Overlap(red, blue));
    EXPECT_EQ(red.x, red.slotX + UiAtlas::kPadding);
    EXPECT_EQ(red.width, 5);

    for (int level = 0; level < UiAtlas::kMipLevels; ++level) {
        const int side = kPage >> level;
        const std::vector<std::uint8_t> texels = ReadLevel(atlas, 0, level);
        for (const auto& [slot, colour] : {std::pair{red, kRed}, {blue, kBlue}}) {
            // The picture padded by kPadding on each side, in this level's texels.
            const int x0 = (slot.x - UiAtlas::kPadding) >> level;
            const int y0 = (slot.y - UiAtlas::kPadding) >> level;
            const int x1 = (slot.x + slot.width + UiAtlas::kPadding) >> level;
            const int y1 = (slot.y + slot.height + UiAtlas::kPadding) >> level;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x)
                    ASSERT_EQ(At(texels, side, x, y), colour) << "level " << level << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(UiAtlasTest, TheFrameRepeatsTheEdgeTexelsOutwards) {
    UiAtlas atlas(kPage);
    // Two texels wide, rows from the bottom: red on the left, blue on the right.
    std::vector<std::uint8_t> halves;
    for (const Texel& texel : {kRed, kBlue, kRed, kBlue}) halves.insert(halves.end(), texel.begin(), texel.end());
    AtlasSlot slot;
    ASSERT_TRUE(atlas.Store(slot, halves.data(), 2, 2));
    const std::vector<std::uint8_t> texels = ReadLevel(atlas, 0, 0);
    for (int y = slot.y - UiAtlas::kPadding; y < slot.y + 2 + UiAtlas::kPadding; ++y) {
        EXPECT_EQ(At(texels, kPage, slot.x - UiAtlas::kPadding, y), kRed) << y;
        EXPECT_EQ(At(texels, kPage, slot.x, y), kRed) << y;
        EXPECT_EQ(At(texels, kPage, slot.x + 1, y), kBlue) << y;
        EXPECT_EQ(At(texels, kPage, slot.x + 1 + UiAtlas::kPadding, y), kBlue) << y;
    }
}

TEST_F(UiAtlasTest, AFullPageOpensAnotherAndFreedSlotsAreTakenAgain) {
    UiAtlas atlas(kPage);
    // 20 x 20 texels and their frame take a 48-texel slot: one to a row of a 64-texel page, and one row.
    std::vector<AtlasSlot> slots(3);
    for (AtlasSlot& slot : slots) ASSERT_TRUE(atlas.Store(slot, Filled(20, 20, kRed).data(), 20, 20));
    EXPECT_EQ(atlas.pageCount(), 3);
    EXPECT_EQ(slots[0].page, 0);
    EXPECT_EQ(slots[1].page, 1);
    EXPECT_EQ(slots[2].page, 2);

    const AtlasSlot freed = slots[1];
    atlas.Release(slots[1]);
    EXPECT_EQ(slots[1].page, -1);
    AtlasSlot again;
    ASSERT_TRUE(atlas.Store(again, Filled(18, 20, kBlue).data(), 18, 20));
    EXPECT_EQ(atlas.pageCount(), 3);
    EXPECT_EQ(again.page, freed.page);
    EXPECT_EQ(again.slotX, freed.slotX);
    EXPECT_EQ(again.slotY, freed.slotY);
}

TEST_F(UiAtlasTest, APictureThatStillFitsIsWrittenInPlaceAndOneThatGrewMoves) {
    UiAtlas atlas(kPage);
    AtlasSlot counter;
    ASSERT_TRUE(atlas.Store(counter, Filled(10, 8, kRed).data(), 10, 8));
    const AtlasSlot first = counter;
    ASSERT_TRUE(atlas.Store(counter, Filled(14, 8, kBlue).data(), 14, 8));
    EXPECT_EQ(counter.slotX, first.slotX);
    EXPECT_EQ(counter.slotY, first.slotY);
    EXPECT_EQ(counter.width, 14);
    EXPECT_EQ(At(ReadLevel(atlas, counter.page, 0), kPage, counter.x + 13, counter.y), kBlue);

    ASSERT_TRUE(atlas.Store(counter, Filled(40, 8, kRed).data(), 40, 8));
    EXPECT_FALSE(counter.slotX == first.slotX && counter.slotY == first.slotY && counter.page == first.page);
    EXPECT_EQ(counter.width, 40);

    // Bigger than a page, or empty: not stored, and the slot it had is given back.
    EXPECT_FALSE(atlas.Store(counter, Filled(kPage, 4, kRed).data(), kPage, 4));
    EXPECT_EQ(counter.page, -1);
    EXPECT_FALSE(atlas.Store(counter, nullptr, 0, 0));
}

}  // namespace
