/*
 * Draws short strings with the text rasterizer and judges the RGBA pixels that come back. The
 * fixture's tests go through Draw, which fills a layout and returns a bitmap; they then compare
 * bitmaps directly, or have Measure count the visible pixels and find their horizontal extent.
 * Expectations rest on the glyphs of the font files at the fixed paths below. The tag test needs
 * no fixture, since it calls a static function.
 */
#include "engine/ui/Font.h"
#include "platform/sdl/TtfText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::TextBitmap;
using platform::TextLayout;
using platform::TtfText;

const engine::FontFile kLatin{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
const engine::FontFile kChinese{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0};
const engine::FontFile kThai{"/usr/share/fonts/truetype/tlwg/Loma.ttf", 0};

struct Coverage {
    int pixels = 0;
    int colored = 0;  // pixels whose colour channels differ
    // The extremes start inverted so that the first counted pixel sets both. If nothing is counted
    // they keep these values, so look at `pixels` before trusting them.
    int minX = 1 << 30;
    int maxX = -1;
};

// Scans rows from `fromRow` up to but not including `toRow`; a negative `toRow` means up to the
// top of the bitmap.
Coverage Measure(const TextBitmap& bitmap, int fromRow = 0, int toRow = -1) {
    Coverage c;
    if (toRow < 0) toRow = bitmap.height;
    for (int y = fromRow; y < toRow; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t* p = &bitmap.rgba[(static_cast<std::size_t>(y) * bitmap.width + x) * 4];
            // Pixels below half alpha are ignored, so faint antialiased edges don't widen the
            // extent.
            if (p[3] < 128) continue;
            ++c.pixels;
            c.colored += (p[0] != p[1] || p[1] != p[2]) ? 1 : 0;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
        }
    }
    return c;
}

class TtfTextTest : public ::testing::Test {
protected:
    TextBitmap Draw(std::string_view content, engine::Font& font,
                    engine::TextAnchor anchor = engine::TextAnchor::UpperLeft,
                    engine::Color base = engine::Color::White()) {
        TextLayout layout;
        layout.content = content;
        // One fixed size for every drawing keeps widths and heights comparable between calls.
        layout.pixelSize = 32;
        layout.alignment = anchor;
        layout.baseColor = base;
        TextBitmap bitmap;
        text.Rasterize(layout, font, bitmap);
        return bitmap;
    }

    TtfText text;
    // Order matters: the Latin file is index 0, so a higher index from FileFor means a fallback
    // was chosen.
    std::shared_ptr<engine::Font> chain = engine::Font::FromFiles("Chain", {kLatin, kChinese, kThai});
};

TEST_F(TtfTextTest, DrawsLatinTextWhiteForTintingAndWiderForMoreCharacters) {
    ASSERT_TRUE(text.ready());
    const TextBitmap one = Draw("Score", *chain);
    const TextBitmap two = Draw("Score Score", *chain);
    ASSERT_GT(one.width, 0);
    EXPECT_EQ(one.rgba.size(), static_cast<std::size_t>(one.width * one.height * 4));
    // Two words and a space should exceed twice one word, less 4 pixels of slack: for a width of
    // 80, more than 156.
    EXPECT_GT(two.width, one.width * 2 - 4);
    const Coverage c = Measure(one);
    EXPECT_GT(c.pixels, 100);
    EXPECT_EQ(c.colored, 0);
}

// Characters the first file lacks are drawn by the file the engine's font picks for them, exactly as that file
// draws them alone.
TEST_F(TtfTextTest, FallsBackToTheFileTheFontChoosesForEachCharacter) {
    for (const std::string_view sample : {std::string_view("ไทย"), std::string_view("中文")}) {
        std::size_t at = 0;
        const char32_t first = engine::utf8::Next(sample, at);
        const int file = chain->FileFor(first);
        // Must stop the test here, because the value indexes `files()` on the next line.
        ASSERT_GT(file, 0) << sample;
        const auto alone = engine::Font::FromFiles("Alone", {chain->files()[static_cast<std::size_t>(file)]});
        const TextBitmap viaChain = Draw(sample, *chain);
        const TextBitmap viaFile = Draw(sample, *alone);
        ASSERT_GT(viaChain.width, 0) << sample;
        EXPECT_EQ(viaChain.width, viaFile.width) << sample;
        EXPECT_EQ(viaChain.rgba, viaFile.rgba) << sample;
    }
}

TEST_F(TtfTextTest, ColourTagsColourTheirCharactersAndTheRestTakesTheBaseColour) {
    const TextBitmap tagged = Draw("<color=#FF0000>AA</color>BB", *chain, engine::TextAnchor::UpperLeft, {0, 1, 0, 1});
    ASSERT_GT(tagged.width, 0);
    int red = 0;
    int green = 0;
    for (std::size_t i = 0; i < tagged.rgba.size(); i += 4) {
        // Only nearly opaque pixels are judged, leaving out the soft glyph edges.
        if (tagged.rgba[i + 3] < 200) continue;
        red += tagged.rgba[i] > 200 && tagged.rgba[i + 1] < 60 ? 1 : 0;
        green += tagged.rgba[i + 1] > 200 && tagged.rgba[i] < 60 ? 1 : 0;
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    // Tags take no room.
    EXPECT_EQ(tagged.width, Draw("AABB", *chain).width);
}

TEST_F(TtfTextTest, LineFeedsStackLinesAlignedAsTheAnchorSays) {
    const TextBitmap single = Draw("MMMM", *chain);
    const TextBitmap left = Draw("MMMM\nI", *chain, engine::TextAnchor::UpperLeft);
    const TextBitmap right = Draw("MMMM\nI", *chain, engine::TextAnchor::UpperRight);
    ASSERT_GT(single.height, 0);
    // Integer arithmetic: a single height of 38 asks for more than 57.
    EXPECT_GT(left.height, single.height * 3 / 2);
    EXPECT_EQ(left.width, single.width);
    // Rows are bottom-up: the second line lies in the lower part of the picture.
    const int lower = left.height - single.height;
    const Coverage leftI = Measure(left, 0, lower);
    const Coverage rightI = Measure(right, 0, lower);
    // Without this an empty lower part would pass the next check, as `maxX` would still be -1.
    ASSERT_GT(leftI.pixels, 0);
    EXPECT_LT(leftI.maxX, left.width / 3);
    EXPECT_GT(rightI.minX, right.width * 2 / 3);
}

// Covers a font without files, a string without characters, and tags with nothing between them.
TEST_F(TtfTextTest, NothingToDrawGivesAnEmptyPicture) {
    const auto none = engine::Font::FromFiles("None", {});
    EXPECT_EQ(Draw("Score", *none).width, 0);
    EXPECT_EQ(Draw("", *chain).width, 0);
    EXPECT_EQ(Draw("<b></b>", *chain).width, 0);
}

// A colour tag counts only with rich text on and a value that can be read: GG is not hexadecimal,
// while eight digits and a colour name are accepted.
TEST(TtfTextTags, OnlyReadableColourTagsCount) {
    const struct {
        std::string_view content;
        bool richText;
        bool expected;
    } cases[] = {
        {"<color=#FF0000>1</color>", true, true},
        {"<color=#FF000080>1</color>", true, true},
        {"<color=red>1</color>", true, true},
        {"<color=#FF0000>1</color>", false, false},
        {"<color=#GG0000>1</color>", true, false},
        {"<b>1</b>", true, false},
        {"a > b", true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(TtfText::HasColorTags(c.content, c.richText), c.expected) << c.content;
}

}  // namespace
