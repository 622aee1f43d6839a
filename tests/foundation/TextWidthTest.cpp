// This file also counts heap allocations for the whole test_foundation program (the replaced global operator
// new); no other file of tests/foundation may include the counting allocator.
#include "bench/CountingAllocator.h"
#include "engine/scene/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "foundation/Public_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using engine::Node;

namespace {

// Adds up the advance of each code point in the default font, as the figure the measured widths
// are checked against. With UTF-32 input one char32_t is one code point, so the Chinese and Thai
// cases need no decoding here. An empty string gives 0.
int Advances(const std::u32string& characters, int size) {
    int sum = 0;
    for (const char32_t c : characters) sum += engine::Font::Default().GetAdvance(c, size);
    return sum;
}

int Width(const std::string& content, int size = 32) {
    engine::Text text;
    text.text = content;
    text.fontSize = size;
    return Public_Ctrl::GetTextWidth(text);
}

}  // namespace

TEST(GetTextWidth, RichTextTagsAndControlCharactersTakeNoRoom) {
    struct Case {
        const char* text;
        std::u32string measured;  // the characters whose advances make up the width
    };
    // A tag is dropped whole, with its attribute, and so are line breaks and tabs. A lone '>' is
    // ordinary text, so "a>b" keeps three characters, while a '<' that is not closed swallows the
    // rest: "12<3" measures as "12".
    const std::vector<Case> cases = {
        {"<color=#FF0000>12</color>3", U"123"},
        {"123", U"123"},
        {"<size=40><b>9</b></size>", U"9"},
        {"1\n2\r3\t", U"123"},
        {"a>b", U"a>b"},
        {"12<3", U"12"},
        {"", U""},
        {"胜利", U"胜利"},
        {"等级5", U"等级5"},
        {"ชนะแล้ว!", U"ชนะแล้ว!"},
    };
    for (const int size : {14, 32, 84}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << size);
            EXPECT_EQ(Width(c.text, size), Advances(c.measured, size));
        }
    }
    // The table above would also pass if the font gave 0 for each advance; this rules that out.
    EXPECT_GT(Width("123"), 0);
    EXPECT_EQ(Width("<color=#FF0000>12</color>3"), Width("123"));
    EXPECT_GT(Width("胜利"), Width("1")) << "Chinese glyphs are measured with their own font";
}

TEST(GetTextWidth, TheRichTextSwitchDoesNotChangeTheWidth) {
    engine::Text text;
    text.text = "<color=#FF0000>12</color>3";
    text.fontSize = 32;
    text.supportRichText = false;
    // The markup is left out even with the switch off, so the expected width is that of three
    // digits and not of the literal tag characters.
    EXPECT_EQ(Public_Ctrl::GetTextWidth(text), Width("123", 32));
}

TEST(GetTextWidth, MeasuringAgainAllocatesNothing) {
    engine::Text text;
    text.fontSize = 48;
    for (const char* content : {"+12345", "<color=#FF0000>-37</color>", "等级12", "ชนะแล้ว"}) {
        text.text = content;
        const int first = Public_Ctrl::GetTextWidth(text);
        // The scope opens after the first call, so neither the text assignment nor anything the
        // first measurement had to allocate is counted.
        const bench::AllocationScope scope;
        const int again = Public_Ctrl::GetTextWidth(text);
        EXPECT_EQ(scope.Count(), 0) << content;
        EXPECT_EQ(again, first);
    }
}

namespace {

// Root
// ├─ A
// │  ├─ Text       "a"
// │  └─ B
// │     └─ Text    "b"
// ├─ C (inactive)
// │  └─ Text       "c"
// └─ Text          "r"  (no text element)
struct Tree {
    // Creation order matters: A comes before Root's own Text, so a depth-first search meets "a"
    // first although "r" is nearer to the root.
    Tree() {
        root = world.root()->CreateChild("Root");
        Node* a = root->CreateChild("A");
        named["a"] = a->CreateChild("Text");
        named["a"]->AddComponent<engine::Text>()->text = "a";
        Node* b = a->CreateChild("B");
        named["b"] = b->CreateChild("Text");
        named["b"]->AddComponent<engine::Text>()->text = "b";
        Node* c = root->CreateChild("C");
        named["c"] = c->CreateChild("Text");
        named["c"]->AddComponent<engine::Text>()->text = "c";
        c->SetActive(false);
        named["r"] = root->CreateChild("Text");
        named["A"] = a;
        named["C"] = c;
        named["B"] = b;
        named["Root"] = root;
    }
    test::TestWorld world;
    Node* root = nullptr;
    // Lower-case keys are the Text nodes, which all share one node name; the other keys equal the
    // node's name.
    std::map<std::string, Node*> named;
};

}  // namespace

TEST(GetChild, FindsTheFirstNodeDepthFirstUnderTheNamedFather) {
    struct Case {
        const char* from;
        const char* child;
        const char* father;  // nullptr: no father named
        const char* found;   // nullptr: none
    };
    // The father may be an ancestor at any height: "Text" under "Root" gives "a", whose parent is
    // A. A node counts as its own father (A under A), the start node can itself be found, and the
    // father may lie above the start, as in the B row. From A no Text has C above it, so the
    // result is null.
    const std::vector<Case> cases = {
        {"Root", "Text", nullptr, "a"},
        {"Root", "Text", "B", "b"},
        {"Root", "Text", "C", "c"},
        {"Root", "Text", "Root", "a"},
        {"Root", "A", "A", "A"},
        {"Root", "Root", nullptr, "Root"},
        {"B", "Text", "A", "b"},
        {"A", "Text", "C", nullptr},
        {"Root", "Missing", nullptr, nullptr},
        {"Root", "Text", "Missing", nullptr},
    };
    Tree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " / " << c.child << " / " << (c.father ? c.father : "-"));
        Node* from = tree.named.at(c.from);
        Node* found = c.father ? Public_Ctrl::GetChild(from, c.child, c.father) : Public_Ctrl::GetChild(from, c.child);
        EXPECT_EQ(found, c.found ? tree.named.at(c.found) : nullptr);
    }
    EXPECT_EQ(Public_Ctrl::GetChild(nullptr, "Text"), nullptr);
    EXPECT_EQ(Public_Ctrl::GetChild(nullptr, "Text", "B"), nullptr);
}

TEST(GetChild, TheComponentFormGivesTheFoundNodesComponent) {
    Tree tree;
    auto* b = Public_Ctrl::GetChild<engine::Text>(tree.root, "Text", "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, "b");
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(tree.root, "Text")->text, "a");
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(tree.named.at("C"), "Text")->text, "c") << "inactive nodes count";
    // The component is taken from the first node that matches by name. B has a Text child, but the
    // search does not go on to it.
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(tree.root, "B"), nullptr) << "found, but without a text";
    EXPECT_EQ(Public_Ctrl::GetChild<engine::Text>(tree.root, "Missing", "A"), nullptr);
}
