// The menu's shop strip of the shipped main scene: the shipped entries fill every item with its entry's level,
// price, value and state, in the player's language, and a scrolled strip keeps its entries in order.

#include "tests/city/CityWorld.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/Shop_Ctrl.h"
#include "foundation/MiniDataPack.h"
#include "foundation/Public_Ctrl.h"
#include "ui/widgets/Scroll_Ctrl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using city_test::CityWorld;

// One item of the strip as the player sees it, copied out so that later scrolling or sorting
// cannot change it.
struct Shown {
    int index;
    float x;
    std::string level, price, value, state;
    bool stateShown;
    engine::SpriteRef sprite;
    engine::Color colour;
};

// A missing child reads as "(none)", which differs from an empty text and makes the failed
// comparison easy to read.
std::string TextOf(engine::Node* item, std::string_view name) {
    const auto* text = Public_Ctrl::GetChild<engine::Text>(item, name);
    return text ? text->text : "(none)";
}

// Every item of the strip that shows an entry, left to right.
std::vector<Shown> Strip(const Scroll_Ctrl& list) {
    std::vector<Shown> shown;
    for (engine::RectTransform* slot : list.items) {
        engine::Node* item = slot->node();
        if (!item->activeInHierarchy()) continue;
        const auto* image = item->GetComponent<engine::Image>();
        // The item's MiniDataPack holds the index of the entry it shows, which ties the slot to
        // the goods list.
        shown.push_back({item->GetComponent<MiniDataPack>()->value, item->position().x, TextOf(item, "Level_Text"),
                         TextOf(item, "Pay_Text"), TextOf(item, "Value_Text"), TextOf(item, "State_Text"),
                         Public_Ctrl::GetChild(item, "State_Text")->activeSelf(), image->sprite, image->color});
    }
    // Sorted by position, because the order of list.items need not be the order on the screen once
    // the strip has scrolled.
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.x < b.x; });
    return shown;
}

// Level 2 in use, entries unlocked up to 3 and 700 money, less than the 1280 of entry 4, give the
// states that the tests look for.
UserData Player() {
    UserData data;
    data.gameLevel = 2;
    data.unlockItemIndex = 3;
    data.money = 700;
    return data;
}

class ShippedShopList : public testing::Test {
protected:
    // The world has to come first: members are built in this order, and the two references below
    // reach into the UI and the shop that it sets up.
    CityWorld w{Player()};
    Scroll_Ctrl& list = *w.ui().shopScroll;
    const std::vector<GoodsData>& goods = Shop_Ctrl::instance->goodsGroup.goodsDatas;
};

TEST_F(ShippedShopList, ShipsOneEntryPerItemOfTheStripWithItsPictureLevelPriceAndValue) {
    ASSERT_EQ(static_cast<int>(goods.size()), list.itemCount);
    // Only the first six prices are written out; entries after them are held to GoodsPrice alone.
    const int prices[] = {30, 130, 320, 670, 1280, 2350};
    for (int i = 0; i < list.itemCount; ++i) {
        const GoodsData& entry = goods[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.level, i);
        EXPECT_EQ(entry.price, Shop_Ctrl::instance->GoodsPrice(i));
        if (i < 6) {
            EXPECT_EQ(entry.price, prices[i]);
        }
        EXPECT_GE(entry.value, 10);
        ASSERT_FALSE(entry.sprites.empty()) << i;
        EXPECT_NE(entry.sprites.front(), nullptr) << i;
    }
}

TEST_F(ShippedShopList, EachItemShowsItsEntryAndStateInEachLanguage) {
    struct Language {
        LanguageType type;
        const char* level;
        const char* using_;
        const char* use;
        const char* lock;
    };
    const Language languages[] = {
        {LanguageType::English, "Level ", "Using", "Use", "Lock"},
        {LanguageType::Chinese, "等级 ", "使用中", "使用", "未解锁"},
        {LanguageType::Thai, "เลเวล ", "กำลังใช้", "ใช้", "ล็อก"},
    };
    const engine::Color white = engine::Color::White();
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    for (const Language& language : languages) {
        Localization_Ctrl::SetCommandLineLanguage(language.type);
        // Sort runs after the language is set, so that the items are filled with texts of that
        // language.
        list.Sort();
        const std::vector<Shown> strip = Strip(list);
        ASSERT_GE(strip.size(), 5u);
        for (const Shown& item : strip) {
            SCOPED_TRACE(item.index);
            const GoodsData& entry = goods[static_cast<std::size_t>(item.index)];
            EXPECT_EQ(item.level, language.level + std::to_string(item.index + 1));
            EXPECT_EQ(item.price, std::to_string(entry.price));
            EXPECT_EQ(item.value, std::to_string(entry.value) + " HB");
            // gameLevel 2 is in use, entries up to 3 are unlocked, 4 is next (1280 > 700 money), the rest locked.
            const char* state = item.index == 2 ? language.using_ : item.index <= 3 ? language.use : language.lock;
            // Sprite names stay the same in every language, unlike the state text.
            const char* look = item.index == 2 ? "Using" : item.index <= 3 ? "Use" : "Lock";
            // Entry 4 is the next to buy, so its state text is hidden, and its colour below is
            // dark red because the money falls short.
            EXPECT_EQ(item.stateShown, item.index != 4);
            if (item.index != 4) {
                EXPECT_EQ(item.state, state);
            }
            EXPECT_EQ(item.sprite, w.ui().Sprite("ShopButtonCase", look));
            const engine::Color colour = item.index == 4 ? w.ui().Colour("darkRed") : item.index > 4 ? grey : white;
            EXPECT_EQ(item.colour, colour);
        }
    }
    // The setting is static and outlives the test, so it goes back to English, which the scroll
    // test expects in its level texts.
    Localization_Ctrl::SetCommandLineLanguage(LanguageType::English);
}

TEST_F(ShippedShopList, AScrolledStripKeepsItsEntriesInOrder) {
    list.Sort();
    const std::vector<Shown> before = Strip(list);
    ASSERT_GE(before.size(), 3u);
    // The strip may run either way on the screen; the direction seen here must hold after each
    // scroll.
    const bool rising = before.front().index < before.back().index;
    // Scrolled by hand across the strip, several items' width at a time, as far as it goes and back.
    engine::RectTransform* content = list.scrollRect->content;
    const engine::Vector2 start = content->anchoredPosition();
    const float width = list.Item->rect().width();
    bool sawLaterEntries = false;
    // Each shift counts from the start position, not from the last one. Going from -4.5 to -7 thus
    // moves 2.5 widths in one step, and the positive shifts push the strip the other way.
    for (const float shift : {-2.0f, -4.5f, -7.0f, -9.0f, -4.0f, 0.0f, 2.0f, 4.5f, 7.0f, 9.0f, 0.0f}) {
        content->SetAnchoredPosition(start + engine::Vector2(shift * width, 0));
        w.Step();
        const std::vector<Shown> strip = Strip(list);
        ASSERT_FALSE(strip.empty());
        for (std::size_t k = 0; k < strip.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "shift " << shift << ", item " << strip[k].index);
            EXPECT_EQ(strip[k].level, "Level " + std::to_string(strip[k].index + 1));
            EXPECT_EQ(strip[k].price, std::to_string(goods[static_cast<std::size_t>(strip[k].index)].price));
            if (k == 0) continue;
            // Neighbours on the screen are neighbours in the list, in the same direction as before the scroll.
            EXPECT_EQ(strip[k].index, strip[k - 1].index + (rising ? 1 : -1));
        }
        // The highest index sits at the left or the right end depending on the direction, so both
        // are looked at. Without a later entry on show, the order checks would have covered only
        // the opening part of the list.
        const int highest = std::max(strip.front().index, strip.back().index);
        sawLaterEntries = sawLaterEntries || highest > std::max(before.front().index, before.back().index);
    }
    EXPECT_TRUE(sawLaterEntries) << "the strip never scrolled to later entries";
}

}  // namespace
