#include "bench/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Font;

namespace {

constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gathers the visited characters back into UTF-8 so that a test can compare them with a plain
// string.
std::string Visible(std::string_view text, bool richText) {
    std::string out;
    engine::Text::ForEachVisibleCharacter(text, richText, [&out](char32_t c) { engine::utf8::Append(out, c); });
    return out;
}

}  // namespace

// The list of files and the count of faces are separate checks: a file can be listed and yet fail
// to open, which lowers only the second.
TEST(FontAsset, TheShippedFontListsTheThreeScriptsFiles) {
    const std::shared_ptr<Font> font = Font::Load(Font::kDefaultPath);
    EXPECT_EQ(font->name(), "Default");
    ASSERT_EQ(font->files().size(), 3u);
    EXPECT_EQ(font->faceCount(), 3) << "the font packages are installed (make deps)";
    EXPECT_EQ(font->files()[1].index, 0);
    EXPECT_EQ(Font::Load(Font::kDefaultPath), font) << "an asset is read once";
    EXPECT_EQ(&Font::Default(), font.get());
}

TEST(FontAsset, EachScriptIsDrawnByTheFirstFileThatHasIt) {
    struct Case {
        const char* name;
        char32_t character;
        int file;  // of the chain: 0 Latin, 1 Chinese, 2 Thai
    };
    const std::vector<Case> cases = {
        {"digit", U'1', 0},    {"latin letter", U'W', 0},     {"latin accent", U'é', 0},   {"chinese", U'胜', 1},
        {"chinese", U'级', 1}, {"full-width mark", U'！', 1}, {"thai consonant", U'ก', 2}, {"thai vowel", U'เ', 2},
    };
    Font& font = Font::Default();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(font.HasCharacter(c.character));
        EXPECT_EQ(font.FileFor(c.character), c.file);
        EXPECT_GT(font.GetAdvance(c.character, 32), 0);
    }
}

TEST(FontAsset, AdvancesFollowTheSizeAndControlCharactersTakeNoRoom) {
    Font& font = Font::Default();
    const int at10 = font.GetAdvance(U'W', 10);
    const int at100 = font.GetAdvance(U'W', 100);
    EXPECT_GT(at10, 0);
    // At size 10 rounding can be off by half a pixel, which becomes 5 when multiplied by ten, and
    // size 100 adds its own half; a tolerance of 10 covers both.
    EXPECT_NEAR(at100, at10 * 10, 10) << "whole pixels, rounded at each size";
    EXPECT_EQ(font.GetAdvance(U'W', 0), 0);
    EXPECT_EQ(font.GetAdvance(U'W', -5), 0);

    for (const char32_t control : {U'\n', U'\r', U'\t', U'\0', char32_t{0x7F}, char32_t{0x85}}) {
        SCOPED_TRACE(static_cast<int>(control));
        EXPECT_EQ(font.GetAdvance(control, 32), 0);
        EXPECT_FALSE(font.HasCharacter(control));
    }

    // A character no file has is drawn as the missing-glyph box, which takes room.
    const char32_t unknown = 0x10FFFD;
    EXPECT_FALSE(font.HasCharacter(unknown));
    EXPECT_EQ(font.FileFor(unknown), -1);
    EXPECT_GT(font.GetAdvance(unknown, 32), 0);
}

TEST(FontAsset, PreparedCharactersAreLookedUpWithoutAllocating) {
    {
        // Proves first that the counter sees an allocation; otherwise the zero expected below
        // would also pass with counting switched off.
        const bench::AllocationScope probe;
        const auto allocated = std::make_unique<int>(1);
        ASSERT_GT(probe.Count(), 0) << "the counting allocator is part of this program";
    }
    Font& font = Font::Default();
    const std::string text = "等级12 ชนะ! +345";
    // Preparation may allocate, so it comes before the counted scope and uses the same size as the
    // lookups. The text mixes characters from all three scripts.
    font.RequestCharactersInTexture(text, 48);
    const bench::AllocationScope scope;
    int width = 0;
    // Next moves the position forward itself, so the loop has no step of its own.
    for (std::size_t at = 0; at < text.size();) width += font.GetAdvance(engine::utf8::Next(text, at), 48);
    EXPECT_EQ(scope.Count(), 0);
    EXPECT_GT(width, 0);
}

TEST(FontAsset, UnreadableFilesFallBackToTheRestOfTheChain) {
    engine::Debug::Capture log;
    // Only the middle entry opens: the first file doesn't exist and the last asks for a face the
    // file lacks. The face count is therefore 1, while the character is still reported at place 1,
    // because failed entries keep their places.
    const auto font = Font::FromFiles("Partial", {{"/nonexistent/Missing.ttf", 0}, {kLatin, 0}, {kLatin, 7}});
    EXPECT_EQ(font->faceCount(), 1);
    EXPECT_EQ(font->FileFor(U'A'), 1) << "the index is the file's place in the chain";
    EXPECT_EQ(log.Count("Missing.ttf", engine::Debug::Level::Warning), 1);
    EXPECT_EQ(log.Count("no face 7", engine::Debug::Level::Warning), 1);

    const auto none = Font::FromFiles("None", {{"/nonexistent/Missing.ttf", 0}});
    EXPECT_EQ(none->faceCount(), 0);
    // With no face at all there is no missing-glyph box either, so the width is 0, unlike an
    // unknown character in a working font.
    EXPECT_EQ(none->GetAdvance(U'A', 32), 0);
    EXPECT_FALSE(none->HasCharacter(U'A'));
    EXPECT_EQ(log.Count("no file could be read", engine::Debug::Level::Error), 1);

    // An asset that can't be found still gives a usable font object without faces, not null.
    const auto missingAsset = Font::Load("fonts/NoSuchFont");
    EXPECT_EQ(missingAsset->faceCount(), 0);
    EXPECT_EQ(missingAsset->GetAdvance(U'A', 32), 0);
}

// A lone ">" is ordinary text, but a "<" that is never closed hides everything after it, so "12<3"
// shows "12". With rich text off, tags are shown as written. The Text component must agree with
// the free-standing walk.
TEST(RichText, TagsAndOnlyTagsAreLeftOut) {
    struct Case {
        const char* text;
        bool richText;
        const char* visible;
    };
    const std::vector<Case> cases = {
        {"<color=#FF0000>12</color>3", true, "123"},
        {"<b>胜</b>利", true, "胜利"},
        {"a>b", true, "a>b"},
        {"12<3", true, "12"},
        {"<size=40></size>", true, ""},
        {"<color=red>12</color>3", false, "<color=red>12</color>3"},
        {"line\nbreak\r", true, "line\nbreak\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Visible(c.text, c.richText), c.visible);
        engine::Text text;
        text.text = c.text;
        text.supportRichText = c.richText;
        EXPECT_EQ(text.VisibleText(), c.visible);
    }
}

TEST(Utf8, MalformedBytesReadAsReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string characters;
    };
    // Malformed input gives one replacement for each bad byte, not one for each sequence: the
    // three bytes of the surrogate read as three. The last literal is split because "b" would
    // otherwise be taken as part of the hex escape.
    const std::vector<Case> cases = {
        {"a\xC3\xA9", U"aé"},
        {"\xE8\x83\x9C", U"胜"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xE8\x83", U"\uFFFD\uFFFD"},            // cut off
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xFF"
         "b",
         U"\uFFFDb"},
    };
    for (const Case& c : cases) {
        std::u32string read;
        for (std::size_t at = 0; at < c.bytes.size();) read.push_back(engine::utf8::Next(c.bytes, at));
        EXPECT_EQ(read, c.characters);
        // Written from the expected characters, not the original bytes, since malformed bytes
        // can't be recovered; U+FFFD must itself survive the round trip.
        std::string written;
        for (const char32_t character : c.characters) engine::utf8::Append(written, character);
        std::u32string again;
        for (std::size_t at = 0; at < written.size();) again.push_back(engine::utf8::Next(written, at));
        EXPECT_EQ(again, c.characters) << "what is written reads back";
    }
}
